/*
 * Holds a latitude and longitude pair and converts it to and from JSON, where both travel as text.
 * Reading starts from the unset state, so failed input leaves no older position behind.
 */
#include "model/message/LocationMessage.h"

#include "model/JsonRead.h"

namespace {
const QString kLatitude = QStringLiteral("LOCATION_LATITUDE");
const QString kLongitude = QStringLiteral("LOCATION_LONGITUDE");
const QString kUnsetText = QStringLiteral("256");
constexpr double kUnset = 256;
constexpr int kFractionDigits = 15;

double coordinateOf(const QJsonValue &value)
{
    // A value that is no string falls back to "256", which becomes kUnset.
    return value.toString(kUnsetText).toDouble();
}
} // namespace

LocationMessage LocationMessage::fromJsonObject(const QJsonObject &json)
{
    LocationMessage location;
    location.fromJson(json);
    return location;
}

void LocationMessage::reset()
{
    m_latitude = kUnset;
    m_longitude = kUnset;
}

bool LocationMessage::isEmpty() const
{
    // Comparing with == works because a double holds 256 exactly.
    return m_latitude == kUnset || m_longitude == kUnset;
}

const QStringList &LocationMessage::requiredKeys()
{
    static const QStringList keys = {kLatitude, kLongitude};
    return keys;
}

bool LocationMessage::checkFields(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

QJsonObject LocationMessage::toJson() const
{
    // 52.5 is written as "52.500000000000000".
    return QJsonObject{{kLatitude, QString::number(m_latitude, 'f', kFractionDigits)},
                       {kLongitude, QString::number(m_longitude, 'f', kFractionDigits)}};
}

void LocationMessage::fromJson(const QJsonObject &json)
{
    reset();
    if (!checkFields(json))
        return;
    m_latitude = coordinateOf(json.value(kLatitude));
    m_longitude = coordinateOf(json.value(kLongitude));
}
