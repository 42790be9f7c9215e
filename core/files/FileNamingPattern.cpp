/*
 * Builds the local paths for received files and cached copies, and tells whether a path lies in
 * the folders meant for them. A name is taken from a message, a URL or a file ID, or made up at
 * random; pathInFolder cleans it and joins it to the folder that storageFolder picks and creates.
 * Files for UserDownloads get a readable name, while new cache files get a random one that keeps
 * only the extension. No name is reserved on disk, so a path may be taken by the time it is used.
 * The folder checks rebuild the roots storageFolder uses, so both must change together.
 */
#include "files/FileNamingPattern.h"

#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "platform/PrivatePaths.h"
#include "runtime/DataBase.h"
#include "runtime/RandomString.h"
#include "runtime/ServerTime.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// This and kCacheFolder serve both to build paths and to test them; after a rename, files stored
// under the old name would no longer count as being in the storage folders.
const QString kUserDownloadsFolder = QStringLiteral("Kelvani+ Downloads");
const QString kCacheFolder = QStringLiteral("Downloads");
// Only its extension reaches a stored name, through generateRandomFileName.
const QString kVideoThumbnailName = QStringLiteral("thumb.jpg");
const QString kThumbnailSuffix = QStringLiteral("thumbnail");
const QString kOtherFilePrefix = QStringLiteral("file_");
const QChar kReplacement = QLatin1Char('_');
const QChar kDot = QLatin1Char('.');
// The characters a received name must not carry, besides control characters.
const QString kUnsafeCharacters = QStringLiteral("/\\:*?\"<>|&~");
constexpr int kRandomNameLength = 20;
constexpr int kRandomSuffixLength = 3;
// What a file system takes as one name.
constexpr int kFileSystemNameBytes = 255;

// The value is a plain int so that one lookUp serves tables keyed by StoragePath and by
// MessageFileType.
struct Folder {
    int value;
    const char *name;
};

// The cache folders under "Downloads" in the data folder, by storage path.
const Folder kCacheFolders[] = {
    {FileNamingPattern::AvatarThumbnails, "Avatar Thumbnails"},
    {FileNamingPattern::Stickers, "Stickers"},
    {FileNamingPattern::MessageThumbnails, "Message Thumbnails"},
    {FileNamingPattern::PushToTalk, "Push To Talk"},
    {FileNamingPattern::Others, "Others"},
};

// The subfolders of "Kelvani+ Downloads", by kind of file.
const Folder kKindFolders[] = {
    {MessageFileType::Image, "Images"},
    {MessageFileType::Video, "Videos"},
    {MessageFileType::Gif, "Gifs"},
    {MessageFileType::PushToTalk, "Voices"},
    {MessageFileType::Other, "Others"},
};

// The name prefixes of received files that get a generated name, by kind of file.
const Folder kKindPrefixes[] = {
    {MessageFileType::Image, "image_"},
    {MessageFileType::Video, "video_"},
    {MessageFileType::Gif, "gif_"},
    {MessageFileType::PushToTalk, "voice_"},
};

// A value without a row gives an empty string, which callers take as no subfolder, no prefix or no
// cache folder.
template <size_t N>
QString lookUp(const Folder (&table)[N], int value)
{
    for (const Folder &entry : table) {
        if (entry.value == value)
            return QString::fromUtf8(entry.name);
    }
    return QString();
}

QString firstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList locations = QStandardPaths::standardLocations(location);
    return locations.isEmpty() ? QString() : locations.first();
}

// The Unicode Bidi_Control characters: a name carrying them can show in another order than
// it reads ("\u202Egnp.exe" shows as "exe.png").
bool isBidiControl(QChar c)
{
    // U+061C, U+200E and U+200F are direction marks, U+202A to U+202E embeddings and overrides,
    // U+2066 to U+2069 isolates.
    const ushort code = c.unicode();
    return code == 0x061c || code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e)
            || (code >= 0x2066 && code <= 0x2069);
}

