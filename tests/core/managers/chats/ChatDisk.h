#pragma once

#include "managers/chats/Chat.h"
#include "model/message/Message.h"

#include <QString>
#include <QStringList>

#include <functional>

class DataBase;

// Chats written and read back in a short notation, so that the position cases of the
// per-chat database read as one line each.
namespace ChatDisk {

// The partner of the chats the tests write.
inline const QString Partner = QStringLiteral("p1");

// A one-to-one text message of the partner's chat; `author` empty means the partner.
Message message(const QString &id, qint64 sendTime, int state = 2, const QString &author = QString());

// Applies space-separated steps to the chat: "a:100" adds message a sent at 100 ms,
// "rm3" removes position 3, "clear150" clears the chat up to 150 ms, "clearx150" clears
// another conversation. Returns the results of the steps as "1" or "0".
QString play(Chat &chat, const QString &steps);

// The chat's records as they are on disk, read with the chat's database closed:
// "1..3 a b c / 300 100" (bounds, ids by position, "chatData"'s last and first send
// times), "empty / 0 10000000000000" for the empty chat, and " stray:5" for a position
// record outside the bounds, "?" for a position whose message record is missing.
QString layout(Chat &chat);

// Plays the steps into the partner's chat, closes it, and hands its database to `change`
// (to damage or age it as a test needs).
void writeThenChange(const QString &steps, const std::function<void(DataBase &)> &change);

} // namespace ChatDisk
