#pragma once

#include "model/sticker/StickerItem.h"
#include "runtime/AbstractJsonable.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <functional>

class QXmlStreamReader;

// An installed sticker package: its texts and its stickers, read once from the package
// description that comes in the archive, then kept by the sticker manager in memory and in
// its database, and shown by the sticker picker. Also says where the package's images lie.
// A value record; any thread.
class StickerGroup : public AbstractJsonable
{
public:
    // A package description larger than this is no description.
    static constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

    StickerGroup();

    // Empties every text, the two numbers and the stickers.
    void clear() override;
    // True without a package number, a version or a single sticker.
    bool isEmpty() const override;
    ~StickerGroup() override = default;
    // The eleven package keys and "_stickerItems", the stickers in number order.
    QJsonObject toJson() const override;
    // Each package key present sets its field, each absent one resets it; the stickers of
    // "_stickerItems" are added. False when the result is empty or its package number
    // could not be a folder name.
    bool fromJson(const QJsonObject &json) override;

    // Reads a package description file of at most kMaxDescriptionBytes; false when it cannot
    // be read or does not read as a package.
    bool loadXmlFile(const QString &path);
    // Reads a package description: well-formed XML without a document type declaration, of
    // at most kMaxDescriptionBytes, whose root is "StickerGroup", none of whose stickers
    // names an image that is not a plain file name. The record is unchanged when the text is
    // refused; otherwise the root's attributes are taken and its readable stickers added, and
    // the result is false when the package is still empty.
    bool loadXmlText(const QByteArray &text);

    // Adds the sticker under its number, replacing one of the same number.
    void addItem(const StickerItem &item);
    bool containsSticker(const QString &stickerNumber) const;
    // Adds every element of the array that reads as a sticker; the stickers already held stay.
    void decomposeAndAddItems(const QJsonArray &items);

    // Paths of the package's folders and images under the sticker folder; the empty text
    // when the sticker folder is not set, the package number could not be a folder name or
    // the image name is not a plain file name.
    QString packageDirectory() const;
    QString imageDirectory() const;
    QString thumbnailPath() const;
    // Empty as well when the package has no sticker of that number.
    QString stickerThumbnailPath(const QString &stickerNumber) const;
    QString stickerOriginalImagePath(const QString &stickerNumber) const;
    // The sticker folder, "/", the package id and "/".
    static QString packageDirectoryOf(const QString &packageId);
    // The package folder, then the package id, "_xxhdpi" and "/".
    static QString imageDirectoryOf(const QString &packageId);
    // The image folder of the package and the image name; empty when either is empty.
    static QString stickerImagePath(const QString &packageId, const QString &imageName);

    QString packageNumber() const { return m_packageNumber; }
    void setPackageNumber(const QString &number) { m_packageNumber = number; }
    QString version() const { return m_version; }
    void setVersion(const QString &version) { m_version = version; }
    // As the description states it; never compared with the number of stickers.
    int stickerCount() const { return m_stickerCount; }
    void setStickerCount(int count) { m_stickerCount = count; }
    int price() const { return m_price; }
    void setPrice(int price) { m_price = price; }
    QString designer() const { return m_designer; }
    void setDesigner(const QString &designer) { m_designer = designer; }
    QString field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }
    // File name of the package's thumbnail in its image folder.
    QString thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QString &thumbnail) { m_thumbnail = thumbnail; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString nameEn() const { return m_nameEn; }
    void setNameEn(const QString &name) { m_nameEn = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString descriptionEn() const { return m_descriptionEn; }
    void setDescriptionEn(const QString &description) { m_descriptionEn = description; }
    // The stickers by number, in text order ("10" before "2").
    QMap<QString, StickerItem> stickerItems() const { return m_items; }
    void setStickerItems(const QMap<QString, StickerItem> &items) { m_items = items; }

private:
    // Sets the eleven package fields from the text or number of each key.
    void readFields(const std::function<QString(const QString &key)> &textOf,
                    const std::function<int(const QString &key)> &numberOf);
    // Reads the root element the reader stands on: its attributes, then its stickers.
    bool readFromXml(QXmlStreamReader &reader);
    // False when a sticker named an image that is not a plain file name.
    bool readItemsFromXml(QXmlStreamReader &reader);
    void readItemsFromJson(const QJsonObject &json);
    QJsonArray itemsToJson() const;
    // The package number can name its folder (a refusal is logged).
    bool hasSafePackageNumber() const;

    QString m_packageNumber;
    QString m_version;
    int m_stickerCount = 0;
    int m_price = 0;
    QString m_designer;
    QString m_field;
    QString m_thumbnail;
    QString m_name;
    QString m_nameEn;
    QString m_description;
    QString m_descriptionEn;
    QMap<QString, StickerItem> m_items;
    // Set by the last description read when a sticker of it named an unsafe image.
    bool m_unsafeImageName = false;
};

Q_DECLARE_METATYPE(StickerGroup)
Q_DECLARE_METATYPE(QList<StickerGroup>)
