#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One category of the sticker server's catalogue.
class StickerCategory
{
public:
    StickerCategory() = default;
    explicit StickerCategory(const QJsonObject &json) { fromJson(json); }

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QString &thumbnail) { m_thumbnail = thumbnail; }

    // Empties the id, then reads "ID", "Name", "Description" and "Thumbnail" in that
    // order; false at the first missing key.
    bool fromJson(const QJsonObject &json);

private:
    QString m_id;
    QString m_name;
    QString m_description;
    QString m_thumbnail;
};

Q_DECLARE_METATYPE(StickerCategory)
Q_DECLARE_METATYPE(QList<StickerCategory>)
