/*
 * Reads a sticker package from its XML description or from JSON, writes it back as JSON and builds
 * the paths of its images. Both sources go through readFields() for the package's own values and
 * addItem() for its stickers, so they differ only in how a key is looked up and how stickers are
 * walked. XML is read into a copy that replaces the record only after every check has passed,
 * while JSON is read straight into the record. The package number becomes a folder name, so it is
 * checked both when a package is read and again when a path is built.
 */
#include "model/sticker/StickerGroup.h"

#include "model/JsonRead.h"
#include "model/sticker/StickerPaths.h"
#include "model/sticker/StickerResolution.h"
#include "platform/Logger.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString kRootElement = QStringLiteral("StickerGroup");
// These names serve both as JSON keys and as attributes of the XML root, so changing one changes
// both formats. The root element's name is used only in XML, "_stickerItems" only in JSON.
const QString kPackageNumber = QStringLiteral("package_number");
const QString kVersion = QStringLiteral("version");
const QString kStickerCount = QStringLiteral("sticker_count");
const QString kPrice = QStringLiteral("price");
const QString kDesigner = QStringLiteral("designer");
const QString kField = QStringLiteral("field");
const QString kThumbnail = QStringLiteral("thumbnail");
const QString kName = QStringLiteral("name");
const QString kNameEn = QStringLiteral("name_en");
const QString kDescription = QStringLiteral("description");
const QString kDescriptionEn = QStringLiteral("description_en");
const QString kStickerItems = QStringLiteral("_stickerItems");

void refuseDescription(const QString &why)
{
    KLOG(Logger::Warning, QStringLiteral("sticker package description refused: ") + why);
}

} // namespace

StickerGroup::StickerGroup()
{
    clear();
}

void StickerGroup::clear()
{
    for (QString *text : {&m_packageNumber, &m_version, &m_designer, &m_field, &m_thumbnail,
                          &m_name, &m_nameEn, &m_description, &m_descriptionEn})
        text->clear();
    m_stickerCount = 0;
    m_price = 0;
    m_items.clear();
}

bool StickerGroup::isEmpty() const
{
    return m_packageNumber.isEmpty() || m_version.isEmpty() || m_items.isEmpty();
}

QJsonObject StickerGroup::toJson() const
{
    return QJsonObject{{kPackageNumber, m_packageNumber},
                       {kVersion, m_version},
                       {kStickerCount, m_stickerCount},
                       {kPrice, m_price},
                       {kDesigner, m_designer},
                       {kField, m_field},
                       {kThumbnail, m_thumbnail},
                       {kName, m_name},
                       {kNameEn, m_nameEn},
                       {kDescription, m_description},
                       {kDescriptionEn, m_descriptionEn},
                       {kStickerItems, itemsToJson()}};
}

bool StickerGroup::fromJson(const QJsonObject &json)
{
    // Both lookups are handed over as functions: JSON holds the count and the price as numbers,
    // whereas XML attributes hold them as decimal text.
    readFields([&json](const QString &key) { return JsonRead::text(json, key); },
               [&json](const QString &key) { return JsonRead::wholeInt(json.value(key)); });
    readItemsFromJson(json);
    // The emptiness test comes first, so a package without a number fails quietly and the warning
    // is logged only for a number that is present but unusable. The fields already read stay set
    // even when the result is false.
    return !isEmpty() && hasSafePackageNumber();
}

bool StickerGroup::loadXmlFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuseDescription(QStringLiteral("cannot be opened: ") + path);
        return false;
    }
    // Tested before reading so that an oversized file is never loaded into memory; a file of
    // exactly 1048576 bytes still passes.
    if (file.size() > kMaxDescriptionBytes) {
        refuseDescription(QStringLiteral("larger than %1 bytes: %2").arg(kMaxDescriptionBytes).arg(path));
        return false;
    }
    // One byte past the limit: a file that grew meanwhile is still refused.
    const QByteArray text = file.read(kMaxDescriptionBytes + 1);
    return loadXmlText(text);
}

