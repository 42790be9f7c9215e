/*
 * Unpacks a zip in two passes. The first walks the central directory and turns its entries into
 * checked Entry records, so a bad name, type, method or declared total ends the run before
 * anything reaches the disk. The second walks the same directory again, pairs entries by position
 * and writes folders and files below the canonical target. File data is read raw and inflated
 * here, with one byte count running across the whole archive. The first failure ends the
 * extraction and becomes the result's outcome.
 */
#include "stickers/StickerArchive.h"

#include "platform/Logger.h"
#include "platform/PrivatePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

#include <zlib.h>

#include <memory>

namespace {

using Outcome = StickerArchive::Outcome;

constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kRegularFile = 0100000;
constexpr quint32 kDirectory = 0040000;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflated = Z_DEFLATED;
constexpr int kChunkBytes = 64 * 1024;
const QChar kSeparator = QLatin1Char('/');

struct Entry {
    QString name;
    bool folder = false;
    quint64 size = 0;
    quint32 crc = 0;
};

// The Unix file type an entry declares in the high half of its external attributes; 0 when
// the archive says nothing (archives made elsewhere).
quint32 declaredType(const QuaZipFileInfo64 &info)
{
    // An attribute word of 0x81A40000 shifts to 0x81A4, octal 0100644, and masks to 0100000, a
    // regular file.
    return (info.externalAttr >> 16) & kTypeMask;
}

// Checks one central-directory entry; Extracted when it may be written.
Outcome checkEntry(const QuaZipFileInfo64 &info, Entry *entry)
{
    entry->name = info.name;
    entry->folder = info.name.endsWith(kSeparator);
    entry->size = info.uncompressedSize;
    entry->crc = info.crc;
    if (!StickerArchive::isSafeEntryName(info.name))
        return Outcome::UnsafeName;
    // The declared type has to agree with the name, whose trailing slash alone makes a folder. A
    // Unix link, 0120777, masks to 0120000 and is refused, and so is a folder type on a name
    // without the slash.
    const quint32 type = declaredType(info);
    const bool typeFits = type == 0 || type == (entry->folder ? kDirectory : kRegularFile);
    if (!typeFits || info.isSymbolicLink() || info.isEncrypted())
        return Outcome::UnsupportedEntry;
    if (!entry->folder && info.method != kMethodStored && info.method != kMethodDeflated)
        return Outcome::UnsupportedEntry;
    return Outcome::Extracted;
}

// The central directory, checked whole before anything is written.
Outcome readDirectory(QuaZip &zip, const StickerArchive::Limits &limits, QVector<Entry> *entries,
                      QString *failedEntry)
{
    quint64 declared = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (entries->size() >= limits.maxEntries)
            return Outcome::TooManyEntries;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Outcome::Corrupt;
        Entry entry;
        const Outcome checked = checkEntry(info, &entry);
        if (checked != Outcome::Extracted) {
            *failedEntry = info.name;
            return checked;
        }
        // Compared with what is left instead of by adding, so a huge declared size cannot wrap
        // round. With a cap of 64 MiB and 60 MiB already declared, a 5 MiB entry exceeds the
        // remaining 4 MiB.
        if (entry.size > quint64(limits.maxTotalBytes) - declared) {
            *failedEntry = info.name;
            return Outcome::TooLarge;
        }
        declared += entry.size;
        entries->append(entry);
    }
    // The walk also stops on a read error, which only the zip's error code tells apart from the
    // end of the directory.
    return zip.getZipError() == UNZ_OK ? Outcome::Extracted : Outcome::Corrupt;
}

