#include "media/DesktopOpener.h"

#include "platform/Logger.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <iterator>

namespace {

// Types the desktop would run rather than show; subclasses count too.
const char *const kProgramTypes[] = {
    "application/x-executable",   "application/x-sharedlib",    "application/x-shellscript",
    "application/x-desktop",      "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi",          "application/vnd.appimage",   "application/x-java-archive",
    "application/x-perl",         "text/x-python",              "text/x-python3",
    "application/x-ruby",         "application/x-csh",          "application/x-m4",
    "text/x-tcl",                 "application/x-php",          "application/x-powershell",
};

// Lists of other files that a media player opens and then follows: by type they pass for
// sound or video, though most derive from text or XML, which is refused on its own too.
const char *const kPlaylistTypes[] = {
    "audio/x-mpegurl",       "audio/mpegurl",   "application/vnd.apple.mpegurl", "audio/x-scpls",
    "audio/x-ms-asx",        "video/x-ms-wvx",  "audio/x-ms-wax",                "application/xspf+xml",
    "application/vnd.ms-wpl", "video/vnd.mpegurl", "audio/x-pn-realaudio",
};
// What a document is when it is read as characters.
const char *const kDocumentTypes[] = {"text/plain", "application/xml"};

bool inheritsAny(const QMimeType &type, const char *const *names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (type.inherits(QLatin1String(names[i])))
            return true;
    }
    return false;
}

bool isMediaType(const QMimeType &type)
{
    if (!type.isValid() || inheritsAny(type, kPlaylistTypes, std::size(kPlaylistTypes))
        || inheritsAny(type, kDocumentTypes, std::size(kDocumentTypes)))
        return false;
    const QString name = type.name();
    return name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("audio/"))
            || name == QLatin1String("image/gif");
}

} // namespace

bool DesktopOpener::mayRunAsProgram(const QString &path)
{
    const QFileInfo info(path);
    if (info.isExecutable())
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return inheritsAny(type, kProgramTypes, std::size(kProgramTypes));
}

DesktopOpener::Outcome DesktopOpener::open(const QString &path)
{
    if (!mayRunAsProgram(path))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Outcome::Opened : Outcome::Failed;
    KLOG(Logger::Warning, QStringLiteral("a received file that could run as a program is shown in its folder: %1")
                              .arg(QFileInfo(path).fileName()));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())) ? Outcome::FolderShown
                                                                                           : Outcome::Failed;
}

bool DesktopOpener::isMediaOnly(const QString &path)
{
    const QMimeDatabase types;
    // The desktop picks the player by the name, the player reads the content: both must be
    // media.
    return isMediaType(types.mimeTypeForFile(path, QMimeDatabase::MatchContent))
            && isMediaType(types.mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension))
            && !mayRunAsProgram(path);
}

DesktopOpener::Outcome DesktopOpener::openMedia(const QString &path)
{
    if (!isMediaOnly(path)) {
        KLOG(Logger::Warning, QStringLiteral("a received file is not handed to the desktop's player, its name or "
                                             "content is no sound or video: %1")
                                  .arg(QFileInfo(path).fileName()));
        return Outcome::Refused;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Outcome::Opened : Outcome::Failed;
}
