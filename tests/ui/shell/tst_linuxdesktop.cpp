/*
 * Checks how a desktop entry for a program path is built as text, installed for the user, and left
 * alone or given up when a step cannot succeed. A test gets a temporary folder as HOME with a
 * .local folder in it, calls LinuxDesktop, and then looks at the files that are or are not there.
 * The real desktop tools run where the result itself matters; elsewhere fakeTools puts scripts in
 * front of them on PATH, so a test can choose success, failure or hanging. HOME and PATH belong to
 * the whole process, so they are saved once before the tests and put back by cleanup.
 */
#include "app/ApplicationIdentity.h"
#include "kit/InterfaceResources.h"
#include "shell/LinuxDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kEntry = QStringLiteral("kelvani+.desktop");
// Relative to the home folder: it is appended to home(), which ends in a slash. Its file name has
// to stay the same as kEntry.
const QString kInstalled = QStringLiteral(".local/share/applications/kelvani+.desktop");
const QString kIcon = QStringLiteral(".local/share/icons/kelvaniplus.png");
// The fake database tool creates this file in HOME, so its absence shows that the tool was never
// reached.
const QString kDatabaseMark = QStringLiteral("database-updated");

// A missing or unreadable file gives an empty array, so a comparison with real content fails in
// the calling test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    // Closing flushes the buffered bytes, so a script is complete on disk before anything can run
    // it.
    file.close();
    return !executable || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// AppDataLocation contains the organisation and application names, so the identity has to be
// applied before this is called.
QString writtenEntry()
{
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).first() + QStringLiteral("/kdata/")
        + kEntry;
}

// Runs a desktop tool; its exit code, -1 when it could not run.
int runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // Also returns false when the program could not be started, which is how a missing tool
    // becomes -1. The output argument is then left untouched.
    if (!tool.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(tool.readAll());
    // A crashed tool has no meaningful exit code and is reported as -1 too.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

} // namespace

class tst_LinuxDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ordinaryPathGivesTheElevenLines();
    void entryValidAndInstalled_data();
    void entryValidAndInstalled();
    void controlCharacterRegistersNothing();
    void iconCopiedOnlyWhenMissing();
    void homeWithoutLocalGetsNothing();
    void failingToolLeavesTheEntry();
    void hangingToolGivenUp();
    void rootHomeFallsBackToPasswordDatabase();

private:
    QString home() const { return m_home->path() + QLatin1Char('/'); }
    // Fake desktop tools placed first on PATH; the database tool leaves a mark in the home.
    void fakeTools(const QByteArray &installScript);

    // Resetting these pointers deletes the folders on disk with their content.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_tools;
    QByteArray m_savedHome;
    QByteArray m_savedPath;
};

// A failure here makes Qt Test skip the test functions, so a missing validator is reported once
// with its remedy.
void tst_LinuxDesktop::initTestCase()
{
    ApplicationIdentity::apply();
    InterfaceResources::ensureLoaded();
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty(),
             "desktop-file-utils is missing: run tools/setup/setup.sh");
    m_savedHome = qgetenv("HOME");
    m_savedPath = qgetenv("PATH");
}

void tst_LinuxDesktop::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // Registration leaves a home without .local alone, so the other tests need the folder to
    // exist.
    QVERIFY(QDir().mkpath(home() + QStringLiteral(".local")));
    qputenv("HOME", QFile::encodeName(m_home->path()));
}

// Runs after a failed test as well, so a changed HOME or PATH does not reach the next one.
void tst_LinuxDesktop::cleanup()
{
    qputenv("HOME", m_savedHome);
    qputenv("PATH", m_savedPath);
    QFile::remove(writtenEntry());
    m_tools.reset();
    m_home.reset();
}

// The argument is the shell body of the fake install tool, for example "exit 1\n". A QVERIFY
// failing in here leaves only this helper; the calling test is marked as failed but runs on.
void tst_LinuxDesktop::fakeTools(const QByteArray &installScript)
{
    m_tools = std::make_unique<QTemporaryDir>();
    const QString folder = m_tools->path() + QLatin1Char('/');
    QVERIFY(writeFile(folder + QStringLiteral("desktop-file-install"), "#!/bin/sh\n" + installScript, true));
    QVERIFY(writeFile(folder + QStringLiteral("update-desktop-database"),
                      "#!/bin/sh\ntouch \"$HOME/" + kDatabaseMark.toUtf8() + "\"\n", true));
    // The saved PATH stays behind the fake folder, because the scripts themselves need touch and
    // sleep.
    qputenv("PATH", QFile::encodeName(m_tools->path()) + ':' + m_savedPath);
}

// An ordinary install path gives exactly the entry's eleven lines.
void tst_LinuxDesktop::ordinaryPathGivesTheElevenLines()
{
    QCOMPARE(LinuxDesktop::entryText(QStringLiteral("/opt/app/kel")),
             QStringLiteral("[Desktop Entry]\n"
                            "Version=1.0\n"
                            "Name=Kelvani+\n"
                            "Comment=Official desktop application for the Kelvani+ messaging service\n"
                            "TryExec=/opt/app/kel\n"
                            "Exec=/opt/app/kel -- %u\n"
                            "Icon=kelvaniplus\n"
                            "Terminal=false\n"
                            "StartupWMClass=Kelvani+\n"
                            "Type=Application\n"
                            "Categories=Network;InstantMessaging;Qt;\n"));
}

