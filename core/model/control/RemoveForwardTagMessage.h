#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

class Message;

// An order to take the forwarded-from mark off one stored message of one conversation
// (minor type RM_FORWARD_TAG). Only received. "CNV_ID" is the conversation's address:
// its id, "@" and a suffix naming its kind ("s" user, "g" group, the bot domain for a bot).
class RemoveForwardTagMessage : public AbstractJsonable
{
public:
    RemoveForwardTagMessage() = default;
    // The record carried by an RM_FORWARD_TAG message; empty for any other minor type.
    explicit RemoveForwardTagMessage(const Message &message);

    void clear() override;
    // Empty when the conversation id or the message id is empty.
    bool isEmpty() const override;
    // A type without a suffix writes "CNV_ID" ending in a lone "@".
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId) { m_conversationId = conversationId; }

    // A `ConversationType::Type`: user, group or bot; 0 for any other suffix.
    int conversationType() const { return m_conversationType; }
    void setConversationType(int conversationType) { m_conversationType = conversationType; }

    // Both come from "CNV_ID": the part before the first "@" and the suffix after it.
    void setConversation(const QJsonObject &json);

    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &messageId) { m_messageId = messageId; }
    void setMessageId(const QJsonObject &json);

private:
    QString m_conversationId;
    int m_conversationType = 0;
    QString m_messageId;
};
