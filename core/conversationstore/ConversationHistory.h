#pragma once

#include "model/message/Message.h"

#include <QString>

#include <functional>

// What the conversation list asks of the message histories the chat, group and channel
// managers keep, so that a deletion leaves the list as the chat shows it. Handed to the
// conversation store by the central manager; its functions run on the core thread. An
// unset function answers nothing.
struct ConversationHistory {
    // The newest message the conversation still shows (shown in chat, not deleted); empty
    // when none.
    std::function<Message(const QString &conversationId)> newestShown;
    // A stored message by id, a deleted one too; empty when the history has none.
    std::function<Message(const QString &conversationId, const QString &messageId)> stored;
};
