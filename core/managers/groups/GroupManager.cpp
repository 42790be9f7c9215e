#include "managers/groups/GroupManager.h"

namespace {
const QString kDatabaseName = QStringLiteral("groupsDatabase");
}

GroupManager::GroupManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

void GroupManager::createGroup(const QString &name, const QString &description, const QString &avatarUrl,
                               const QString &avatarThumbnailUrl, const QStringList &memberIds)
{
    Q_UNUSED(name);
    Q_UNUSED(description);
    Q_UNUSED(avatarUrl);
    Q_UNUSED(avatarThumbnailUrl);
    Q_UNUSED(memberIds);
}

void GroupManager::addMembers(const QString &groupId, const QStringList &memberIds)
{
    Q_UNUSED(groupId);
    Q_UNUSED(memberIds);
}

void GroupManager::addAdmins(const QString &groupId, const QStringList &memberIds)
{
    Q_UNUSED(groupId);
    Q_UNUSED(memberIds);
}

void GroupManager::changeMemberRole(const QString &groupId, const QString &memberId, int role)
{
    Q_UNUSED(groupId);
    Q_UNUSED(memberId);
    Q_UNUSED(role);
}

void GroupManager::removeMember(const QString &groupId, const QString &memberId)
{
    Q_UNUSED(groupId);
    Q_UNUSED(memberId);
}

void GroupManager::editGroup(const GroupInfo &info)
{
    Q_UNUSED(info);
}

void GroupManager::leaveGroup(const QString &groupId)
{
    Q_UNUSED(groupId);
}

void GroupManager::removeHistory(const QString &groupId)
{
    Q_UNUSED(groupId);
}

void GroupManager::joinGroup(const GroupLookup &lookup)
{
    Q_UNUSED(lookup);
}

void GroupManager::requestMessages(const MessageRequest &request)
{
    Q_UNUSED(request);
}

void GroupManager::setFilePath(const Message &message)
{
    Q_UNUSED(message);
}

bool GroupManager::setDraftMessage(const DraftMessage &draft, Message *out)
{
    Q_UNUSED(draft);
    Q_UNUSED(out);
    return false;
}

void GroupManager::processMessagePair(const Message &message, bool incoming, bool notify)
{
    Q_UNUSED(message);
    Q_UNUSED(incoming);
    Q_UNUSED(notify);
}

void GroupManager::messageSent(const Message &message)
{
    Q_UNUSED(message);
}

QStringList GroupManager::messagesSent(const QString &groupId, const QStringList &messageIds)
{
    Q_UNUSED(groupId);
    Q_UNUSED(messageIds);
    return QStringList();
}

QStringList GroupManager::changeMessageState(const QString &groupId, const QString &messageId, int state)
{
    Q_UNUSED(groupId);
    Q_UNUSED(messageId);
    Q_UNUSED(state);
    return QStringList();
}

void GroupManager::processControlMessage(const Message &message)
{
    Q_UNUSED(message);
}

void GroupManager::processSentControlMessage(const Message &message)
{
    Q_UNUSED(message);
}
