#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// The caps of one archive: entries in its directory, and bytes declared and inflated.
struct StickerArchiveLimits {
    // A real package holds a description and some hundred images of a few hundred KB.
    int maxEntries = 1000;
    qint64 maxTotalBytes = qint64(64) * 1024 * 1024;
};

// Reads a sticker package archive (zip) into a folder of its own with the project's own
// loop: only plain files and folders under relative names without "..", a bounded number of
// entries and of bytes (checked in the central directory before anything is written, and
// again against what really inflates), files written without exec bits. Stateless; any
// thread (the package installer runs it on the thread pool).
class StickerArchive
{
public:
    using Limits = StickerArchiveLimits;
    static constexpr int kMaxEntries = 1000;
    static constexpr qint64 kMaxTotalBytes = 64 * 1024 * 1024;

    enum class Outcome {
        Extracted,
        CannotOpen,        // not a zip archive, or no archive at all
        TooManyEntries,
        TooLarge,          // declared or inflated bytes over the cap
        UnsafeName,        // absolute, "..", ".", empty part, backslash, NUL, leading ":"
        UnsupportedEntry,  // a link, a device, an encrypted entry, an unknown method
        InflatesPastSize,  // more bytes than the entry declares
        Corrupt,           // truncated, bad checksum, broken stream
        WriteFailed,
    };

    struct Result {
        Outcome outcome = Outcome::CannotOpen;
        // The files written, as their names in the archive, in archive order.
        QStringList files;
        // The entry the refusal concerns (empty when none).
        QString entry;

        bool ok() const { return outcome == Outcome::Extracted; }
    };

    // Extracts into `folder`, which must exist. After a refusal the folder may hold part of
    // the archive: the caller discards it (it is a staging folder, never the install).
    static Result extract(QIODevice *archive, const QString &folder, const Limits &limits = Limits());
    static Result extract(const QString &zipPath, const QString &folder, const Limits &limits = Limits());

    // A relative name of non-empty parts, none "." or "..", without backslash or NUL and not
    // beginning with ":"; a folder's trailing "/" not counted.
    static bool isSafeEntryName(const QString &name);
    // "too-many-entries" for TooManyEntries, for warnings and test rows.
    static QString outcomeName(Outcome outcome);
};
