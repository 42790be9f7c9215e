/*
 * Scales the sprites of a decoded sheet into a page of emoji at one size and keeps that page in a
 * file that is checked when read back. init() has to run first: the file count it sets bounds the
 * indexes, and until then neither making nor reading a page accepts one. generate() draws from the
 * sheet decodeSheet() returned and hands the page to writeCache(); loadFromFile() and
 * cacheFileFits() share readCacheFile(). Writer and reader must agree on header, page size and
 * digest range, so a change to one needs the other.
 */
#include "text/UniversalImages.h"

#include "kit/InterfaceResources.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"
#include "runtime/CryptoHelper.h"
#include "text/EmojiEntry.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

const QString kBuiltInSheetPrefix = QStringLiteral(":/emojis/emoji_");
const QString kSheetSuffix = QStringLiteral(".webp");
const char kSheetFormat[] = "WEBP";
const QString kCacheFolder = QStringLiteral("/kdata/emoji");
const QString kCacheFilePrefix = QStringLiteral("cache_");

constexpr qint32 kFormatVersion = 1;
// Four 32-bit fields, as header() writes them. Being a multiple of four, it also keeps the pixels
// behind it 32-bit aligned in the buffer, which QImage requires.
constexpr int kHeaderBytes = 16;
constexpr int kDigestBytes = 32;
constexpr int kBytesPerPixel = 4;
constexpr int kSheetWidth = EmojiEntry::SheetColumns * UniversalImages::SpriteSize;
constexpr QImage::Format kPageFormat = QImage::Format_ARGB32_Premultiplied;

// QDataStream writes big-endian unless told otherwise, which qFromBigEndian() in readCacheFile()
// relies on; the casts pin each field to four bytes.
QByteArray header(int size, int width, int height)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << kFormatVersion << qint32(size) << qint32(width) << qint32(height);
    return bytes;
}

QImage transparentPage(int width, int height)
{
    QImage page(width, height, kPageFormat);
    // A new QImage holds uninitialised memory, and the sprites are blended over it, so it is
    // cleared first.
    page.fill(Qt::transparent);
    return page;
}

} // namespace

UniversalImages::UniversalImages(const QString &sheetPrefix)
    : m_sheetPrefix(sheetPrefix)
{
}

QString UniversalImages::builtInSheetPrefix()
{
    return kBuiltInSheetPrefix;
}

void UniversalImages::init(int emojiCount)
{
    m_emojiCount = qMax(emojiCount, 0);
    // Rounds up, so one emoji beyond a full sheet adds a file; no emoji gives no files.
    m_fileCount = unsigned((m_emojiCount + EmojiEntry::SpritesPerSheet - 1) / EmojiEntry::SpritesPerSheet);
}

int UniversalImages::rowsOfFile(int fileIndex) const
{
    // The one is added on the left because m_fileCount - 1 would wrap round when there are no
    // files.
    if (unsigned(fileIndex) + 1 < m_fileCount)
        return EmojiEntry::SheetRows;
    // For the last file the remaining emoji round up to whole rows: one more than a full row makes
    // two.
    const int emoji = m_emojiCount - fileIndex * EmojiEntry::SpritesPerSheet;
    return (emoji + EmojiEntry::SheetColumns - 1) / EmojiEntry::SheetColumns;
}

QImage UniversalImages::decodeSheet(int fileIndex) const
{
    if (fileIndex < 0 || unsigned(fileIndex) >= m_fileCount)
        return QImage();
    InterfaceResources::ensureLoaded();
    const QString path = m_sheetPrefix + QString::number(fileIndex + 1) + kSheetSuffix;
    QImage sheet;
    if (!sheet.load(path, kSheetFormat)) {
        KLOG(Logger::Warning, QStringLiteral("cannot decode the emoji sheet %1").arg(path));
        return sheet;
    }
    // Converted whole, once: a sprite viewed in another format would be converted on its own,
    // with the sheet's long lines, once for every sprite.
    sheet.convertTo(kPageFormat);
    return sheet;
}

// Sprites are viewed in the sheet's own memory, so the sheet must hold every byte a view
// reaches: 32-bit pixels, the sheets' width and at least the page's rows.
bool UniversalImages::sheetFits(const QImage &sheet, int rows) const
{
    // Sixteen rows need 16 * 72 = 1152 px of height; a taller sheet passes, another width does
    // not.
    return !sheet.isNull() && sheet.depth() == kBytesPerPixel * 8 && sheet.width() == kSheetWidth
           && sheet.height() >= rows * SpriteSize;
}

