#include "model/entity/EntityJson.h"

#include <cmath>

namespace EntityJson {

QString firstMissingKey(const QJsonObject &json, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!json.contains(key))
            return key;
    }
    return QString();
}

bool hasKeys(const QJsonObject &json, const QStringList &keys)
{
    return firstMissingKey(json, keys).isEmpty();
}

QString text(const QJsonObject &json, const QString &key)
{
    return json.value(key).toString();
}

bool jsonBool(const QJsonObject &json, const QString &key)
{
    return json.value(key).toBool(false);
}

int intFromNumberOrText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toInt(nullptr, 10);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < INT_MIN || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}

qint64 int64FromTextOrTruncatedNumber(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toLongLong(nullptr, 10);
    // Beyond 2^53 a double no longer holds whole numbers exactly; such input is nonsense.
    const double limit = 9007199254740992.0;
    const double number = value.toDouble();
    if (!value.isDouble() || !(std::fabs(number) < limit))
        return 0;
    return static_cast<qint64>(std::trunc(number));
}

quint32 uint32FromText(const QJsonValue &value)
{
    return value.isString() ? value.toString().toUInt(nullptr, 10) : 0u;
}

qint32 int32FromText(const QJsonValue &value)
{
    return value.isString() ? value.toString().toInt(nullptr, 10) : 0;
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace EntityJson
