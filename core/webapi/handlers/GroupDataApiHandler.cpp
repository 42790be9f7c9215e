/*
 * Emits the group read from a data reply for the group manager; a reply that `fromJson` refuses is
 * traced instead.
 */
#include "webapi/handlers/GroupDataApiHandler.h"

#include "webapi/ApiTrace.h"

GroupDataApiHandler::GroupDataApiHandler(QObject *parent)
    : GroupIdQueueApiStarter(ApiProcedure::GroupData, parent)
{
}

void GroupDataApiHandler::notifySuccess(QJsonObject reply)
{
    GroupInfo info;
    if (info.fromJson(reply))
        emit groupDataReceived(info);
    else
        ApiTrace::rejectedRecord(procedure(), "GroupInfo");
}
