/*
 * Writes a desktop entry for the given program and hands it to the desktop-file tools.
 * registerDesktopFile finds the home folder, builds the text, writes it to a waiting place under
 * the application's data location, copies the icon when there is none, then runs the install tool
 * and, after its success, the database tool. The program's path passes two layers of escaping on
 * its way into the Exec line: argument quoting first, key-file escaping second.
 */
#include "shell/LinuxDesktop.h"

#include "platform/PrivatePaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

const QString LinuxDesktop::kEntryName = QStringLiteral("kelvani+.desktop");
const QString LinuxDesktop::kIconName = QStringLiteral("kelvaniplus.png");

namespace {

const QString kLocalFolder = QStringLiteral(".local/");
const QString kApplicationsFolder = QStringLiteral(".local/share/applications");
const QString kIconsFolder = QStringLiteral(".local/share/icons/");
const QString kEntryFolder = QStringLiteral("/kdata/");
const QString kIconResource = QStringLiteral(":/Images/Kelvani+logo.png");
const QString kInstallTool = QStringLiteral("desktop-file-install");
const QString kDatabaseTool = QStringLiteral("update-desktop-database");
const QString kTargetOption = QStringLiteral("--dir");
const QString kDeleteOriginalOption = QStringLiteral("--delete-original");
// The program takes a link after "--"; "%u" is the entry's field code for one URL.
const QString kExecArguments = QStringLiteral(" -- %u");
// Characters that make an Exec argument need quotes, and those escaped inside the quotes.
const QString kReservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");

// Covers the codes below 0x20 and 0x7f. A line break in the path would otherwise start a new line
// of the entry, so entryText gives up on such a path.
bool holdsControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The key file's own escapes for a string value; the path has no line breaks or tabs by then.
QString keyFileValue(const QString &text)
{
    QString value = text;
    // Backslashes are doubled before the leading space becomes "\s"; the other way round, the
    // backslash of that escape would be doubled too.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Readers skip blanks after "=", so only a space at the very start would be lost; spaces
    // further in stay as they are.
    if (value.startsWith(QLatin1Char(' ')))
        value.replace(0, 1, QStringLiteral("\\s"));
    return value;
}

// The program as the Exec line's first argument: quoted when it holds a reserved character,
// "%" doubled as field codes require.
QString execArgument(const QString &path)
{
    bool needsQuotes = false;
    for (const QChar c : path)
        needsQuotes = needsQuotes || kReservedInExec.contains(c);
    QString argument;
    if (needsQuotes) {
        argument += QLatin1Char('"');
        for (const QChar c : path) {
            if (kEscapedInQuotes.contains(c))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = path;
    }
    // Runs on both branches, since "%" alone does not ask for quotes: /opt/50%/app becomes
    // /opt/50%%/app, unquoted.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return argument;
}

} // namespace

QString LinuxDesktop::homeDir()
{
    QString home = QDir::homePath();
    // Qt answers with the root folder when HOME is not set, so the root counts as unknown and the
    // password database is asked.
    if (home == QDir::rootPath()) {
        home.clear();
        if (const passwd *entry = getpwuid(getuid())) {
            if (entry->pw_dir)
                home = QFile::decodeName(entry->pw_dir);
        }
    }
    if (home.isEmpty())
        return QString();
    // Callers append relative folders such as ".local/" directly and count on the slash.
    return home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
}

QString LinuxDesktop::entryText(const QString &executablePath)
{
    if (executablePath.isEmpty() || holdsControlCharacter(executablePath))
        return QString();
    // A path /a$b shows both layers: execArgument gives "/a\$b" with its quotes, and keyFileValue
    // doubles the backslash to "/a\\$b". A reader undoes them in the opposite order. TryExec is no
    // command line, so it gets the key-file layer alone.
    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Version=1.0"),
        QStringLiteral("Name=Kelvani+"),
        QStringLiteral("Comment=Official desktop application for the Kelvani+ messaging service"),
        QStringLiteral("TryExec=") + keyFileValue(executablePath),
        QStringLiteral("Exec=") + keyFileValue(execArgument(executablePath)) + kExecArguments,
        QStringLiteral("Icon=kelvaniplus"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("StartupWMClass=Kelvani+"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Categories=Network;InstantMessaging;Qt;"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void LinuxDesktop::registerDesktopFile(const QString &executablePath)
{
    const QString home = homeDir();
    // The mkpath calls below would create .local themselves; a home without it is left untouched.
    if (home.isEmpty() || !QDir(home + kLocalFolder).exists())
        return;
    const QString text = entryText(executablePath);
    if (text.isEmpty())
        return;
    const QString applications = home + kApplicationsFolder;
    const QString icons = home + kIconsFolder;
    QDir().mkpath(applications);
    QDir().mkpath(icons);
    const QStringList dataLocations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (dataLocations.isEmpty())
        return;
    // The entry waits in the data folder, private like the rest of it, until the desktop's
    // tool moves it where the desktop reads it.
    const QString dataDir = dataLocations.first() + kEntryFolder;
    PrivatePaths::makeFolder(dataDir);
    const QString entryPath = dataDir + kEntryName;
    QFile entry(entryPath);
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // A picture the user put in its place is theirs.
    const QString icon = icons + kIconName;
    // A file copied out of the compiled-in resources starts read-only; this makes it 0644. The
    // permissions change only after a copy made here.
    if (!QFile::exists(icon) && QFile::copy(kIconResource, icon))
        QFile::setPermissions(icon, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
    QTextStream stream(&entry);
    // Without a codec the stream writes in the locale's encoding, while desktop entries are UTF-8.
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    entry.close();

    // On success the tool also removes the waiting entry. After a failure there is nothing new to
    // index, so the database tool is not run.
    if (!psRunCommand(kInstallTool, {kTargetOption, applications, kDeleteOriginalOption, entryPath}))
        return;
    psRunCommand(kDatabaseTool, {applications});
}

bool LinuxDesktop::psRunCommand(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    // Merged, the error output follows the standard output to the null device.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(m_toolTimeoutMs))
        return false;
    if (!process.waitForFinished(m_toolTimeoutMs)) {
        process.kill();
        // Collects the killed child before the process object is destroyed.
        process.waitForFinished();
        return false;
    }
    // A crashed program has no meaningful exit code, so the way it ended is tested first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
