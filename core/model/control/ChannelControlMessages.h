#pragma once

// The channel control records: a channel's data changed, a member was removed, added or
// given another role, a post was edited. Plain values; each is read out of a control
// message of its own minor type and empty for any other.

#include "model/control/ScopedControlRecord.h"

#include <QMetaType>
#include <QString>

class Message;

// The channel a membership notice is about ("CHANNEL_ID") and the user it names; the
// base of the four notices, never used alone.
class ChannelControlRecord : public ScopedControlRecord
{
public:
    QString channelId() const { return scopeId(); }
    void setChannelId(const QString &channelId) { setScopeId(channelId); }
    void setChannelId(const QJsonObject &json) { setScopeId(json); }

protected:
    ChannelControlRecord();
};

// A channel's data changed (minor type CHANNEL_CHANGE_METADATA); the user is who changed it.
class ChannelChangeMetadataMessage : public ChannelControlRecord
{
public:
    ChannelChangeMetadataMessage() = default;
    explicit ChannelChangeMetadataMessage(const Message &message);
};

// A member was removed or left (minor type CHANNEL_MEMBERSHIP_REMOVE); the user is who
// removed him, the removed member the message's addressee.
class ChannelMembershipRemoveMessage : public ChannelControlRecord
{
public:
    ChannelMembershipRemoveMessage() = default;
    explicit ChannelMembershipRemoveMessage(const Message &message);
};

// A member was added (minor type CHANNEL_MEMBERSHIP_ADD) with a role; the user is who
// added him, the added member the message's addressee.
class ChannelMembershipAddMessage : public ChannelControlRecord
{
public:
    ChannelMembershipAddMessage() = default;
    explicit ChannelMembershipAddMessage(const Message &message);

    void clear() override;
    // Also empty when the role is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    // A `MemberRole::Type`, written as its channel word ("VISITOR" included).
    int userRole() const { return m_userRole; }
    void setUserRole(int userRole) { m_userRole = userRole; }
    void setUserRole(const QJsonObject &json);

private:
    int m_userRole = 0;
};

// A member's role changed (minor type CHANNEL_MEMBERSHIP_CHANGE_ROLE); the user is the
// member whose role changed.
class ChannelMembershipChangeRoleMessage : public ChannelControlRecord
{
public:
    ChannelMembershipChangeRoleMessage() = default;
    explicit ChannelMembershipChangeRoleMessage(const Message &message);

    void clear() override;
    // Also empty when either role is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    int oldRole() const { return m_oldRole; }
    void setOldRole(int oldRole) { m_oldRole = oldRole; }
    void setOldRole(const QJsonObject &json);

    int newRole() const { return m_newRole; }
    void setNewRole(int newRole) { m_newRole = newRole; }
    void setNewRole(const QJsonObject &json);

private:
    int m_oldRole = 0;
    int m_newRole = 0;
};

// A channel post was edited (minor type CHANNEL_MESSAGE_EDITED). Only received: the
// client's own edits of posts go to the server through the web API.
class ChannelEditMessage : public AbstractJsonable
{
public:
    ChannelEditMessage() = default;
    explicit ChannelEditMessage(const Message &message);

    void clear() override;
    // Empty when the channel id or the post id is empty; an empty text and a time of 0
    // are allowed.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString channelId() const { return m_channelId; }
    void setChannelId(const QString &channelId) { m_channelId = channelId; }
    void setChannelId(const QJsonObject &json);

    QString originalMessageId() const { return m_originalMessageId; }
    void setOriginalMessageId(const QString &originalMessageId) { m_originalMessageId = originalMessageId; }
    void setOriginalMessageId(const QJsonObject &json);

    QString messageContent() const { return m_messageContent; }
    void setMessageContent(const QString &messageContent) { m_messageContent = messageContent; }
    void setMessageContent(const QJsonObject &json);

    qint64 updateTimestamp() const { return m_updateTimestamp; }
    void setUpdateTimestamp(qint64 updateTimestamp) { m_updateTimestamp = updateTimestamp; }
    void setUpdateTimestamp(const QJsonObject &json);

    // Same channel, post and text (exact); the time is not compared.
    bool isSameEdit(const ChannelEditMessage &other) const;

private:
    QString m_channelId;
    QString m_originalMessageId;
    QString m_messageContent;
    qint64 m_updateTimestamp = 0;
};

Q_DECLARE_METATYPE(ChannelEditMessage)
