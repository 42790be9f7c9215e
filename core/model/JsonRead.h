#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Readers for the rules every record shares: a value of another JSON type never fails a
// read, it gives an empty text, 0 or false.
namespace JsonRead {

// The value's text; empty for a missing key or a value that is not a JSON string.
QString text(const QJsonObject &json, const QString &key);
// True only when the text under the key is exactly the given word.
bool isWord(const QJsonObject &json, const QString &key, const QString &word);
// True only for the JSON boolean true.
bool isTrue(const QJsonObject &json, const QString &key);
// A flag travelling as text: "1" for true, "0" for false; only "1" reads as true.
QString flagText(bool flag);
bool textFlag(const QJsonObject &json, const QString &key);

// A JSON number with a whole value that fits an int; anything else gives 0.
int wholeInt(const QJsonValue &value);
// Decimal text read as a number; text that is not a whole decimal number of that size
// (an empty text too) gives 0.
int decimalInt(const QString &text);
quint32 decimalUInt(const QString &text);
qint64 decimalInt64(const QString &text);
// A string as decimal text, any other value as a whole JSON number; else 0.
int stringOrWholeInt(const QJsonValue &value);

// Every key of `keys` is present in `json`; tested in list order.
bool hasKeys(const QJsonObject &json, const QStringList &keys);

// One wire key and the text member of Record it fills.
template <class Record>
struct TextKey {
    const QString &key;
    QString Record::*field;
};

template <class T>
struct NonDeduced {
    using type = T;
};

template <class Record>
using TextKeys = typename NonDeduced<std::initializer_list<TextKey<Record>>>::type;

// Reads each key's text into its field; a missing key or a wrong type empties the field.
template <class Record>
void readTexts(const QJsonObject &json, TextKeys<Record> keys, Record *record)
{
    for (const TextKey<Record> &entry : keys)
        record->*entry.field = text(json, entry.key);
}

// Reads only the keys that json holds; the fields of absent keys keep their values.
template <class Record>
void readPresentTexts(const QJsonObject &json, TextKeys<Record> keys, Record *record)
{
    for (const TextKey<Record> &entry : keys) {
        if (json.contains(entry.key))
            record->*entry.field = text(json, entry.key);
    }
}

} // namespace JsonRead
