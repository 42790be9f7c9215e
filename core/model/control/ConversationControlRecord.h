#pragma once

#include "runtime/AbstractJsonable.h"

#include <QString>

// The conversation a control record is about: its id and its conversation type
// ("CONVERSATION_ID", "CONVERSATION_TYPE"). The records of drafts, mutes, pins,
// read reports, deletions and clears derive from it (mutes, pins and conversation
// deletions through ConversationUpdateRecord); it is never used alone.
class ConversationControlRecord : public AbstractJsonable
{
public:
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId) { m_conversationId = conversationId; }
    void setConversationId(const QJsonObject &json);

    // A `ConversationType::Type` value; 0 for none.
    int conversationType() const { return m_conversationType; }
    void setConversationType(int conversationType) { m_conversationType = conversationType; }
    void setConversationType(const QJsonObject &json);

protected:
    ConversationControlRecord() = default;
    ConversationControlRecord(const ConversationControlRecord &) = default;
    ConversationControlRecord &operator=(const ConversationControlRecord &) = default;

    void clearConversation();
    // True when the id is empty or the type is none.
    bool conversationIsEmpty() const;
    void readConversation(const QJsonObject &json);
    // The two keys, the type as its word.
    QJsonObject conversationJson() const;

private:
    QString m_conversationId;
    int m_conversationType = 0;
};
