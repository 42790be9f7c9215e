#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One banner of the sticker market: its id, how long to show it and its picture's URL.
class StickerBanner
{
public:
    StickerBanner() = default;

    QString bannerId() const { return m_bannerId; }
    void setBannerId(const QString &bannerId) { m_bannerId = bannerId; }
    // Kept as the server gave it; the market does not use it.
    int showTime() const { return m_showTime; }
    void setShowTime(int showTime) { m_showTime = showTime; }
    QString locationUrl() const { return m_locationUrl; }
    void setLocationUrl(const QString &url) { m_locationUrl = url; }

    // True when the id or the picture's URL is empty.
    bool isEmpty() const;
    // Reads "BannerId", "ShowTime" (a whole number as text) and "LocationUrl" in that
    // order; false at the first missing key.
    bool fromJson(const QJsonObject &json);

private:
    QString m_bannerId;
    int m_showTime = 0;
    QString m_locationUrl;
};

Q_DECLARE_METATYPE(StickerBanner)
Q_DECLARE_METATYPE(QList<StickerBanner>)
