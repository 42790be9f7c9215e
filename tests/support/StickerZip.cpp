/*
 * Makes zip archives in memory from lists of Entry values. Ordinary entries are compressed by
 * QuaZip, while those with generated zeros, a declared size or a wrong checksum are deflated here
 * and stored raw, because only then can the size and checksum be chosen by the caller.
 * packageEntries gives the parts of a valid package, which a test can change before it calls
 * write; package does both steps at once.
 */
#include "support/StickerZip.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace StickerZip {

namespace {

constexpr int kChunk = 1 << 20;

// Raw deflate (no zlib header) of `count` zeros, or of `data` when count is negative.
QByteArray rawDeflate(const QByteArray &data, qint64 count, quint32 *crc)
{
    // Negative window bits leave out zlib's header and its trailing checksum; a zip entry keeps a
    // CRC-32 in its own fields, which is why one is computed alongside.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeroChunk(kChunk, '\0');
    QByteArray out;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    *crc = crc32(0, nullptr, 0);
    qint64 left = count < 0 ? data.size() : count;
    qint64 offset = 0;
    int flush = Z_NO_FLUSH;
    do {
        // Input goes in pieces of at most 1 MiB: 2.5 MiB of zeros takes 1048576, 1048576 and
        // 524288 bytes, the last with Z_FINISH. Empty input still makes one pass, which writes a
        // valid empty stream.
        const qint64 take = qMin<qint64>(left, kChunk);
        const char *input = count < 0 ? data.constData() + offset : zeroChunk.constData();
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
        stream.avail_in = uInt(take);
        *crc = crc32(*crc, reinterpret_cast<const Bytef *>(input), uInt(take));
        left -= take;
        offset += take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room; by then it has also used up the whole input piece.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

Entry file(const QByteArray &name, const QByteArray &data, quint32 mode)
{
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.mode = mode;
    return entry;
}

Entry folder(const QByteArray &name)
{
    // Zip marks a folder by the slash at the end of its name, so "a" and "a/" both become "a/".
    return file(name.endsWith('/') ? name : name + '/', QByteArray(), kFolder);
}

Entry link(const QByteArray &name, const QByteArray &target)
{
    // A symbolic link in a zip has its target path as its content, and only the mode tells it from
    // a regular file.
    return file(name, target, kSymlink);
}

Entry zeros(const QByteArray &name, qint64 count)
{
    Entry entry = file(name, QByteArray());
    entry.zeros = count;
    return entry;
}

QByteArray write(const QList<Entry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const Entry &entry : entries) {
        QuaZipNewInfo info(QString::fromUtf8(entry.name));
        // The Unix mode sits in the upper 16 bits of the external attributes: 0100644 is 0x81A4
        // and becomes 0x81A40000.
        info.externalAttr = entry.mode << 16;
        QuaZipFile out(&zip);
        // -1 means not set, so 0 counts as a value: zeros(name, 0) and a declared size of 0 both
        // take the raw way.
        const bool raw = entry.zeros >= 0 || entry.declaredSize >= 0 || entry.badCrc;
        if (!raw) {
            if (!out.open(QIODevice::WriteOnly, info))
                return QByteArray();
            out.write(entry.data);
            out.close();
            continue;
        }
        quint32 crc = 0;
        const QByteArray deflated = rawDeflate(entry.data, entry.zeros, &crc);
        // One flipped bit is enough to make the checksum differ from the true one for certain.
        if (entry.badCrc)
            crc ^= 1;
        const qint64 trueSize = entry.zeros >= 0 ? entry.zeros : entry.data.size();
        info.uncompressedSize = ulong(entry.declaredSize >= 0 ? entry.declaredSize : trueSize);
        // The final `true` selects raw mode: QuaZip stores the bytes as they come and takes the
        // checksum and uncompressed size from here instead of computing them.
        if (!out.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_BEST_COMPRESSION, true))
            return QByteArray();
        out.write(deflated);
        out.close();
    }
    // Closing writes the central directory, without which the buffer is not a complete archive, so
    // the bytes are taken only afterwards.
    zip.close();
    return buffer.data();
}

QByteArray description(const QString &packageNumber, int stickers, const QString &imagePrefix)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StickerGroup package_number=\""
            + packageNumber.toUtf8() + "\" version=\"1\" sticker_count=\"" + QByteArray::number(stickers)
            + "\" price=\"0\" designer=\"Test\" thumbnail=\"1_t.png\" name=\"Test package\">\n";
    for (int n = 1; n <= stickers; ++n) {
        const QByteArray number = QByteArray::number(n);
        xml += "  <StickerItem sticker_number=\"" + number
                + "\" x-axis=\"0\" y-axis=\"0\" hor-span=\"1\" ver-span=\"1\">"
                + "<original-image-name>" + imagePrefix.toUtf8() + number + ".png</original-image-name>"
                + "<thumbnail-image-name>" + imagePrefix.toUtf8() + number + "_t.png</thumbnail-image-name>"
                + "</StickerItem>\n";
    }
    return xml + "</StickerGroup>\n";
}

QList<Entry> packageEntries(const QString &id, int stickers, int imageBytes)
{
    const QByteArray images = id.toUtf8() + "_xxhdpi/";
    QList<Entry> entries{file(id.toUtf8() + ".xml", description(id, stickers)), folder(images)};
    for (int n = 1; n <= stickers; ++n) {
        // Different bytes per image, so that a mixed-up file shows.
        QByteArray data(imageBytes, char('a' + n % 26));
        // With 64 bytes, sticker 1 gets 64 times 'b' and a thumbnail of 64 / 4 + 1 = 17 bytes; the
        // added byte keeps thumbnails of very small images from being empty. The letters repeat
        // after 26 stickers, so 1 and 27 look alike.
        entries << file(images + QByteArray::number(n) + ".png", data)
                << file(images + QByteArray::number(n) + "_t.png", data.left(imageBytes / 4 + 1));
    }
    return entries;
}

QByteArray package(const QString &id, int stickers, int imageBytes)
{
    return write(packageEntries(id, stickers, imageBytes));
}

} // namespace StickerZip
