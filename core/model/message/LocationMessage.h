#pragma once

#include <QJsonObject>
#include <QStringList>

// The position of a LOCATION message. 256 lies outside every coordinate and means unset.
class LocationMessage
{
public:
    LocationMessage() { reset(); }

    static LocationMessage fromJsonObject(const QJsonObject &json);

    double getLatitude() const { return m_latitude; }
    void setLatitude(double latitude) { m_latitude = latitude; }
    double getLongitude() const { return m_longitude; }
    void setLongitude(double longitude) { m_longitude = longitude; }

    void reset();
    // Unset when either coordinate is 256.
    bool isEmpty() const;

    static const QStringList &requiredKeys();
    static bool checkFields(const QJsonObject &json);
    // Each coordinate as fixed-point text with 15 digits after the point.
    QJsonObject toJson() const;
    // Resets, then reads both coordinates when both keys are present; a coordinate that is
    // not a string stays 256, text that is no number reads as 0.
    void fromJson(const QJsonObject &json);

private:
    double m_latitude;
    double m_longitude;
};