QString replaceUnsafeCharacters(QString name)
{
    for (QChar &c : name) {
        // Bidi controls need their own test because their category is Other_Format, not
        // Other_Control. Each character is replaced one for one: "a/b:c.txt" becomes "a_b_c.txt".
        if (kUnsafeCharacters.contains(c) || c.category() == QChar::Other_Control || isBidiControl(c))
            c = kReplacement;
    }
    return name;
}

// The characters that end a line or a paragraph where text is laid out.
bool isLineBreak(QChar c)
{
    // The range holds line feed, vertical tab, form feed and carriage return; U+0085 is next line.
    const ushort code = c.unicode();
    return (code >= 0x000a && code <= 0x000d) || code == 0x0085 || code == QChar::LineSeparator
            || code == QChar::ParagraphSeparator;
}

// For display only: slashes and other characters unfit for a file name stay, so the result must
// not be used to build a path.
QString oneLineInReadingOrder(QString name)
{
    for (QChar &c : name) {
        if (isBidiControl(c))
            c = kReplacement;
        else if (isLineBreak(c))
            c = QLatin1Char(' ');
    }
    return name;
}

int utf8Size(const QString &text)
{
    // Name limits count bytes, not QChars: "é" is one QChar but two bytes.
    return text.toUtf8().size();
}

