/*
 * Turns JSON values into plain types, where a failed read gives an empty text, false or 0, so a
 * caller can't tell it from a real one. The text flag readers build on text(), and
 * stringOrWholeInt picks its parser by the value's JSON type.
 */
#include "model/JsonRead.h"

#include <cmath>
#include <limits>

namespace JsonRead {

QString text(const QJsonObject &json, const QString &key)
{
    return json.value(key).toString();
}

bool isWord(const QJsonObject &json, const QString &key, const QString &word)
{
    return text(json, key) == word;
}

bool isTrue(const QJsonObject &json, const QString &key)
{
    return json.value(key).toBool(false);
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

bool textFlag(const QJsonObject &json, const QString &key)
{
    // A JSON boolean true reads as false here, because text() gives an empty string for it.
    return isWord(json, key, flagText(true));
}

int wholeInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast, as converting a double that doesn't fit an int is
    // undefined: 3.0 gives 3, while 3.5 and 3000000000 give 0.
    if (number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

int decimalInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

quint32 decimalUInt(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? value : 0u;
}

qint64 decimalInt64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

int stringOrWholeInt(const QJsonValue &value)
{
    return value.isString() ? decimalInt(value.toString()) : wholeInt(value);
}

bool hasKeys(const QJsonObject &json, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!json.contains(key))
            return false;
    }
    return true;
}

} // namespace JsonRead