// Owns one zlib inflate stream, so an early return in EntryWriter still releases it. Not copyable,
// because the stream's internal state belongs to one z_stream.
class Inflater
{
public:
    // Negative window bits select a raw deflate stream, the form zip entries use, without zlib's
    // header and trailer. It brings no checksum, hence the separate CRC in EntryWriter.
    Inflater() { m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    bool isReady() const { return m_ready; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// Writes one file entry from the entry's raw bytes, inflating it here so that every byte
// is counted against the entry's declared size and the archive's cap as it appears.
class EntryWriter
{
public:
    EntryWriter(const Entry &entry, QFile *file, qint64 *totalBytes, qint64 maxTotalBytes)
        : m_entry(entry), m_file(file), m_totalBytes(totalBytes), m_maxTotalBytes(maxTotalBytes),
          m_crc(crc32(0, nullptr, 0)) {}

    Outcome write(QuaZipFile &source, int method)
    {
        QByteArray input(kChunkBytes, Qt::Uninitialized);
        std::unique_ptr<Inflater> inflater;
        if (method == kMethodDeflated) {
            inflater = std::make_unique<Inflater>();
            if (!inflater->isReady())
                return Outcome::Corrupt;
        }
        // Stored data has no end marker, so it counts as ended from the start; a deflated entry
        // must reach Z_STREAM_END.
        bool ended = method == kMethodStored;
        for (;;) {
            const qint64 read = source.read(input.data(), input.size());
            if (read < 0)
                return Outcome::Corrupt;
            if (read == 0)
                break;
            const Outcome outcome = inflater ? inflate(*inflater, input.constData(), read, &ended)
                                             : consume(input.constData(), read);
            if (outcome != Outcome::Extracted)
                return outcome;
        }
        // Too few bytes show up only here, as consume refuses just the excess. An empty stored
        // entry passes if it declares size 0 and CRC 0, the starting values.
        if (!ended || m_written != m_entry.size || m_crc != m_entry.crc)
            return Outcome::Corrupt;
        return Outcome::Extracted;
    }

private:
    Outcome inflate(Inflater &inflater, const char *data, qint64 size, bool *ended)
    {
        if (*ended)
            return Outcome::Extracted; // bytes after the end of the stream are not data
        QByteArray output(kChunkBytes, Qt::Uninitialized);
        z_stream &stream = inflater.stream();
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        stream.avail_in = uInt(size);
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            const int status = ::inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR means only that no progress was possible, so it is sorted out below.
            // Other codes, a needed preset dictionary included, end the entry.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return Outcome::Corrupt;
            const Outcome outcome = consume(output.constData(), output.size() - qint64(stream.avail_out));
            if (outcome != Outcome::Extracted)
                return outcome;
            if (status == Z_STREAM_END) {
                *ended = true;
                return Outcome::Extracted;
            }
            // Input used up with room left in the output: the next chunk is needed. If the output
            // was filled exactly, 65536 of 65536, the loop calls inflate once more for bytes zlib
            // may still hold.
            if (stream.avail_in == 0 && stream.avail_out != 0)
                return Outcome::Extracted;
            if (status == Z_BUF_ERROR && stream.avail_out != 0)
                return Outcome::Corrupt;
        }
    }

    Outcome consume(const char *data, qint64 size)
    {
        if (size == 0)
            return Outcome::Extracted;
        // Both limits are tested before the write, so no byte past them reaches the file.
        // m_written stays within the declared size, so the subtraction cannot wrap: at 96 of 100
        // bytes, a block of 5 is over the 4 left.
        if (quint64(size) > m_entry.size - m_written)
            return Outcome::InflatesPastSize;
        if (size > m_maxTotalBytes - *m_totalBytes)
            return Outcome::TooLarge;
        m_written += quint64(size);
        *m_totalBytes += size;
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(size));
        return m_file->write(data, size) == size ? Outcome::Extracted : Outcome::WriteFailed;
    }

    const Entry &m_entry;
    QFile *m_file;
    // Shared by the writers of one extraction, so the cap holds for the archive and not per file.
    qint64 *m_totalBytes;
    qint64 m_maxTotalBytes;
    quint64 m_written = 0;
    uLong m_crc;
};

// Where an entry goes below the extraction folder (its canonical path), joined as plain
// text: QDir would read a name beginning with ":" as one of the program's resources and drop
// the folder, and create it relative to the working directory. Empty when the cleaned path
// would not lie below the folder.
QString entryPath(const QString &root, const QString &name)
{
    // The slash in the prefix test matters: with the root /s/a, a path /s/ab/x would pass a test
    // for /s/a alone.
    const QString path = QDir::cleanPath(root + kSeparator + name);
    return path.startsWith(root + kSeparator) ? path : QString();
}

Outcome makeFolder(const QString &root, const QString &name)
{
    const QString path = entryPath(root, name);
    if (path.isEmpty())
        return Outcome::UnsafeName;
    return PrivatePaths::makeFolder(path) ? Outcome::Extracted : Outcome::WriteFailed;
}

// Writes the zip's current entry, so the caller must have moved the zip to the one that `entry`
// describes.
Outcome writeFile(QuaZip &zip, const Entry &entry, const QString &root, qint64 *totalBytes,
                  qint64 maxTotalBytes)
{
    const QString path = entryPath(root, entry.name);
    if (path.isEmpty())
        return Outcome::UnsafeName;
    // An archive need not list the folders its files lie in.
    if (!PrivatePaths::makeFolder(QFileInfo(path).path()))
        return Outcome::WriteFailed;
    QFile file(path);
    // A fresh file only: a second entry of the same name is refused, not merged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Outcome::WriteFailed;
    PrivatePaths::narrowToOwner(file);
    QuaZipFile source(&zip);
    int method = 0;
    int level = 0;
    // The last argument asks for raw data: the bytes come as stored in the archive, and
    // EntryWriter does the inflating and the checks.
    if (!source.open(QIODevice::ReadOnly, &method, &level, true))
        return Outcome::Corrupt;
    if (method != kMethodStored && method != kMethodDeflated)
        return Outcome::UnsupportedEntry;
    const Outcome outcome = EntryWriter(entry, &file, totalBytes, maxTotalBytes).write(source, method);
    source.close();
    if (outcome != Outcome::Extracted)
        return outcome;
    if (source.getZipError() != UNZ_OK)
        return Outcome::Corrupt;
    // QFile buffers writes, so a full disk may show only at the flush.
    return file.flush() ? Outcome::Extracted : Outcome::WriteFailed;
}

// The result lists no files, even if some were already written. The log takes at most 200
// characters of the entry name; the result keeps it whole.
StickerArchive::Result refused(Outcome outcome, const QString &entry)
{
    StickerArchive::Result result;
    result.outcome = outcome;
    result.entry = entry;
    KLOG(Logger::Warning, QStringLiteral("sticker archive refused (%1): %2")
                                  .arg(StickerArchive::outcomeName(outcome), entry.left(200)));
    return result;
}

} // namespace

