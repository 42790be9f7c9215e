#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// Users to add to a group, as members or as admins.
class GroupAddMemberPair
{
public:
    GroupAddMemberPair() = default;
    GroupAddMemberPair(const QString &groupId, const QStringList &members)
        : m_groupId(groupId), m_members(members) {}

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id) { m_groupId = id; }
    QStringList members() const { return m_members; }
    void setMembers(const QStringList &members) { m_members = members; }
    // Appends a user id the list does not hold yet (ids compare with case).
    void addMember(const QString &userId);
    // Removes the first equal id.
    void removeMember(const QString &userId);
    void clearMembers() { m_members.clear(); }

private:
    QString m_groupId;
    QStringList m_members;
};

Q_DECLARE_METATYPE(GroupAddMemberPair)