// Drops characters from the end of the stem (never half a surrogate pair) until the name
// fits; the extension stays when it is a short one.
QString capLength(const QString &name, int maxBytes)
{
    if (utf8Size(name) <= maxBytes)
        return name;
    QString extension = FileNamingPattern::fileExtension(name);
    // An overlong extension is treated as part of the stem, so it is cut from the end like the
    // rest. With a short one, 300 letters "a" plus ".txt" and a limit of 255 keep 251 letters and
    // ".txt".
    if (utf8Size(extension) > FileNamingPattern::kMaxExtensionBytes)
        extension.clear();
    QString stem = name.left(name.size() - extension.size());
    while (!stem.isEmpty() && utf8Size(stem) + utf8Size(extension) > maxBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && QChar(stem.back()).isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

QString cleanName(const QString &name, int maxBytes)
{
    QString cleaned = replaceUnsafeCharacters(name);
    // "." and ".." name folders, not files.
    if (!cleaned.isEmpty() && cleaned.count(kDot) == cleaned.size())
        cleaned.fill(kReplacement);
    // The cap comes last because replacing changes the byte count: U+202E takes three bytes, its
    // "_" one. An empty name stays empty, and callers must deal with that.
    return capLength(cleaned, maxBytes);
}

// Whether the cleaned path names something inside the folder root.
bool isBelow(const QString &path, const QString &root)
{
    // cleanPath resolves ".." first, so "/d/Downloads/../x" is compared as "/d/x". The added slash
    // keeps "/d/Downloads2" from matching "/d/Downloads", and the root itself does not count as
    // below.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(QDir::cleanPath(root) + QLatin1Char('/'));
}

QString randomPart()
{
    // The random characters tell apart names made within the same millisecond.
    return FileNamingPattern::timeAsString() + kReplacement + randomString(kRandomSuffixLength);
}

} // namespace

FileNamingPattern::StoragePath FileNamingPattern::toStoragePath(int value)
{
    // The range test relies on UserDownloads being the first and Others the last enumerator; a new
    // storage path belongs between them.
    return value >= UserDownloads && value <= Others ? StoragePath(value) : Others;
}

QDir FileNamingPattern::storageFolder(StoragePath storagePath, int kind)
{
    QString path;
    if (storagePath == UserDownloads) {
        path = firstLocation(QStandardPaths::DownloadLocation) + QLatin1Char('/') + kUserDownloadsFolder;
        // An unlisted kind goes straight into the downloads root. The kind has no effect on cache
        // folders.
        const QString kindFolder = lookUp(kKindFolders, kind);
        if (!kindFolder.isEmpty())
            path += QLatin1Char('/') + kindFolder;
    } else {
        const QString cacheFolder = lookUp(kCacheFolders, storagePath);
        // A storage path without a row in kCacheFolders falls back to the current directory and
        // creates nothing, so a new enumerator needs a row there.
        if (cacheFolder.isEmpty())
            return QDir(QDir::currentPath());
        path = DataBase::dataFolder() + QLatin1Char('/') + kCacheFolder + QLatin1Char('/') + cacheFolder;
    }
    // A folder that cannot be made is not reported here: the write or move into it fails.
    // The caches are the user's private data, like the rest of the data folder (which this
    // may be the first to create); received files go where the user keeps downloads.
    if (storagePath == UserDownloads)
        QDir().mkpath(path);
    else
        PrivatePaths::makeFolder(path);
    return QDir(path);
}

void FileNamingPattern::createStorageFolders()
{
    // The returned QDir is ignored; the calls are made for the folders they create. storageFolder
    // also creates its folder on each later call, so no other method depends on this one having
    // run.
    for (StoragePath path : {AvatarThumbnails, MessageThumbnails, Stickers, PushToTalk, Others})
        storageFolder(path);
    for (int kind : {MessageFileType::Image, MessageFileType::Gif, MessageFileType::Video,
                     MessageFileType::Other, MessageFileType::PushToTalk})
        storageFolder(UserDownloads, kind);
}

QString FileNamingPattern::sanitizeFileName(const QString &name)
{
    return cleanName(name, kMaxNameBytes);
}

QString FileNamingPattern::shownFileName(const QString &name)
{
    return oneLineInReadingOrder(name);
}

QString FileNamingPattern::timeAsString()
{
    return timeAsString(ServerTime::currentDateTime());
}

QString FileNamingPattern::timeAsString(const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    // Numbers are not padded: 09:07:02.045 ends the string as "9_7_2_45", so these names do not
    // sort by time.
    return QStringLiteral("%1_%2_%3-%4_%5_%6_%7")
            .arg(date.year())
            .arg(date.month())
            .arg(date.day())
            .arg(time.hour())
            .arg(time.minute())
            .arg(time.second())
            .arg(time.msec());
}

QString FileNamingPattern::fileExtension(const QString &name)
{
    // The dot is part of the result: "a.tar.gz" gives ".gz", "a." gives "." and ".profile" gives
    // the whole name.
    const int dot = name.lastIndexOf(kDot);
    return dot < 0 ? QString() : name.mid(dot);
}

QString FileNamingPattern::urlFileName(const QString &url)
{
    // The query is left out and percent codes are decoded: a path ending in "my%20file.png?x=1"
    // gives "my file.png", one ending in "/" gives an empty string. Decoding can bring in unsafe
    // characters, so the result still has to be cleaned.
    return QUrl(url, QUrl::TolerantMode).fileName(QUrl::FullyDecoded);
}

QString FileNamingPattern::generateRandomFileName(const QString &name)
{
    // Of the given name only the extension survives; an empty name simply yields none.
    return randomString(kRandomNameLength) + kReplacement
            + QString::number(ServerTime::currentMSecsSinceEpoch()) + safeExtension(name);
}

// FileManager::resolveToBeDownloadedFileName calls this through generateFileMessageFileName with n
// from 0 upwards until the name is free. The number is added after cleaning, so the result can
// exceed kMaxNameBytes; pathInFolder applies the final limit.
QString FileNamingPattern::indexedFileName(const QString &name, int n)
{
    const QString cleaned = sanitizeFileName(name);
    if (n <= 0)
        return cleaned;
    // Only the trailing extension moves behind the number: "my.docs.doc" is "my.docs (1).doc".
    const QString extension = fileExtension(cleaned);
    const QString stem = cleaned.left(cleaned.size() - extension.size());
    return stem + QStringLiteral(" (%1)").arg(n) + extension;
}

QString FileNamingPattern::generateDownloadedFileName(const FileMessage &fMsg,
                                                      StoragePath storagePath, int n)
{
    const int kind = fMsg.getFileType();
    QString name;
    if (kind == MessageFileType::Other) {
        // n matters only for a file that has a name; the generated names differ by time and random
        // characters instead.
        name = fMsg.getFileName().isEmpty() ? kOtherFilePrefix + randomPart()
                                            : indexedFileName(fMsg.getFileName(), n);
    } else {
        const QString prefix = lookUp(kKindPrefixes, kind);
        if (!prefix.isEmpty())
            name = prefix + randomPart();
        // For a kind without a prefix, name is still empty here. If there is no usable extension
        // either, pathInFolder makes up a random name.
        name += safeExtension(fMsg.getFileName());
    }
    return pathInFolder(storageFolder(storagePath, kind), name);
}

QString FileNamingPattern::generateFileMessageFileName(const FileMessage &fMsg,
                                                       StoragePath storagePath, int n)
{
    if (storagePath == UserDownloads)
        return generateDownloadedFileName(fMsg, UserDownloads, n);
    QString extensionSource = fMsg.getFileName();
    // An ID with an extension takes precedence, whatever the storage path. Otherwise a video's
    // thumbnail gets ".jpg", as the message's file name would lend the picture an extension such
    // as ".mp4".
    if (fMsg.fileIdHasExtension())
        extensionSource = urlFileName(fMsg.getThumbnailUrl());
    else if (storagePath == MessageThumbnails && fMsg.getFileType() == MessageFileType::Video)
        extensionSource = kVideoThumbnailName;
    return pathInFolder(storageFolder(storagePath, fMsg.getFileType()),
                        generateRandomFileName(extensionSource));
}

QString FileNamingPattern::generateNewFileName(const QString &url, StoragePath storagePath)
{
    if (storagePath == UserDownloads)
        return pathInFolder(storageFolder(UserDownloads), urlFileName(url));
    return pathInFolder(storageFolder(storagePath), generateRandomFileName(urlFileName(url)));
}

// Unlike the random names, this one is repeatable: the same ID and URL lead back to a copy stored
// earlier. The suffix keeps a thumbnail apart from its full file: ID "abc" becomes "abcthumbnail".
QString FileNamingPattern::generateFileName(const QString &url, const QString &fileId,
                                            StoragePath storagePath)
{
    QString name = fileId;
    if (name.isEmpty())
        name = urlFileName(url);
    else if (url.endsWith(kThumbnailSuffix))
        name += kThumbnailSuffix;
    // Cleaned before the search so that it is compared in the form pathInFolder gives names on
    // disk.
    name = sanitizeFileName(name);
    const QDir folder = storageFolder(storagePath);
    if (!name.isEmpty() && fileExtension(name).isEmpty()) {
        // The cached copy keeps the extension it was stored with; the first match wins.
        const QString prefix = name + kDot;
        const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString &entry : entries) {
            // The dot in the prefix lets "abc" match "abc.jpg" but not "abcthumbnail.jpg".
            if (entry.startsWith(prefix)) {
                name += fileExtension(entry);
                break;
            }
        }
    }
    return pathInFolder(folder, name);
}

