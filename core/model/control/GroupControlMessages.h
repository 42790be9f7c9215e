#pragma once

// The group control records: a user was invited, joined (also by link), left or was
// removed, a member's role changed, the group's data changed. Plain values; each is read
// out of a control message of its own minor type and empty for any other. Roles use the
// group words, which have no "VISITOR".

#include "model/control/ScopedControlRecord.h"

#include <QString>

class Message;

// The group a notice is about ("JID") and the user it names; the base of the seven
// notices, never used alone.
class GroupControlRecord : public ScopedControlRecord
{
public:
    QString jid() const { return scopeId(); }
    void setJid(const QString &jid) { setScopeId(jid); }
    void setJid(const QJsonObject &json) { setScopeId(json); }

protected:
    GroupControlRecord();
};

// A user was invited (minor type GROUP_INVITATION) with a role. Only received.
class GroupInvitationMessage : public GroupControlRecord
{
public:
    GroupInvitationMessage() = default;
    explicit GroupInvitationMessage(const Message &message);

    void clear() override;
    // Also empty when the role is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    int userRole() const { return m_userRole; }
    void setUserRole(int userRole) { m_userRole = userRole; }
    void setUserRole(const QJsonObject &json);

private:
    int m_userRole = 0;
};

// The user left the group (minor type GROUP_LEAVE).
class GroupLeaveMessage : public GroupControlRecord
{
public:
    GroupLeaveMessage() = default;
    explicit GroupLeaveMessage(const Message &message);
};

// A user was removed (minor type GROUP_REMOVE). Only received.
class GroupRemoveMessage : public GroupControlRecord
{
public:
    GroupRemoveMessage() = default;
    explicit GroupRemoveMessage(const Message &message);

    void clear() override;
    // Also empty when the removed user is empty.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString removedUserId() const { return m_removedUserId; }
    void setRemovedUserId(const QString &removedUserId) { m_removedUserId = removedUserId; }
    void setRemovedUserId(const QJsonObject &json);

private:
    QString m_removedUserId;
};

// A user joined, added by another (minor type GROUP_JOIN). Only received.
class GroupJoinMessage : public GroupControlRecord
{
public:
    GroupJoinMessage() = default;
    explicit GroupJoinMessage(const Message &message);

    void clear() override;
    // Also empty when the adder is empty or the role is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString addedBy() const { return m_addedBy; }
    void setAddedBy(const QString &addedBy) { m_addedBy = addedBy; }
    void setAddedBy(const QJsonObject &json);

    int userRole() const { return m_userRole; }
    void setUserRole(int userRole) { m_userRole = userRole; }
    void setUserRole(const QJsonObject &json);

private:
    QString m_addedBy;
    int m_userRole = 0;
};

// The user joined by the group's link (minor type GROUP_JOIN_BY_LINK).
class GroupJoinByLinkMessage : public GroupControlRecord
{
public:
    GroupJoinByLinkMessage() = default;
    explicit GroupJoinByLinkMessage(const Message &message);
};

// A member's role changed (minor type GROUP_CHANGE_ROLE). Only received.
class GroupChangeRoleMessage : public GroupControlRecord
{
public:
    GroupChangeRoleMessage() = default;
    explicit GroupChangeRoleMessage(const Message &message);

    void clear() override;
    // Also empty when the changed member is empty or either role is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString changeUserId() const { return m_changeUserId; }
    void setChangeUserId(const QString &changeUserId) { m_changeUserId = changeUserId; }
    void setChangeUserId(const QJsonObject &json);

    int oldRole() const { return m_oldRole; }
    void setOldRole(int oldRole) { m_oldRole = oldRole; }
    void setOldRole(const QJsonObject &json);

    int newRole() const { return m_newRole; }
    void setNewRole(int newRole) { m_newRole = newRole; }
    void setNewRole(const QJsonObject &json);

private:
    QString m_changeUserId;
    int m_oldRole = 0;
    int m_newRole = 0;
};

// The group's data changed (minor type GROUP_CHANGE_METADATA).
class GroupMetaDataChangedMessage : public GroupControlRecord
{
public:
    GroupMetaDataChangedMessage() = default;
    explicit GroupMetaDataChangedMessage(const Message &message);
};