void tst_LinuxDesktop::entryValidAndInstalled_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("execLine");
    QTest::newRow("ordinary path") << "/opt/app/kel" << "Exec=/opt/app/kel -- %u";
    // Inside the quotes the double quote and the dollar each get a backslash, which is doubled
    // again as part of a string value; the percent sign is doubled so that it does not start a
    // field code.
    QTest::newRow("space, quote, dollar and percent")
        << "/opt/My App/k\"e$l%x" << "Exec=\"/opt/My App/k\\\\\"e\\\\$l%%x\" -- %u";
    // One backslash becomes two by quoting and four by the string escape.
    QTest::newRow("backslash") << "/opt/a\\b" << "Exec=\"/opt/a\\\\\\\\b\" -- %u";
}

// The written entry passes the desktop's own check and is installed into the user's
// applications folder, the copy in the data folder removed and the database refreshed.
void tst_LinuxDesktop::entryValidAndInstalled()
{
    QFETCH(QString, program);
    QFETCH(QString, execLine);
    const QString text = LinuxDesktop::entryText(program);
    // Splitting first makes this a match of the whole line, not of a part of it.
    QVERIFY(text.split(QLatin1Char('\n')).contains(execLine));
    const QString standalone = m_home->filePath(kEntry);
    QVERIFY(writeFile(standalone, text.toUtf8()));
    QString complaints;
    QCOMPARE(runTool(QStringLiteral("desktop-file-validate"), {standalone}, &complaints), 0);
    // The validator can print warnings and still exit with 0, so any output counts as a failure.
    QVERIFY2(complaints.trimmed().isEmpty(), qPrintable(complaints));
    QVERIFY(QFile::remove(standalone));

    // No fake tools here: the install tool found on PATH does the work.
    LinuxDesktop().registerDesktopFile(program);
    const QByteArray installed = readAll(home() + kInstalled);
    QVERIFY2(installed.contains(execLine.toUtf8()), installed.constData());
    QVERIFY(!QFile::exists(writtenEntry()));
    QVERIFY(QFile::exists(home() + kIcon));
}

// No entry can carry a control character: nothing is written.
void tst_LinuxDesktop::controlCharacterRegistersNothing()
{
    // The newline would otherwise start a second Exec line in the entry.
    QVERIFY(LinuxDesktop::entryText(QStringLiteral("/opt/a\nExec=/bin/evil")).isEmpty());
    LinuxDesktop().registerDesktopFile(QStringLiteral("/opt/a\tb"));
    QVERIFY(!QFile::exists(home() + kInstalled));
    QVERIFY(!QFile::exists(writtenEntry()));
}

// A missing icon is put in place; one the user replaced is kept.
void tst_LinuxDesktop::iconCopiedOnlyWhenMissing()
{
    // This install tool succeeds without copying anything, since only the icon matters here.
    fakeTools("exit 0\n");
    LinuxDesktop().registerDesktopFile(QStringLiteral("/opt/app/kel"));
    QFile logo(QStringLiteral(":/Images/Kelvani+logo.png"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    QCOMPARE(readAll(home() + kIcon), logo.readAll());
    QVERIFY(writeFile(home() + kIcon, "mine"));
    LinuxDesktop().registerDesktopFile(QStringLiteral("/opt/app/kel"));
    QCOMPARE(readAll(home() + kIcon), QByteArray("mine"));
}

void tst_LinuxDesktop::homeWithoutLocalGetsNothing()
{
    QVERIFY(QDir(home() + QStringLiteral(".local")).removeRecursively());
    fakeTools("exit 0\n");
    LinuxDesktop().registerDesktopFile(QStringLiteral("/opt/app/kel"));
    QVERIFY(!QFile::exists(home() + QStringLiteral(".local")));
    QVERIFY(!QFile::exists(writtenEntry()));
    QVERIFY(!QFile::exists(home() + kDatabaseMark));
}

// A failing install leaves the written entry for the next start and refreshes nothing.
void tst_LinuxDesktop::failingToolLeavesTheEntry()
{
    fakeTools("exit 1\n");
    LinuxDesktop().registerDesktopFile(QStringLiteral("/opt/app/kel"));
    QCOMPARE(QString::fromUtf8(readAll(writtenEntry())), LinuxDesktop::entryText(QStringLiteral("/opt/app/kel")));
    QVERIFY(!QFile::exists(home() + kDatabaseMark));
}

// A tool that never ends is given up after the bound and counts as failed.
void tst_LinuxDesktop::hangingToolGivenUp()
{
    // With exec the shell turns into sleep, so the process that is started is the one that hangs.
    fakeTools("exec sleep 60\n");
    LinuxDesktop desktop;
    desktop.setToolTimeout(300);
    QElapsedTimer clock;
    clock.start();
    desktop.registerDesktopFile(QStringLiteral("/opt/app/kel"));
    // The bound is 300 ms and the sleep 60 s; 5 s leaves room for a slow machine and still tells
    // the two apart.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(QFile::exists(writtenEntry()));
    QVERIFY(!QFile::exists(home() + kDatabaseMark));
}

void tst_LinuxDesktop::rootHomeFallsBackToPasswordDatabase()
{
    qputenv("HOME", "/");
    const passwd *entry = getpwuid(getuid());
    QVERIFY(entry && entry->pw_dir);
    // getpwuid returns static storage, so the folder name is copied out at once. homeDir ends in a
    // slash: /home/u is expected as /home/u/.
    QString expected = QFile::decodeName(entry->pw_dir);
    if (!expected.endsWith(QLatin1Char('/')))
        expected += QLatin1Char('/');
    QCOMPARE(LinuxDesktop::homeDir(), expected);
}

// Needs no display, since this main creates only a core application.
QTEST_GUILESS_MAIN(tst_LinuxDesktop)
#include "tst_linuxdesktop.moc"
