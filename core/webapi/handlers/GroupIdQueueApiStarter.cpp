/*
 * Builds the one-field request naming a group, static so that starters of another base can share
 * it.
 */
#include "webapi/handlers/GroupIdQueueApiStarter.h"

#include "webapi/ApiKeys.h"

QHash<QString, QJsonValue> GroupIdQueueApiStarter::groupIdInputs(const QString &groupId)
{
    return {{ApiKeys::GroupJID, groupId}};
}

QHash<QString, QJsonValue> GroupIdQueueApiStarter::makeInputs(QString groupId)
{
    return groupIdInputs(groupId);
}
