#pragma once

#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/MessageReply.h"
#include "model/message/Message.h"

#include <QList>
#include <QString>
#include <QStringList>

// Builders of the records the interface's tests hand to widgets as the core would.
namespace UiRecords {

// One conversation-list row: the conversation with its type (`ConversationType`), pin and
// unread count, and the entity of that type named after the id.
ChatWidgetData row(const QString &id, int type = 1, bool pinned = false, int unread = 0);
// Rows for the ids in order, all of one type.
QList<ChatWidgetData> rows(const QStringList &ids, int type = 1);
// Row `i` of a seeded list: id "c" and six digits, a type of the repeating run user,
// group, channel, user, bot, a last message at one second per row (row 0 oldest), and every
// entity named "User i", "Group i", "Channel i" or "Bot i".
ChatWidgetData numberedRow(int i);
QString numberedId(int i);
int numberedType(int i);

// Ids "prefix0" .. "prefix(n-1)" from `first`.
QStringList ids(const QString &prefix, int count, int first = 0);

// A text message of a conversation, sent at `sendTime` (milliseconds).
Message textMessage(const QString &conversationId, const QString &messageId, const QString &text,
                    qint64 sendTime = 1700000000000);
// A page of messages of a conversation as the core answers a history request.
MessageReply messageReply(const QString &conversationId, const QList<Message> &messages);

} // namespace UiRecords
