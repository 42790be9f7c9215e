/*
 * Emits the group read from a reply to the add procedure; a reply that `fromJson` refuses is
 * traced instead.
 */
#include "webapi/handlers/GroupDataAndAddApiHandler.h"

#include "webapi/ApiTrace.h"

GroupDataAndAddApiHandler::GroupDataAndAddApiHandler(QObject *parent)
    : GroupIdQueueApiStarter(ApiProcedure::GroupDataAdd, parent)
{
}

void GroupDataAndAddApiHandler::notifySuccess(QJsonObject reply)
{
    GroupInfo info;
    if (info.fromJson(reply))
        emit groupDataToAddReceived(info);
    else
        ApiTrace::rejectedRecord(procedure(), "GroupInfo");
}
