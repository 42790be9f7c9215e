#pragma once

#include "runtime/AbstractJsonable.h"

#include <QMetaType>
#include <QSet>
#include <QStringList>

class Message;

// Several posts were removed from a channel (minor type CHANNEL_BULK_MESSAGES_REMOVED).
// Also travels alone in queued signals between the channel handlers and managers.
class ChannelBulkMessageRemovedMessage : public AbstractJsonable
{
public:
    ChannelBulkMessageRemovedMessage() = default;
    // The record carried by such a message; empty for any other minor type.
    explicit ChannelBulkMessageRemovedMessage(const Message &message);

    void clear() override;
    // Empty when the channel id is empty or there are no ids.
    bool isEmpty() const override;
    // "MESSAGE_IDS" is the ids joined by "," with no comma after the last.
    QJsonObject toJson() const override;
    // Reads both keys and always returns true; callers test `isEmpty`.
    bool fromJson(const QJsonObject &json) override;

    QString channelId() const { return m_channelId; }
    void setChannelId(const QString &channelId) { m_channelId = channelId; }
    void setChannelId(const QJsonObject &json);

    QStringList messageIds() const;
    QSet<QString> messageIdSet() const { return m_messageIds; }
    void setMessageIds(const QSet<QString> &messageIds) { m_messageIds = messageIds; }
    void setMessageIds(const QJsonObject &json);
    void addMessageId(const QString &id) { m_messageIds.insert(id); }

    // Same channel and the same ids, in any order.
    bool operator==(const ChannelBulkMessageRemovedMessage &other) const;
    bool operator!=(const ChannelBulkMessageRemovedMessage &other) const { return !(*this == other); }

private:
    QString m_channelId;
    QSet<QString> m_messageIds;
};

Q_DECLARE_METATYPE(ChannelBulkMessageRemovedMessage)
