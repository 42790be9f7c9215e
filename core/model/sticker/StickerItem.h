#pragma once

#include "runtime/AbstractJsonable.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <functional>

class QXmlStreamReader;

// One sticker of an installed package: its number in the package, its cell span on the
// package's sheet grid and the file names of its two images. Part of a StickerGroup.
class StickerItem : public AbstractJsonable
{
public:
    StickerItem();

    // Empties the texts and sets the grid values to 0.
    void clear() override;
    // True without a sticker number or either image name, or with a span of 0.
    bool isEmpty() const override;
    ~StickerItem() override = default;
    // "sticker_number", "x-axis", "y-axis", "hor-span", "ver-span",
    // "thumbnail-image-name" and "original-image-name".
    QJsonObject toJson() const override;
    // Each key present sets its field, each absent one resets it. False when the result is
    // empty or an image name is not a plain file name.
    bool fromJson(const QJsonObject &json) override;

    // Reads the element the reader stands on, up to its end: the attributes and the first
    // "original-image-name" and "thumbnail-image-name" children. False when the element is
    // not a sticker, has no number or image names, is empty, or names an image that is not
    // a plain file name.
    bool readFromXml(QXmlStreamReader &reader);
    // Whether an image name is given but is not a plain file name (a path, "..", "."): the
    // reason a read sticker was refused, and one that refuses its whole package.
    bool hasUnsafeImageName() const;

    QString stickerNumber() const { return m_stickerNumber; }
    void setStickerNumber(const QString &number) { m_stickerNumber = number; }
    // Column and row of the sticker's first cell.
    int xAxis() const { return m_xAxis; }
    void setXAxis(int x) { m_xAxis = x; }
    int yAxis() const { return m_yAxis; }
    void setYAxis(int y) { m_yAxis = y; }
    // Number of columns and rows the sticker covers.
    int horSpan() const { return m_horSpan; }
    void setHorSpan(int span) { m_horSpan = span; }
    int verSpan() const { return m_verSpan; }
    void setVerSpan(int span) { m_verSpan = span; }
    QString originalImageName() const { return m_originalImageName; }
    void setOriginalImageName(const QString &name) { m_originalImageName = name; }
    QString thumbnailImageName() const { return m_thumbnailImageName; }
    void setThumbnailImageName(const QString &name) { m_thumbnailImageName = name; }

private:
    // Sets the four grid values from the value of each key.
    void readGrid(const std::function<int(const QString &key)> &valueOf);
    // The first child of each image-name tag; false when one is missing.
    bool readImageNamesFromXml(QXmlStreamReader &reader);
    // Not empty, and both image names stay inside the image folder (a refusal is logged).
    bool isUsable() const;

    QString m_stickerNumber;
    int m_xAxis = 0;
    int m_yAxis = 0;
    int m_horSpan = 0;
    int m_verSpan = 0;
    QString m_originalImageName;
    QString m_thumbnailImageName;
};

Q_DECLARE_METATYPE(StickerItem)
