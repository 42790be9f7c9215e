#pragma once

#include <QMetaType>
#include <QString>

// The user liked or took back a like on one channel post; travels on the command bus.
class LikePair
{
public:
    LikePair() = default;
    LikePair(const QString &conversationId, const QString &messageId, bool liked);

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId) { m_conversationId = conversationId; }
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &messageId) { m_messageId = messageId; }
    bool liked() const { return m_liked; }
    void setLiked(bool liked) { m_liked = liked; }

private:
    QString m_conversationId;
    QString m_messageId;
    bool m_liked = false;
};

Q_DECLARE_METATYPE(LikePair)
