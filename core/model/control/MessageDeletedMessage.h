#pragma once

#include "model/control/ConversationControlRecord.h"

#include <QSet>

class Message;

// Messages of a one-to-one chat or a group were deleted (minor type MESSAGE_DELETED).
class MessageDeletedMessage : public ConversationControlRecord
{
public:
    MessageDeletedMessage() = default;
    // The record carried by a MESSAGE_DELETED message; empty for any other minor type.
    explicit MessageDeletedMessage(const Message &message);

    void clear() override;
    // Empty when the conversation id is empty, the type is none or there are no ids.
    bool isEmpty() const override;
    // "MESSAGE_IDS" is the ids joined by "," with one more after the last (an empty
    // string for no ids); "DELETE_IN_RECEIVER" is "TRUE" or "FALSE".
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    // The conversation the chat managers file the deletion under, for a notice sent by
    // `sender`; empty for a conversation type they do not keep.
    QString managersChatId(const QString &sender) const;

    QSet<QString> messageIds() const { return m_messageIds; }
    void setMessageIds(const QSet<QString> &messageIds) { m_messageIds = messageIds; }
    void setMessageIds(const QJsonObject &json);
    void addMessageId(const QString &id) { m_messageIds.insert(id); }

    // Whether the other side of the conversation deletes them too; carried, not acted on.
    bool deleteInReceiver() const { return m_deleteInReceiver; }
    void setDeleteInReceiver(bool deleteInReceiver) { m_deleteInReceiver = deleteInReceiver; }
    void setDeleteInReceiver(const QJsonObject &json);

    qint64 deleteTimestamp() const { return m_deleteTimestamp; }
    void setDeleteTimestamp(qint64 deleteTimestamp) { m_deleteTimestamp = deleteTimestamp; }
    void setDeleteTimestamp(const QJsonObject &json);

private:
    QSet<QString> m_messageIds;
    bool m_deleteInReceiver = false;
    qint64 m_deleteTimestamp = 0;
};
