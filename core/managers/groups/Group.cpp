/*
 * Holds a group's info and members and applies message operations to the group's chat. The chat is
 * created on first use: the message methods go through store(), which makes it when missing.
 * Deletions are checked against the sender's role from roleOf(), and names of members who left are
 * kept so that memberName() can still answer for them.
 */
#include "managers/groups/Group.h"

#include "managers/chats/Chat.h"
#include "managers/groups/GroupManager.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"

namespace {
const QString kMembersKey = QStringLiteral("Members");
}

Group::Group(GroupManager *parent)
    : ChatOwner(parent)
{
}

Group::Group(const QJsonObject &object)
{
    // Only the info is read; members come through readMembers().
    m_info.fromJson(object);
}

void Group::readMembers(const QJsonObject &object)
{
    // A missing or non-array value leaves the present members alone, while an empty array clears
    // them.
    const QJsonValue members = object.value(kMembersKey);
    if (members.isArray())
        setMembersFromJson(members.toArray());
}

QString Group::memberName(const QString &userName) const
{
    const auto member = m_members.constFind(userName);
    // A current member wins over a remembered name; a user never seen gives an empty string.
    return member != m_members.constEnd() ? member->profile().nickname() : m_formerNames.value(userName);
}

void Group::setMembers(const QHash<QString, GroupMember> &members)
{
    // Must run before the assignment below, while the old list is still there. Replacing {a, b}
    // with {b, c} remembers the nickname of a.
    for (auto it = m_members.constBegin(); it != m_members.constEnd(); ++it) {
        if (!members.contains(it.key()))
            m_formerNames.insert(it.key(), it->profile().nickname());
    }
    m_members = members;
}

void Group::setMembersFromJson(const QJsonArray &array)
{
    m_members.clear();
    for (const QJsonValue &element : array) {
        GroupMember member;
        // Unreadable entries are skipped, and a later entry with the same user name replaces the
        // earlier one.
        if (element.isObject() && member.fromJson(element.toObject()))
            m_members.insert(member.username(), member);
    }
}

QJsonArray Group::membersToJson() const
{
    QJsonArray array;
    const QStringList names = m_members.keys();
    for (const QString &name : names)
        array.append(m_members.value(name).toJson());
    return array;
}

GroupInfoMembers Group::groupInfoMembers() const
{
    GroupInfoMembers result;
    result.setGroupInfo(m_info);
    result.setMembers(m_members);
    return result;
}

void Group::initChat()
{
    createChat(groupJID(), Chat::StoredMode);
}

void Group::ensureChat()
{
    if (!hasChat())
        initChat();
}

Chat *Group::store()
{
    ensureChat();
    return ChatOwner::store();
}

bool Group::addMessageIfNew(const Message &message, bool *newest)
{
    Chat *chat = store();
    // For a known id `newest` is not written, so the caller must set it beforehand.
    if (chat->contains(message.messageId()))
        return false;
    return chat->addMessage(message, newest);
}

void Group::updateSendTime(const Message &message)
{
    store()->updateSendTime(message);
}

void Group::setMessageCondition(const QString &id, int condition)
{
    store()->setMessageCondition(id, condition);
}

bool Group::removeForwardTag(const QString &id)
{
    return store()->removeForwardTag(id);
}

void Group::removeAllMessages()
{
    store()->removeAllMessages();
}

bool Group::processEditMessage(const Message &message)
{
    return store()->editMessage(message);
}

QSet<QString> Group::processMessageDeleted(const Message &message)
{
    const MessageDeletedMessage deleted(message);
    if (deleted.isEmpty() || deleted.conversationType() != ConversationType::Group)
        return {};
    const QString sender = message.userId();
    // The role is the one held now, not when the message was written.
    const MemberRole::Type role = roleOf(sender);
    const bool moderator = role == MemberRole::Owner || role == MemberRole::Admin;
    Chat *chat = store();
    QSet<QString> marked;
    const QSet<QString> ids = deleted.messageIds();
    for (const QString &id : ids) {
        Message stored;
        // A message deleted already is not deleted twice: the list counted it out once.
        if (!chat->getMessage(id, stored) || stored.condition() == MessageCondition::Deleted)
            continue;
        // An empty sender is refused even if the stored author is empty too. A plain member may
        // delete only own messages; an Owner or Admin may delete anyone's.
        if (sender.isEmpty() || (stored.userId() != sender && !moderator)) {
            KLOG(Logger::Warning, QStringLiteral("refused from %1 for a message of another "
                                                 "member: %2")
                                      .arg(sender, id));
            continue;
        }
        chat->setMessageCondition(id, MessageCondition::Deleted);
        marked.insert(id);
    }
    // Holds only the ids changed by this call, so repeating a deletion returns an empty set.
    return marked;
}

MemberRole::Type Group::roleOf(const QString &userName) const
{
    const auto member = m_members.constFind(userName);
    if (member != m_members.constEnd())
        return member->role();
    // The own user may be absent from the list, so the info's role stands in; other unknown users
    // get None.
    return userName == Globals::userName() ? m_info.myRole() : MemberRole::None;
}

void Group::clearMessages(const ConversationClearedMessage &cleared)
{
    store()->clearMessages(cleared);
}
