#pragma once

#include "model/control/ConversationControlRecord.h"

class Message;

// The user has read a conversation on another of the user's devices (minor type
// SELF_SEEN), up to `msgTimestamp`. With the user's own name as a USER conversation it
// is the messaging layer's clock-calibration probe instead.
class SelfSeenMessage : public ConversationControlRecord
{
public:
    SelfSeenMessage() = default;
    // The record carried by a SELF_SEEN message; empty for any other minor type.
    explicit SelfSeenMessage(const Message &message);

    void clear() override;
    // Empty when the conversation id is empty or the type is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    qint64 msgTimestamp() const { return m_msgTimestamp; }
    void setMsgTimestamp(qint64 msgTimestamp) { m_msgTimestamp = msgTimestamp; }
    void setMsgTimestamp(const QJsonObject &json);

private:
    qint64 m_msgTimestamp = 0;
};