StickerArchive::Result StickerArchive::extract(const QString &zipPath, const QString &folder, const Limits &limits)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return refused(Outcome::CannotOpen, QString());
    return extract(&file, folder, limits);
}

StickerArchive::Result StickerArchive::extract(QIODevice *archive, const QString &folder, const Limits &limits)
{
    QuaZip zip(archive);
    // Keeps QuaZip from closing a device that belongs to the caller.
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip))
        return refused(Outcome::CannotOpen, QString());
    QVector<Entry> entries;
    QString failedEntry;
    const Outcome listed = readDirectory(zip, limits, &entries, &failedEntry);
    if (listed != Outcome::Extracted)
        return refused(listed, failedEntry);

    // entryPath compares text, so the root must be absolute and free of links and dots. The
    // canonical path is empty when the folder does not exist.
    const QString target = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return refused(Outcome::WriteFailed, QString());
    Result result;
    qint64 totalBytes = 0;
    int index = 0;
    // Entries are matched by position alone, so this walk must follow the same order as
    // readDirectory.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (index >= entries.size())
            return refused(Outcome::Corrupt, QString());
        const Entry &entry = entries.at(index);
        const Outcome written = entry.folder ? makeFolder(target, entry.name)
                                             : writeFile(zip, entry, target, &totalBytes, limits.maxTotalBytes);
        if (written != Outcome::Extracted)
            return refused(written, entry.name);
        if (!entry.folder)
            result.files.append(entry.name);
    }
    if (zip.getZipError() != UNZ_OK || index != entries.size())
        return refused(Outcome::Corrupt, QString());
    result.outcome = Outcome::Extracted;
    return result;
}

// split keeps empty parts, which is how "/a" and "a//b" are refused. One trailing slash is removed
// first, so "a/" passes as "a", while "a//" leaves an empty part and "/" leaves nothing.
bool StickerArchive::isSafeEntryName(const QString &name)
{
    QString relative = name;
    if (relative.endsWith(kSeparator))
        relative.chop(1);
    // A leading ":" names one of the program's resources to Qt, not a file.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char(':')) || relative.contains(QLatin1Char('\\'))
        || relative.contains(QChar(0)))
        return false;
    const QStringList parts = relative.split(kSeparator);
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString StickerArchive::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Extracted:
        return QStringLiteral("extracted");
    case Outcome::CannotOpen:
        return QStringLiteral("cannot-open");
    case Outcome::TooManyEntries:
        return QStringLiteral("too-many-entries");
    case Outcome::TooLarge:
        return QStringLiteral("too-large");
    case Outcome::UnsafeName:
        return QStringLiteral("unsafe-name");
    case Outcome::UnsupportedEntry:
        return QStringLiteral("unsupported-entry");
    case Outcome::InflatesPastSize:
        return QStringLiteral("inflates-past-size");
    case Outcome::Corrupt:
        return QStringLiteral("corrupt");
    case Outcome::WriteFailed:
        return QStringLiteral("write-failed");
    }
    return QString();
}

// The package downloader caps its fetch with kMaxTotalBytes, while extract falls back to the
// Limits defaults; these checks stop the build if the two drift apart.
static_assert(StickerArchive::kMaxEntries == StickerArchiveLimits().maxEntries, "one cap");
static_assert(StickerArchive::kMaxTotalBytes == StickerArchiveLimits().maxTotalBytes, "one cap");
