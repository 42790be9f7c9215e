#pragma once

#include "model/conversation/Conversation.h"
#include "model/message/Message.h"

#include <QJsonObject>
#include <QString>

// Conversations, messages and store set-up shared by the conversation store's tests.
namespace ConversationFixtures {

extern const QString Me;

// Signs "me" in and sets the chat domains the stored ids are written with.
void setUpSession();
// Deletes the conversation database, so that each test starts from an empty store.
void removeStore();

// A conversation of that type ("USER", "GROUP", "CHANNEL", "BOT") whose last message,
// when `lastMessageTime` is set, is the partner's valid message "m<time>".
Conversation conversation(const QString &id, const QString &type, qint64 lastMessageTime = 0, int unread = 0);
// A text shown in chat, of the one-to-one chat (or channel, by major type) `chatId`.
Message message(const QString &chatId, const QString &id, qint64 time, const QString &sender,
                int majorType = 1);
// A control message of `chatId` sent by `sender`, carrying `payload`.
Message controlMessage(int minorType, const QString &chatId, const QString &sender, const QJsonObject &payload,
                       qint64 time = 0);

} // namespace ConversationFixtures
