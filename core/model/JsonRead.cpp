#include "model/JsonRead.h"

#include <cmath>
#include <limits>

int JsonRead::wholeInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

bool JsonRead::hasKeys(const QJsonObject &json, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!json.contains(key))
            return false;
    }
    return true;
}

int JsonRead::decimalInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

int JsonRead::stringOrWholeInt(const QJsonValue &value)
{
    return value.isString() ? decimalInt(value.toString()) : wholeInt(value);
}
