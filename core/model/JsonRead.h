#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// Readers for the number rules the records share: a value of another JSON type never
// fails a read, it gives 0.
namespace JsonRead {

// A JSON number with a whole value that fits an int; anything else gives 0.
int wholeInt(const QJsonValue &value);
// Decimal text read as an int; text that is not a whole decimal number gives 0.
int decimalInt(const QString &text);
// A string as decimal text, any other value as a whole JSON number; else 0.
int stringOrWholeInt(const QJsonValue &value);
// Every key of `keys` is present in `json`; tested in list order.
bool hasKeys(const QJsonObject &json, const QStringList &keys);

} // namespace JsonRead