QImage UniversalImages::generate(int size, int fileIndex, const QImage &sheet, bool *stored) const
{
    if (stored)
        *stored = false;
    if (size <= 0 || fileIndex < 0 || unsigned(fileIndex) >= m_fileCount)
        return QImage();
    const int rows = rowsOfFile(fileIndex);
    QImage page = transparentPage(EmojiEntry::SheetColumns * size, rows * size);
    if (!sheetFits(sheet, rows)) {
        // Kept out of the cache: the next start tries the sheet again.
        KLOG(Logger::Warning,
             QStringLiteral("emoji sheet %1 is not %2 px wide with %3 rows; its emoji stay blank")
                     .arg(fileIndex + 1).arg(kSheetWidth).arg(rows));
        return page;
    }
    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    const int stride = sheet.bytesPerLine();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < EmojiEntry::SheetColumns; ++column) {
            // Row 1, column 2 starts 72 lines down and 2 * 72 * 4 = 576 bytes in; qsizetype keeps
            // the offset from being computed in int.
            const uchar *corner = sheet.constBits() + qsizetype(row) * SpriteSize * stride
                                  + qsizetype(column) * SpriteSize * kBytesPerPixel;
            // Borrows the sheet's bytes, so it must not outlive the sheet; the stride is the whole
            // sheet's, since the sprite's next line lies one sheet line further on.
            const QImage sprite(corner, SpriteSize, SpriteSize, stride, sheet.format());
            // Scaling each sprite alone keeps the smooth filter from mixing in its neighbours'
            // edges.
            painter.drawImage(column * size, row * size,
                              sprite.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    painter.end();
    const bool written = writeCache(page, size, fileIndex);
    if (stored)
        *stored = written;
    return page;
}

bool UniversalImages::readCacheFile(int size, int fileIndex, QByteArray *whole) const
{
    if (size <= 0 || fileIndex < 0 || unsigned(fileIndex) >= m_fileCount)
        return false;
    const int width = EmojiEntry::SheetColumns * size;
    const int height = rowsOfFile(fileIndex) * size;
    // Widened first, so the product is not computed in int. A page of 320 by 320 px has 409600
    // pixel bytes and a file of 409648.
    const qint64 pixelBytes = qint64(width) * height * kBytesPerPixel;
    const qint64 fileBytes = kHeaderBytes + pixelBytes + kDigestBytes;
    QFile file(cachePath(size, fileIndex));
    if (!file.exists())
        return false;
    if (file.size() != fileBytes || !file.open(QIODevice::ReadOnly)) {
        KLOG(Logger::Warning,
             QStringLiteral("emoji cache %1 is not %2 bytes or not readable; made again")
                     .arg(file.fileName()).arg(fileBytes));
        return false;
    }
    // peek() leaves the position at the start, so the later read still takes in the header, which
    // the digest covers.
    const QByteArray head = file.peek(kHeaderBytes);
    const auto *headBytes = reinterpret_cast<const uchar *>(head.constData());
    const qint32 expected[] = {kFormatVersion, size, width, height};
    for (int field = 0; field < 4; ++field) {
        if (head.size() != kHeaderBytes || qFromBigEndian<qint32>(headBytes + field * 4) != expected[field]) {
            KLOG(Logger::Warning, QStringLiteral("emoji cache %1 has another header; made again")
                                          .arg(file.fileName()));
            return false;
        }
    }
    if (!whole)
        return true;
    // One buffer that the page then lives in: a page costs one read and one digest pass.
    *whole = QByteArray(int(fileBytes), Qt::Uninitialized);
    if (file.read(whole->data(), fileBytes) != fileBytes)
        return false;
    const QByteArray digest = CryptoHelper::hash(
            QByteArray::fromRawData(whole->constData(), int(kHeaderBytes + pixelBytes)), CryptoHelper::SHA256);
    const QByteArray trailer =
            QByteArray::fromRawData(whole->constData() + kHeaderBytes + pixelBytes, kDigestBytes);
    if (digest.isEmpty() || digest != trailer) {
        KLOG(Logger::Warning, QStringLiteral("emoji cache %1 fails its digest; removed")
                                      .arg(file.fileName()));
        // Removed because cacheFileFits() looks at length and header alone and would go on
        // accepting it.
        file.remove();
        return false;
    }
    return true;
}

QImage UniversalImages::loadFromFile(int size, int fileIndex) const
{
    auto buffer = std::make_unique<QByteArray>();
    if (!readCacheFile(size, fileIndex, buffer.get()))
        return QImage();
    const int width = EmojiEntry::SheetColumns * size;
    const int height = rowsOfFile(fileIndex) * size;
    uchar *pixels = reinterpret_cast<uchar *>(buffer->data()) + kHeaderBytes;
    // Until here a failed read frees the buffer; from here the image owns it, and the cleanup
    // function deletes it with the last copy sharing the pixels.
    QByteArray *owner = buffer.release();
    return QImage(pixels, width, height, width * kBytesPerPixel, kPageFormat,
                  [](void *info) { delete static_cast<QByteArray *>(info); }, owner);
}

bool UniversalImages::cacheFileFits(int size, int fileIndex) const
{
    return readCacheFile(size, fileIndex, nullptr);
}

bool UniversalImages::writeCache(const QImage &page, int size, int fileIndex) const
{
    // The pixels are written as one block, so line padding or another format would not match what
    // readCacheFile() expects.
    if (page.isNull() || page.format() != kPageFormat || page.bytesPerLine() != page.width() * kBytesPerPixel)
        return false;
    QSaveFile file(cachePath(size, fileIndex));
    if (!file.open(QIODevice::WriteOnly)) {
        if (!PrivatePaths::makeFolder(cacheFolder()) || !file.open(QIODevice::WriteOnly)) {
            KLOG(Logger::Warning, QStringLiteral("cannot write %1").arg(file.fileName()));
            return false;
        }
    }
    PrivatePaths::narrowToOwner(file);
    QByteArray body = header(size, page.width(), page.height());
    body.append(reinterpret_cast<const char *>(page.constBits()), int(page.sizeInBytes()));
    // Write results are not tested here, as QSaveFile remembers an error and commit() then fails.
    file.write(body);
    file.write(CryptoHelper::hash(body, CryptoHelper::SHA256));
    // Nothing replaces the old file unless every byte reached the new one.
    if (!file.commit()) {
        KLOG(Logger::Warning, QStringLiteral("cannot write %1").arg(file.fileName()));
        return false;
    }
    return true;
}

QString UniversalImages::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + kCacheFolder;
}

QString UniversalImages::cachePath(int size, int fileIndex)
{
    return cacheFolder() + QLatin1Char('/') + cacheFilePrefix(size) + QString::number(fileIndex);
}

QString UniversalImages::cacheFilePrefix(int size)
{
    // The closing underscore keeps sizes apart: cache_2_ is no prefix of cache_20_0.
    return kCacheFilePrefix + QString::number(size) + QLatin1Char('_');
}
