/*
 * Turns a member list reply into a table and emits it with the group id in flight.
 */
#include "webapi/handlers/GroupMembersInfoApiHandler.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>

GroupMembersInfoApiHandler::GroupMembersInfoApiHandler(QObject *parent)
    : GroupIdQueueApiStarter(ApiProcedure::GroupMembersInfo, parent)
{
}

void GroupMembersInfoApiHandler::notifySuccess(QJsonObject reply)
{
    const QJsonValue list = reply.value(ApiKeys::Members);
    // A missing field is not an array either, so it stays distinct from an empty list, which is
    // emitted.
    if (!list.isArray())
        return;
    QHash<QString, GroupMember> members;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue &entry : entries) {
        GroupMember member;
        // An unreadable entry is traced and skipped; the others are still delivered.
        if (member.fromJson(entry.toObject()))
            members.insert(member.username(), member);
        else
            ApiTrace::rejectedRecord(procedure(), "GroupMember");
    }
    emit groupMembersInfoReceived(current(), members);
}
