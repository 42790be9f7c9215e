#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One entry of the sticker server's package lists (free, newest, most downloaded or
// starred, a category's). A value record made by the sticker server client.
class StickerPackage
{
public:
    StickerPackage() = default;

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    double price() const { return m_price; }
    void setPrice(double price) { m_price = price; }
    // The URL of the package's picture.
    QString thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QString &thumbnail) { m_thumbnail = thumbnail; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString downloads() const { return m_downloads; }
    void setDownloads(const QString &downloads) { m_downloads = downloads; }

    // Reads "ID", "Price" (a number as text), "Thumbnail", "Title" and "Downloads" in that
    // order; false at the first missing key, the keys before it read.
    bool fromJson(const QJsonObject &json);

private:
    QString m_id;
    double m_price = 0.0;
    QString m_thumbnail;
    QString m_title;
    QString m_downloads;
};

Q_DECLARE_METATYPE(StickerPackage)
Q_DECLARE_METATYPE(QList<StickerPackage>)
