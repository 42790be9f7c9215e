#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>

// The reading rules the sticker server's records share: members are taken in a fixed
// order and the first missing one ends the read (those read before it keep their values);
// numbers often travel as text.
namespace StickerJson {

// False when the key is missing; otherwise hands its value to `assign` and is true. Chain
// with && so that the first missing member stops the read.
template <class Assign>
bool take(const QJsonObject &json, const QString &key, Assign &&assign)
{
    const auto found = json.constFind(key);
    if (found == json.constEnd())
        return false;
    std::forward<Assign>(assign)(found.value());
    return true;
}

// take() for a text member: a value that is not a JSON string reads as the empty text.
bool takeText(const QJsonObject &json, const QString &key, QString *field);

// A JSON string holding a finite decimal number; 0 for anything else (a JSON number too).
double numberFromText(const QJsonValue &value);
// A JSON string holding a whole base-10 number; 0 for anything else (a JSON number too).
int intFromText(const QJsonValue &value);

} // namespace StickerJson
