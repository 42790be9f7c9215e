#include "webapi/handlers/GroupDataAndAddApiHandler.h"

GroupDataAndAddApiHandler::GroupDataAndAddApiHandler(QObject *parent)
    : GroupIdQueueApiStarter(ApiProcedure::GroupDataAdd, parent)
{
}

void GroupDataAndAddApiHandler::notifySuccess(QJsonObject reply)
{
    GroupInfo info;
    if (info.fromJson(reply))
        emit groupDataToAddReceived(info);
}
