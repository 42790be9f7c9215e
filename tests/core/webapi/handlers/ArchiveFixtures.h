#pragma once

#include "webapi/handlers/ArchiveCallResult.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Archive pages as the server sends them, written in a short notation, and archive
// results written back as text, so that paging cases read as one line each.
namespace ArchiveFixtures {

// One compact one-to-one archive item sent by the partner `chatId`: "m1:100" is message
// m1 sent at 100 ms, "d1:90!" a deleted entry, "m2:200?" an item whose major type is no
// known word, "bad" an item without its id, "5" a number in place of an item.
QJsonValue entry(const QString &notation, const QString &chatId);

// A reply of the one-to-one archive for `chatId`: `more` is "1" or "0" (strings), "n1"
// (the number 1), "t" (true) or "-" (absent); `entries` a comma-separated list of items,
// or "none" for a reply without "Messages". `idKey` is "UserId" or "GroupId".
QJsonObject page(const QString &idKey, const QString &chatId, const QString &more,
                 const QString &entries);

// "x m7 30" ("-" for an empty chat or anchor).
QString callText(const ArchiveCall &call);
// "page x m7 30 [m2 m1] del [d1] more", or "failed x m7 30".
QString resultText(const ArchiveCallResult &result);

} // namespace ArchiveFixtures
