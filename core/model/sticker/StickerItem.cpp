/*
 * Fills one sticker from a JSON object or from an XML element and writes it back as JSON. Both
 * readers store the values first and let isUsable() judge them afterwards, so a refused sticker
 * can keep what was read and hasUnsafeImageName() can still tell why it was refused. The XML path
 * also needs the reader left at the end of the element, whatever the outcome.
 */
#include "model/sticker/StickerItem.h"

#include "model/JsonRead.h"
#include "model/sticker/StickerPaths.h"
#include "platform/Logger.h"

#include <QXmlStreamReader>

namespace {

const QString kElementName = QStringLiteral("StickerItem");
// These names serve as JSON keys and also as XML attribute or child element names, so changing one
// changes both formats.
const QString kStickerNumber = QStringLiteral("sticker_number");
const QString kXAxis = QStringLiteral("x-axis");
const QString kYAxis = QStringLiteral("y-axis");
const QString kHorSpan = QStringLiteral("hor-span");
const QString kVerSpan = QStringLiteral("ver-span");
const QString kOriginalImageName = QStringLiteral("original-image-name");
const QString kThumbnailImageName = QStringLiteral("thumbnail-image-name");

} // namespace

StickerItem::StickerItem()
{
    clear();
}

void StickerItem::clear()
{
    m_stickerNumber.clear();
    m_originalImageName.clear();
    m_thumbnailImageName.clear();
    m_xAxis = m_yAxis = m_horSpan = m_verSpan = 0;
}

bool StickerItem::isEmpty() const
{
    // The axes are not tested, because 0 is a valid first column or row.
    return m_stickerNumber.isEmpty() || m_originalImageName.isEmpty()
            || m_thumbnailImageName.isEmpty() || m_horSpan == 0 || m_verSpan == 0;
}

QJsonObject StickerItem::toJson() const
{
    return QJsonObject{{kStickerNumber, m_stickerNumber},
                       {kXAxis, m_xAxis},
                       {kYAxis, m_yAxis},
                       {kHorSpan, m_horSpan},
                       {kVerSpan, m_verSpan},
                       {kThumbnailImageName, m_thumbnailImageName},
                       {kOriginalImageName, m_originalImageName}};
}

bool StickerItem::fromJson(const QJsonObject &json)
{
    m_stickerNumber = JsonRead::text(json, kStickerNumber);
    readGrid([&json](const QString &key) { return JsonRead::wholeInt(json.value(key)); });
    m_thumbnailImageName = JsonRead::text(json, kThumbnailImageName);
    m_originalImageName = JsonRead::text(json, kOriginalImageName);
    return isUsable();
}

bool StickerItem::readFromXml(QXmlStreamReader &reader)
{
    // Skipping to the element's end lets a caller's loop go on with the next sibling; the fields
    // stay untouched on this path.
    if (reader.qualifiedName() != kElementName) {
        reader.skipCurrentElement();
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString number = attributes.value(kStickerNumber).toString();
    if (number.isEmpty()) {
        reader.skipCurrentElement();
        return false;
    }
    m_stickerNumber = number;
    readGrid([&attributes](const QString &key) {
        return JsonRead::decimalInt(attributes.value(key).toString());
    });
    // The image names must be read before isUsable() looks at them; when one is missing, the check
    // and its log entry are skipped.
    return readImageNamesFromXml(reader) && isUsable();
}

void StickerItem::readGrid(const std::function<int(const QString &key)> &valueOf)
{
    m_xAxis = valueOf(kXAxis);
    m_yAxis = valueOf(kYAxis);
    m_horSpan = valueOf(kHorSpan);
    m_verSpan = valueOf(kVerSpan);
}

bool StickerItem::readImageNamesFromXml(QXmlStreamReader &reader)
{
    bool original = false;
    bool thumbnail = false;
    // The loop ends at the sticker's own end tag, but also on a parse error, hence the hasError()
    // test below.
    while (reader.readNextStartElement()) {
        // Refers to text held by the reader, so it is compared only before the reader moves on.
        const QStringRef tag = reader.qualifiedName();
        if (!original && tag == kOriginalImageName) {
            // Text inside nested elements is joined in; the default behaviour would raise a reader
            // error on them.
            m_originalImageName = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            original = true;
        } else if (!thumbnail && tag == kThumbnailImageName) {
            m_thumbnailImageName = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            thumbnail = true;
        } else {
            reader.skipCurrentElement();
        }
    }
    // An image element without text passes here and is caught later by isEmpty().
    return original && thumbnail && !reader.hasError();
}

bool StickerItem::hasUnsafeImageName() const
{
    // isPlainFileName() is false for the empty name too, so that case is excluded: a missing name
    // makes a sticker empty, not unsafe.
    const auto unsafe = [](const QString &name) { return !name.isEmpty() && !StickerPaths::isPlainFileName(name); };
    return unsafe(m_originalImageName) || unsafe(m_thumbnailImageName);
}

bool StickerItem::isUsable() const
{
    if (isEmpty())
        return false;
    if (!hasUnsafeImageName())
        return true;
    KLOG(Logger::Warning, QStringLiteral("sticker refused, an image name is not a plain file name: ")
                                  + m_stickerNumber);
    return false;
}
