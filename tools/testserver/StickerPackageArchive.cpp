/*
 * Builds a sticker package zip in memory. make() opens the archive over a buffer and hands each
 * entry to add(): first the XML from descriptionXml(), then the folder, then a picture and a
 * thumbnail per sticker. The first entry that fails stops the rest, and the caller then gets an
 * empty array, not a partial archive.
 */
#include "testserver/StickerPackageArchive.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace StickerPackageArchive {

namespace {

// Unix modes in octal, file type and permissions together: a regular file with rw-r--r--, and a
// directory with rwxr-xr-x.
constexpr quint32 kRegularFile = 0100644;
constexpr quint32 kFolder = 0040755;
// A package sheet is five cells wide.
constexpr int kSheetColumns = 5;

QByteArray descriptionXml(const Description &package, int stickers)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("StickerGroup"));
    const QList<QPair<QString, QString>> attributes{
        {QStringLiteral("package_number"), package.id},
        {QStringLiteral("version"), QStringLiteral("1")},
        {QStringLiteral("sticker_count"), QString::number(stickers)},
        {QStringLiteral("price"), QStringLiteral("0")},
        {QStringLiteral("designer"), package.designer},
        {QStringLiteral("thumbnail"), QStringLiteral("1_t.png")},
        {QStringLiteral("name"), package.name},
        {QStringLiteral("name_en"), package.nameEn},
        {QStringLiteral("description"), package.description},
        {QStringLiteral("description_en"), package.descriptionEn},
    };
    for (const auto &attribute : attributes)
        writer.writeAttribute(attribute.first, attribute.second);
    for (int n = 1; n <= stickers; ++n) {
        writer.writeStartElement(QStringLiteral("StickerItem"));
        // Row by row over the package sheet, each sticker on a cell of its own.
        writer.writeAttribute(QStringLiteral("x-axis"), QString::number((n - 1) % kSheetColumns));
        // Numbers start at 1 and cells at 0, hence n - 1: sticker 5 lies at x 4, y 0 and sticker 7
        // at x 1, y 1.
        writer.writeAttribute(QStringLiteral("y-axis"), QString::number((n - 1) / kSheetColumns));
        for (const char *span : {"hor-span", "ver-span"})
            writer.writeAttribute(QLatin1String(span), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("sticker_number"), QString::number(n));
        writer.writeTextElement(QStringLiteral("original-image-name"), QStringLiteral("%1.png").arg(n));
        writer.writeTextElement(QStringLiteral("thumbnail-image-name"), QStringLiteral("%1_t.png").arg(n));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

bool add(QuaZip &zip, const QString &name, const QByteArray &data, quint32 mode)
{
    QuaZipNewInfo info(name);
    // A zip entry keeps its Unix mode in the upper 16 bits of the external attributes: 0100644 is
    // 0x81A4 and becomes 0x81A40000.
    info.externalAttr = mode << 16;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info))
        return false;
    // The folder entry has no data, so opening and closing it is all it takes; a short write
    // counts as failure.
    const bool written = data.isEmpty() || entry.write(data) == data.size();
    // Closing finishes the entry and can fail itself, so the error is read only afterwards.
    entry.close();
    return written && entry.getZipError() == 0;
}

} // namespace

QByteArray make(const Description &package, const QList<Sticker> &stickers)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    const QString folder = package.id + QStringLiteral("_xxhdpi/");
    bool made = add(zip, package.id + QStringLiteral(".xml"), descriptionXml(package, stickers.size()), kRegularFile)
                && add(zip, folder, QByteArray(), kFolder);
    // File names count from 1 while the list counts from 0: "1.png" holds stickers.at(0). `made`
    // in the condition ends the loop at the first failure.
    for (int n = 1; made && n <= stickers.size(); ++n) {
        made = add(zip, folder + QStringLiteral("%1.png").arg(n), stickers.at(n - 1).picture, kRegularFile)
               && add(zip, folder + QStringLiteral("%1_t.png").arg(n), stickers.at(n - 1).thumbnail, kRegularFile);
    }
    // Closing writes the zip's central directory, without which the bytes are no readable archive.
    // So both the error check and the taking of the buffer's data have to follow it.
    zip.close();
    return made && zip.getZipError() == 0 ? buffer.data() : QByteArray();
}

} // namespace StickerPackageArchive
