#pragma once

#include "managers/ChatOwner.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/GroupMember.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

class ConversationClearedMessage;
class GroupManager;

// One private group the user belongs to: its record, its members by user name and its
// message store, created on the first message operation. A child of the group manager
// (or without parent when read from JSON); core thread.
class Group : public ChatOwner
{
    Q_OBJECT

public:
    explicit Group(GroupManager *parent = nullptr);
    // Reads the record from `object`; a record that does not read stays as far as it got.
    explicit Group(const QJsonObject &object);

    GroupInfo info() const { return m_info; }
    void setInfo(const GroupInfo &info) { m_info = info; }
    QString groupJID() const { return m_info.groupJID(); }
    void setMute(bool mute) { m_info.setMute(mute); }
    void setRemoved(bool removed) { m_info.setRemoved(removed); }
    bool removed() const { return m_info.removed(); }
    bool fromJson(const QJsonObject &json) { return m_info.fromJson(json); }

    QHash<QString, GroupMember> members() const { return m_members; }
    bool hasMember(const QString &userName) const { return m_members.contains(userName); }
    // The name the member list shows for the member; empty for none.
    // A member's name, or a former member's as the list last held it (for the notice of his
    // leave that comes after the list that dropped him).
    QString memberName(const QString &userName) const;
    // Whether a list of this run held the user before a later one dropped him.
    bool wasMember(const QString &userName) const { return m_formerNames.contains(userName); }
    void setMembers(const QHash<QString, GroupMember> &members);
    // Takes "Members" when it is an array; otherwise the table stays.
    void readMembers(const QJsonObject &object);
    // Replaces the table; elements that do not read as members are skipped.
    void setMembersFromJson(const QJsonArray &array);
    QJsonArray membersToJson() const;
    GroupInfoMembers groupInfoMembers() const;

    void initChat();
    void ensureChat();

    bool isEmpty() { return messageCount() == 0; }
    // Stores the message unless the store holds its id already.
    bool addMessageIfNew(const Message &message, bool *newest);
    void updateSendTime(const Message &message);
    void setMessageCondition(const QString &id, int condition);
    bool removeForwardTag(const QString &id);
    void removeAllMessages();
    bool processEditMessage(const Message &message);
    // Marks deleted the listed messages its sender may delete: their author's own, any
    // member's when the sender owns or administers the group. Returns the ids marked;
    // none when the record is not a group's.
    QSet<QString> processMessageDeleted(const Message &message);
    void clearMessages(const ConversationClearedMessage &cleared);
    // The sender's role as this device knows it: the member table, else the group record
    // for the user.
    MemberRole::Type roleOf(const QString &userName) const;

protected:
    Chat *store() override;

private:
    GroupInfo m_info;
    QHash<QString, GroupMember> m_members;
    // Members a later list dropped, with their names as they stood (maybe empty), for this run.
    QHash<QString, QString> m_formerNames;
};