QString FileNamingPattern::urlForStoragePath(const FileMessage &fMsg, StoragePath storagePath)
{
    return storagePath == MessageThumbnails ? fMsg.getThumbnailUrl() : fMsg.getFileUrl();
}

QString FileNamingPattern::pathInFolder(const QDir &folder, const QString &name)
{
    QString cleaned = cleanName(name, kFileSystemNameBytes);
    // An empty name would make the path point at the folder itself.
    if (cleaned.isEmpty())
        cleaned = generateRandomFileName(QString());
    return folder.absolutePath() + QLatin1Char('/') + cleaned;
}

bool FileNamingPattern::isInStorageFolders(const QString &path)
{
    // FileManager asks this before it moves a download into place or deletes an unusable copy, so
    // widening it widens what those may touch.
    return isInUserDownloads(path) || isBelow(path, DataBase::dataFolder() + QLatin1Char('/') + kCacheFolder);
}

bool FileNamingPattern::isInUserDownloads(const QString &path)
{
    return isBelow(path, firstLocation(QStandardPaths::DownloadLocation) + QLatin1Char('/') + kUserDownloadsFolder);
}

QString FileNamingPattern::safeExtension(const QString &name)
{
    const QString extension = fileExtension(name);
    // An overlong extension is dropped rather than cut, since part of one could pass for a
    // different type.
    if (extension.isEmpty() || utf8Size(extension) > kMaxExtensionBytes)
        return QString();
    return kDot + replaceUnsafeCharacters(extension.mid(1));
}
