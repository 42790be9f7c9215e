/*
 * Supplies the input and the success answer for ending device sessions.
 */
#include "webapi/handlers/DeactivateSessionApiHandler.h"

#include "webapi/ApiKeys.h"

DeactivateSessionApiHandler::DeactivateSessionApiHandler(QObject *parent)
    : SingleStringQueueApiStarter(ApiProcedure::DeactivateSession, parent)
{
}

QHash<QString, QJsonValue> DeactivateSessionApiHandler::makeInputs(QString deviceId)
{
    return {{ApiKeys::DeviceId, deviceId}};
}

void DeactivateSessionApiHandler::notifySuccess(QJsonObject)
{
    // The reply is not read: the device id comes from the request in flight.
    emit commandResponse(CMD_DeactivateSession, current());
}
