#pragma once

#include <QJsonObject>
#include <QSet>
#include <QStringList>

class AbstractJsonable;
class Message;

// The reading and writing rules that every control record shares: each key is read on
// its own, a missing key or a value of the wrong JSON type gives the field's empty
// value, and every value travels as a JSON string. The single-value readers are in
// model/JsonRead.h.
namespace ControlJson {

// Fills the record from the message's payload object when the message is of the given
// minor type; leaves it as it is otherwise. The result of the read is not looked at.
void readFromMessage(AbstractJsonable &record, const Message &message, int minorType);

// A base-10 64-bit number (a time, a count) written as a string; 0 when missing, not a
// string or not a whole number.
qint64 readNumber(const QJsonObject &json, const QString &key);
QString numberText(qint64 number);

// The string under the key parsed as a JSON object (a nested object travelling as text);
// an empty object when it is not a string, does not parse or holds an array.
QJsonObject readEmbeddedObject(const QJsonObject &json, const QString &key);

// Conversation types, channel roles and group roles as their words.
int readConversationType(const QJsonObject &json, const QString &key);
QString conversationTypeText(int type);
int readMemberRole(const QJsonObject &json, const QString &key);
QString memberRoleText(int role);
int readGroupRole(const QJsonObject &json, const QString &key);
QString groupRoleText(int role);

// An id list read from one string: split at ",", empty pieces dropped, order and
// repeats kept.
QStringList splitIds(const QString &text);
// The ids joined by ","; with trailingComma one more "," follows the last id of a
// non-empty list.
QString joinIds(const QStringList &ids, bool trailingComma);

// The same for id sets: a repeated id is kept once; written in sorted order so that
// one set always gives one text.
QSet<QString> readIdSet(const QJsonObject &json, const QString &key);
QString joinIdSet(const QSet<QString> &ids, bool trailingComma);

} // namespace ControlJson
