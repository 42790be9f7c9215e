#pragma once

#include "model/control/ConversationUpdateRecord.h"

// A conversation was deleted (minor type CONVERSATION_DELETED).
class ConversationDeletedMessage : public ConversationUpdateRecord
{
public:
    ConversationDeletedMessage() = default;

    void clear() override;
    // Empty when the conversation id is empty or the type is none.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;
};
