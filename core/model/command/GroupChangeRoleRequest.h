#pragma once

#include <QMetaType>
#include <QString>

// A member's new role in a group (`MemberRole::Type`), or, without the role, the member
// to remove.
class GroupChangeRoleRequest
{
public:
    GroupChangeRoleRequest() = default;
    GroupChangeRoleRequest(const QString &groupId, const QString &memberId, int role)
        : m_groupId(groupId), m_memberId(memberId), m_role(role) {}

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id) { m_groupId = id; }
    QString memberId() const { return m_memberId; }
    void setMemberId(const QString &id) { m_memberId = id; }
    int role() const { return m_role; }
    void setRole(int role) { m_role = role; }

private:
    QString m_groupId;
    QString m_memberId;
    int m_role = 0;
};

Q_DECLARE_METATYPE(GroupChangeRoleRequest)