bool StickerGroup::loadXmlText(const QByteArray &text)
{
    // Repeated here for callers that pass text directly, and it is also what refuses the extra
    // byte loadXmlFile() may have read.
    if (text.size() > kMaxDescriptionBytes) {
        refuseDescription(QStringLiteral("larger than %1 bytes").arg(kMaxDescriptionBytes));
        return false;
    }
    QXmlStreamReader reader(text);
    // Names are compared as written, prefix included, and an undeclared prefix is not an error.
    reader.setNamespaceProcessing(false);
    // Starting from a copy of the record keeps the stickers already held, so those of the
    // description are added to them, while a refusal further down leaves the record as it was.
    StickerGroup read = *this;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Entities declared in a document type can expand without bound; a package
        // description needs none of them.
        if (token == QXmlStreamReader::DTD) {
            refuseDescription(QStringLiteral("it declares a document type"));
            return false;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // readFromXml() consumes the root with its children, so the start element met here is the
        // root itself.
        if (reader.qualifiedName() != kRootElement) {
            refuseDescription(QStringLiteral("its root is not ") + kRootElement);
            return false;
        }
        // A sticker naming an image outside its folder makes the whole package hostile, not
        // one sticker short.
        if (!read.readFromXml(reader) && read.m_unsafeImageName) {
            refuseDescription(QStringLiteral("a sticker names an image that is not a plain file name"));
            return false;
        }
        rootSeen = true;
    }
    // An XML error among the stickers merely ends their loop without a signal of its own; it also
    // makes atEnd() true, so it is caught here before the copy is taken over.
    if (reader.hasError() || !rootSeen) {
        refuseDescription(QStringLiteral("not well-formed XML at line %1: %2")
                                  .arg(reader.lineNumber())
                                  .arg(reader.errorString()));
        return false;
    }
    // A missing number is no refusal: the values are still taken over and isEmpty() below makes
    // the result false. Only a number that is present and cannot name a folder discards the copy.
    if (!read.m_packageNumber.isEmpty() && !read.hasSafePackageNumber())
        return false;
    *this = read;
    return !isEmpty();
}

bool StickerGroup::readFromXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    readFields([&attributes](const QString &key) { return attributes.value(key).toString(); },
               [&attributes](const QString &key) {
                   return JsonRead::decimalInt(attributes.value(key).toString());
               });
    // The stickers have to be read before isEmpty() is asked, since a package without any counts
    // as empty. The flag is assigned anew each time, so a verdict copied from an earlier
    // description does not linger; it lets loadXmlText() tell a hostile package from one that is
    // just incomplete.
    m_unsafeImageName = !readItemsFromXml(reader);
    return !isEmpty() && !m_unsafeImageName;
}

void StickerGroup::readFields(const std::function<QString(const QString &key)> &textOf,
                              const std::function<int(const QString &key)> &numberOf)
{
    m_packageNumber = textOf(kPackageNumber);
    m_version = textOf(kVersion);
    m_stickerCount = numberOf(kStickerCount);
    m_price = numberOf(kPrice);
    m_designer = textOf(kDesigner);
    m_field = textOf(kField);
    m_thumbnail = textOf(kThumbnail);
    m_name = textOf(kName);
    m_nameEn = textOf(kNameEn);
    m_description = textOf(kDescription);
    m_descriptionEn = textOf(kDescriptionEn);
}

bool StickerGroup::readItemsFromXml(QXmlStreamReader &reader)
{
    // Only "StickerItem" children are stickers; every other child is passed over.
    bool safe = true;
    // Stops at the root's end tag. The item's readFromXml() has to leave the reader at the end of
    // its child, even for a child it passes over; otherwise that child's end tag would be taken
    // for the root's and end the loop early.
    while (reader.readNextStartElement()) {
        StickerItem item;
        // A child that does not read as a sticker is dropped without failing the package, unless
        // its image name is unsafe.
        if (item.readFromXml(reader))
            addItem(item);
        else if (item.hasUnsafeImageName())
            safe = false;
    }
    return safe;
}

