/*
 * Reports a left group by the id in flight, since the reply is not read.
 */
#include "webapi/handlers/GroupLeaveApiHandler.h"

GroupLeaveApiHandler::GroupLeaveApiHandler(QObject *parent)
    : GroupIdQueueApiStarter(ApiProcedure::GroupLeave, parent)
{
}

void GroupLeaveApiHandler::notifySuccess(QJsonObject)
{
    emit groupLeaveReceived(current());
}
