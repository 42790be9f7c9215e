/*
 * Requests a group's profile and emits the group read from the reply; an unreadable one is traced
 * instead.
 */
#include "webapi/handlers/GroupOpenProfileApiHandler.h"

#include "webapi/ApiTrace.h"
#include "webapi/handlers/GroupIdQueueApiStarter.h"

GroupOpenProfileApiHandler::GroupOpenProfileApiHandler(QObject *parent)
    : SingleTimedStringQueueApiStarter(ApiProcedure::GroupOpenProfile, parent)
{
}

QHash<QString, QJsonValue> GroupOpenProfileApiHandler::makeInputs(QString groupId)
{
    // Called as a static, because this class derives from the timed queue and not from
    // `GroupIdQueueApiStarter`.
    return GroupIdQueueApiStarter::groupIdInputs(groupId);
}

void GroupOpenProfileApiHandler::notifySuccess(QJsonObject reply)
{
    GroupInfo info;
    if (info.fromJson(reply))
        emit openProfile(info);
    else
        ApiTrace::rejectedRecord(procedure(), "GroupInfo");
}
