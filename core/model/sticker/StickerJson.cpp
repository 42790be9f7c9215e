/*
 * Converts JSON members to text and numbers, falling back to an empty or zero value instead of
 * reporting failure.
 */
#include "model/sticker/StickerJson.h"

#include "model/JsonRead.h"

#include <cmath>

namespace StickerJson {

bool takeText(const QJsonObject &json, const QString &key, QString *field)
{
    return take(json, key, [field](const QJsonValue &value) { *field = value.toString(); });
}

double numberFromText(const QJsonValue &value)
{
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

int intFromText(const QJsonValue &value)
{
    return JsonRead::decimalInt(value.toString());
}

} // namespace StickerJson
