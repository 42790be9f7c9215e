/*
 * Asks for a channel by its id and emits the record for the profile page only if the reply parses
 * as a `ChannelInfo`; queueing and timing come from the base class.
 */
#include "webapi/handlers/ChannelOpenProfileApiHandler.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiTrace.h"

ChannelOpenProfileApiHandler::ChannelOpenProfileApiHandler(QObject *parent)
    : SingleTimedStringQueueApiStarter(ApiProcedure::ChannelOpenProfile, parent)
{
}

QHash<QString, QJsonValue> ChannelOpenProfileApiHandler::makeInputs(QString id)
{
    return {{ApiKeys::ChannelID, id}};
}

void ChannelOpenProfileApiHandler::notifySuccess(QJsonObject reply)
{
    ChannelInfo info;
    if (info.fromJson(reply))
        emit openProfile(info);
    else
        ApiTrace::rejectedRecord(procedure(), "ChannelInfo");
}
