#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>

// How the entity records read single wire values: a value of the wrong JSON type gives an
// empty text, 0 or false and never fails a read.
namespace EntityJson {

// The key of the first name in keys that json lacks; empty when it holds them all.
QString firstMissingKey(const QJsonObject &json, const QStringList &keys);
bool hasKeys(const QJsonObject &json, const QStringList &keys);

// The value's text; empty for a missing key or a value that is not a JSON string.
QString text(const QJsonObject &json, const QString &key);

// True only for the JSON boolean true.
bool jsonBool(const QJsonObject &json, const QString &key);

// A JSON string parsed as a base-10 integer, or a JSON number that is integral; 0 for
// anything else, text that is not an integer and non-integral numbers.
int intFromNumberOrText(const QJsonValue &value);

// A JSON string parsed as a base-10 64-bit integer, or a JSON number truncated toward
// zero; 0 for anything else, text that is not an integer and numbers out of range.
qint64 int64FromTextOrTruncatedNumber(const QJsonValue &value);

// A JSON string parsed as a 32-bit decimal number; 0 for a JSON number, any other type
// and text that is not such a number or does not fit.
quint32 uint32FromText(const QJsonValue &value);
qint32 int32FromText(const QJsonValue &value);

// The two spellings of a flag as text.
QString flagText(bool flag);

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

} // namespace EntityJson
