#pragma once

#include "runtime/AbstractJsonable.h"

#include <QMetaType>
#include <QString>

class Message;

// Where a forwarded message is shown here (chat and message id, from the envelope) and
// where it came from (the origin's id, the message's id there and the kind of
// conversation). The chat view asks the core for the origin's details with it.
class MessageForwardInfo : public AbstractJsonable
{
public:
    MessageForwardInfo() = default;
    // The origin of a forwarded message, shown here under its chat and id; empty for a
    // message that is not a forward (MessageContent.cpp).
    explicit MessageForwardInfo(const Message &message);
    MessageForwardInfo(const MessageForwardInfo &other) = default;
    MessageForwardInfo &operator=(const MessageForwardInfo &other) = default;
    ~MessageForwardInfo() override = default;

    void clear() override;
    // Empty when any of the four ids is empty or the origin kind is 0.
    bool isEmpty() const override;
    // All five keys, empty values included; the origin kind as its word.
    QJsonObject toJson() const override;
    // Reads the three forward keys of a message's payload; the chat and message id stay.
    // Always true.
    bool fromJson(const QJsonObject &json) override;

    bool operator==(const MessageForwardInfo &other) const;
    bool operator!=(const MessageForwardInfo &other) const { return !(*this == other); }

    QString chatId() const { return m_chatId; }
    void setChatId(const QString &chatId) { m_chatId = chatId; }
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &messageId) { m_messageId = messageId; }
    QString forwardUserId() const { return m_forwardUserId; }
    void setForwardUserId(const QString &id) { m_forwardUserId = id; }
    QString forwardMessageId() const { return m_forwardMessageId; }
    void setForwardMessageId(const QString &id) { m_forwardMessageId = id; }
    // A `ConversationType::Type`.
    int forwardGroupType() const { return m_forwardGroupType; }
    void setForwardGroupType(const int &type) { m_forwardGroupType = type; }

private:
    QString m_chatId;
    QString m_messageId;
    QString m_forwardUserId;
    QString m_forwardMessageId;
    int m_forwardGroupType = 0;
};

Q_DECLARE_METATYPE(MessageForwardInfo)
