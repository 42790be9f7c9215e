#pragma once

#include <QMetaType>
#include <QString>

// The interface's request for a page of a conversation's messages: `count` messages,
// the newest or those before `fromMessageId`.
class MessageRequest
{
public:
    MessageRequest() = default;
    MessageRequest(const QString &conversationId, const QString &fromMessageId, int count, int type = 0);

    // Empty without a conversation or without a count.
    bool isEmpty() const { return m_conversationId.isEmpty() || m_count == 0; }
    // Marks a manager's request slot as free.
    void clearConversationId() { m_conversationId.clear(); }
    // Conversation, starting message and count equal; the type does not count.
    bool operator==(const MessageRequest &other) const;
    bool operator!=(const MessageRequest &other) const { return !(*this == other); }
    void assign(const MessageRequest &other) { *this = other; }

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &id) { m_conversationId = id; }
    QString fromMessageId() const { return m_fromMessageId; }
    void setFromMessageId(const QString &id) { m_fromMessageId = id; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    // The conversation's message major type (`MessageMajorType::Type`).
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

private:
    QString m_conversationId;
    QString m_fromMessageId;
    int m_count = 0;
    int m_type = 0;
};

Q_DECLARE_METATYPE(MessageRequest)
