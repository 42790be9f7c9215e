#pragma once

#include <QMetaType>
#include <QString>

// A message's delivery state changed (`MessageState::State`: 1 not sent, 2 sent, 3 seen,
// 4 failed).
class MessageStateChange
{
public:
    MessageStateChange() = default;
    MessageStateChange(const QString &conversationId, const QString &messageId, int state)
        : m_conversationId(conversationId), m_messageId(messageId), m_state(state) {}

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &id) { m_conversationId = id; }
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &id) { m_messageId = id; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

private:
    QString m_conversationId;
    QString m_messageId;
    int m_state = 0;
};

Q_DECLARE_METATYPE(MessageStateChange)
