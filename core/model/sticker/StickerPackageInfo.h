#pragma once

#include "model/sticker/StickerPackage.h"

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>

// The details of one package as the sticker server's package view gives them: the list
// entry plus author, category, date, description, votes and a picture of its stickers.
// A value record made by the sticker server client.
class StickerPackageInfo : public StickerPackage
{
public:
    StickerPackageInfo() = default;

    QString author() const { return m_author; }
    void setAuthor(const QString &author) { m_author = author; }
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &categoryId) { m_categoryId = categoryId; }
    // Local time; invalid when the server's text is not "yyyy-MM-dd hh:mm:ss".
    QDateTime dateAdded() const { return m_dateAdded; }
    void setDateAdded(const QDateTime &dateAdded) { m_dateAdded = dateAdded; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // Number of votes by star count, 1 to 5.
    QMap<int, int> stars() const { return m_stars; }
    void setStars(const QMap<int, int> &stars) { m_stars = stars; }
    double starMean() const { return m_starMean; }
    void setStarMean(double starMean) { m_starMean = starMean; }
    // The URL of a picture of the package's stickers.
    QString stickersThumbnail() const { return m_stickersThumbnail; }
    void setStickersThumbnail(const QString &url) { m_stickersThumbnail = url; }

    // The list entry's keys, then "Author", "CategoryID", "DateAdded", "Description",
    // "Downloads", "Stars" (with "One" to "Five"), "StarMean" and "StickersThumbnail";
    // false at the first one missing.
    bool fromJson(const QJsonObject &json);

private:
    bool starsFromJson(const QJsonObject &json);

    QString m_author;
    QString m_categoryId;
    QDateTime m_dateAdded;
    QString m_description;
    QMap<int, int> m_stars;
    double m_starMean = 0.0;
    QString m_stickersThumbnail;
};

Q_DECLARE_METATYPE(StickerPackageInfo)
