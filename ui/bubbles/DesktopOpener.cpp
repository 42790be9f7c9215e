/*
 * Picks what the desktop is asked to open: the file itself or the folder holding it. The check
 * runs afresh on each call, so the choice follows the file's current permissions and type.
 */
#include "bubbles/DesktopOpener.h"

#include "platform/Logger.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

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

} // namespace

bool DesktopOpener::mayRunAsProgram(const QString &path)
{
    const QFileInfo info(path);
    // Permissions can settle it before any type lookup; a script without the execute bit, say
    // run.sh, goes on to match application/x-shellscript below.
    if (info.isExecutable())
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char *name : kProgramTypes) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

DesktopOpener::Outcome DesktopOpener::open(const QString &path)
{
    // True from openUrl means only that the desktop took the request, not that an application
    // showed the file.
    if (!mayRunAsProgram(path))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Outcome::Opened : Outcome::Failed;
    KLOG(Logger::Warning, QStringLiteral("a received file that could run as a program is shown in its folder: %1")
                              .arg(QFileInfo(path).fileName()));
    // absolutePath drops the last component, so /a/b/run.sh opens /a/b; on failure the file itself
    // is not tried.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())) ? Outcome::FolderShown
                                                                                           : Outcome::Failed;
}
