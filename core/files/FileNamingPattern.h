#pragma once

#include <QDateTime>
#include <QDir>
#include <QMetaType>
#include <QString>

class FileMessage;

// Where the client keeps files and how it names them: the cache folders in the data folder,
// "Kelvani+ Downloads" in the user's download folder, time-stamped and random names, and
// the cleaning of names that come from peers. Stateless; safe on any thread.
//
// Every name part that comes from outside (a sender's file name, an extension, a file id, a
// URL's last segment) is cleaned before it becomes part of a path: no separator, no control
// or bidirectional-text control character, never "." or "..", at most kMaxNameBytes of
// UTF-8. A generated path always lies directly in its folder.
class FileNamingPattern
{
public:
    enum StoragePath {
        UserDownloads = 0,
        AvatarThumbnails = 1,
        Stickers = 2,
        MessageThumbnails = 3,
        PushToTalk = 4,
        Others = 5,
    };

    // Longest file name produced, in UTF-8 bytes, room left for " (99)" under the usual 255.
    static constexpr int kMaxNameBytes = 200;
    // An extension longer than this is no extension but part of the name.
    static constexpr int kMaxExtensionBytes = 16;

    // A storage kind as it travels in requests; values outside 0 to 5 mean Others.
    static StoragePath toStoragePath(int value);

    // The folder, created when missing; a storage path outside the table gives the working
    // directory. kind (a `MessageFileType`) picks the subfolder of UserDownloads only.
    static QDir storageFolder(StoragePath storagePath, int kind = 0);
    static void createStorageFolders();

    // The eleven characters / \ : * ? " < > | & ~, control characters and the
    // bidirectional-text controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
    // U+2069) become "_"; a name of dots alone becomes underscores; a longer name is cut,
    // keeping its extension.
    static QString sanitizeFileName(const QString &name);
    // A received name as the interface shows it: in the order it reads and on one line,
    // its bidirectional-text controls "_" as on disk, its line breaks spaces, everything
    // else as it is.
    static QString shownFileName(const QString &name);
    // Year_month_day-hour_minute_second_millisecond of the server-corrected local time,
    // without leading zeros.
    static QString timeAsString();
    static QString timeAsString(const QDateTime &localTime);
    // "." and the last dot-separated piece; empty when the name has no dot.
    static QString fileExtension(const QString &name);
    // The URL's last path segment, fully decoded, as it stands (not cleaned).
    static QString urlFileName(const QString &url);
    // 20 random characters, "_", the server time in ms, and name's (cleaned) extension.
    static QString generateRandomFileName(const QString &name);
    // The cleaned name, with " (n)" before its extension when n is above 0.
    static QString indexedFileName(const QString &name, int n);

    static QString generateDownloadedFileName(const FileMessage &fMsg, StoragePath storagePath,
                                              int n);
    static QString generateFileMessageFileName(const FileMessage &fMsg,
                                               StoragePath storagePath, int n);
    static QString generateNewFileName(const QString &url, StoragePath storagePath);
    // The fixed path a cached file would have; creates nothing but the folder.
    static QString generateFileName(const QString &url, const QString &fileId,
                                    StoragePath storagePath);
    static QString urlForStoragePath(const FileMessage &fMsg, StoragePath storagePath);

    // folder + "/" + name, name cleaned once more as a last guard; an empty name gets a
    // random one, so the result never names the folder itself or anything outside it.
    static QString pathInFolder(const QDir &folder, const QString &name);
    // Whether a path names a file inside "Kelvani+ Downloads" or the cache folders.
    static bool isInStorageFolders(const QString &path);
    // Whether a path names a file inside "Kelvani+ Downloads" in the user's download folder.
    static bool isInUserDownloads(const QString &path);

private:
    // The cleaned extension of name, or empty when it is too long to be one.
    static QString safeExtension(const QString &name);
};

Q_DECLARE_METATYPE(FileNamingPattern::StoragePath)
