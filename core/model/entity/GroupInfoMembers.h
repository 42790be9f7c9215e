#pragma once

#include "model/entity/GroupInfo.h"
#include "model/entity/GroupMember.h"

#include <QHash>
#include <QMetaType>
#include <QStringList>

// A group together with its members, keyed by username.
class GroupInfoMembers
{
public:
    GroupInfo groupInfo() const { return m_groupInfo; }
    void setGroupInfo(const GroupInfo &groupInfo) { m_groupInfo = groupInfo; }
    QHash<QString, GroupMember> members() const { return m_members; }
    void setMembers(const QHash<QString, GroupMember> &members) { m_members = members; }

    // The usernames in the table's iteration order.
    QStringList memberList() const { return m_members.keys(); }
    // Stores the member under its username, replacing one stored under that name.
    void insertMember(const GroupMember &member) { m_members.insert(member.username(), member); }
    // False, out untouched, when no member is stored under username.
    bool member(const QString &username, GroupMember *out) const;

private:
    GroupInfo m_groupInfo;
    QHash<QString, GroupMember> m_members;
};

Q_DECLARE_METATYPE(GroupInfoMembers)
