#pragma once

#include "model/control/ConversationControlRecord.h"

// A conversation was deleted (minor type CONVERSATION_DELETED).
class ConversationDeletedMessage : public ConversationControlRecord
{
public:
    ConversationDeletedMessage() = default;

    void clear() override;
    // Empty when the conversation id is empty or the type is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    qint64 updateTimestamp() const { return m_updateTimestamp; }
    void setUpdateTimestamp(qint64 updateTimestamp) { m_updateTimestamp = updateTimestamp; }
    void setUpdateTimestamp(const QJsonObject &json);

private:
    qint64 m_updateTimestamp = 0;
};
