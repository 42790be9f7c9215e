#pragma once

#include "model/control/ConversationControlRecord.h"

#include <QMetaType>

class Message;

// The history of a conversation was cleared up to `clearTimestamp` (minor type
// CONVERSATION_CLEARED). Also travels alone in queued signals between the managers.
class ConversationClearedMessage : public ConversationControlRecord
{
public:
    ConversationClearedMessage() = default;
    // The record carried by a CONVERSATION_CLEARED message; empty for any other minor type.
    explicit ConversationClearedMessage(const Message &message);

    void clear() override;
    // Empty when the conversation id is empty, the type is none or the time is 0.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    qint64 clearTimestamp() const { return m_clearTimestamp; }
    void setClearTimestamp(qint64 clearTimestamp) { m_clearTimestamp = clearTimestamp; }
    void setClearTimestamp(const QJsonObject &json);

private:
    qint64 m_clearTimestamp = 0;
};

Q_DECLARE_METATYPE(ConversationClearedMessage)