void StickerGroup::readItemsFromJson(const QJsonObject &json)
{
    // A missing key empties the stickers, whereas a present one merges into them: with "1" and "2"
    // held, an array of "2" and "3" gives "1", "2" and "3", the "2" being the new one. A value
    // that is not an array counts as an empty array and changes nothing.
    if (!json.contains(kStickerItems)) {
        m_items.clear();
        return;
    }
    decomposeAndAddItems(json.value(kStickerItems).toArray());
}

void StickerGroup::decomposeAndAddItems(const QJsonArray &items)
{
    for (const QJsonValue &value : items) {
        StickerItem item;
        if (item.fromJson(value.toObject()))
            addItem(item);
    }
}

QJsonArray StickerGroup::itemsToJson() const
{
    QJsonArray items;
    for (const StickerItem &item : m_items)
        items.append(item.toJson());
    return items;
}

void StickerGroup::addItem(const StickerItem &item)
{
    m_items.insert(item.stickerNumber(), item);
}

bool StickerGroup::containsSticker(const QString &stickerNumber) const
{
    return m_items.contains(stickerNumber);
}

bool StickerGroup::hasSafePackageNumber() const
{
    if (StickerPaths::isSafeIndex(m_packageNumber))
        return true;
    KLOG(Logger::Warning, QStringLiteral("sticker package refused, its number cannot name a folder"));
    return false;
}

QString StickerGroup::packageDirectory() const
{
    return packageDirectoryOf(m_packageNumber);
}

QString StickerGroup::imageDirectory() const
{
    return imageDirectoryOf(m_packageNumber);
}

QString StickerGroup::thumbnailPath() const
{
    return stickerImagePath(m_packageNumber, m_thumbnail);
}

QString StickerGroup::stickerThumbnailPath(const QString &stickerNumber) const
{
    // An unknown number has to be caught before the item is used, because the end iterator must
    // not be dereferenced.
    const auto item = m_items.constFind(stickerNumber);
    return item == m_items.constEnd() ? QString()
                                      : stickerImagePath(m_packageNumber, item->thumbnailImageName());
}

QString StickerGroup::stickerOriginalImagePath(const QString &stickerNumber) const
{
    const auto item = m_items.constFind(stickerNumber);
    return item == m_items.constEnd() ? QString()
                                      : stickerImagePath(m_packageNumber, item->originalImageName());
}

QString StickerGroup::packageDirectoryOf(const QString &packageId)
{
    // Without this test an unset sticker folder would turn package "12" into "/12/", a path at the
    // root of the file system.
    const QString folder = StickerPaths::stickerFolder();
    if (folder.isEmpty() || !StickerPaths::isSafeIndex(packageId))
        return QString();
    return folder + QLatin1Char('/') + packageId + QLatin1Char('/');
}

QString StickerGroup::imageDirectoryOf(const QString &packageId)
{
    const QString packageDirectory = packageDirectoryOf(packageId);
    if (packageDirectory.isEmpty())
        return QString();
    // With the sticker folder "/s", package "12" and the resolution name "xxhdpi" this gives
    // "/s/12/12_xxhdpi/".
    return packageDirectory + packageId + QLatin1Char('_') + StickerResolution::clientResolutionName()
            + QLatin1Char('/');
}

QString StickerGroup::stickerImagePath(const QString &packageId, const QString &imageName)
{
    // The image name is checked here as well, because setters and JSON can supply a thumbnail name
    // that never went through the XML checks; a name with a folder part could lead out of the
    // image folder.
    if (!StickerPaths::isPlainFileName(imageName))
        return QString();
    const QString imageDirectory = imageDirectoryOf(packageId);
    return imageDirectory.isEmpty() ? QString() : imageDirectory + imageName;
}
