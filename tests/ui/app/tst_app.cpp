#include "app/ApplicationIdentity.h"
#include "app/DesktopStartup.h"
#include "app/StartupMetaTypes.h"
#include "platform/SingleInstanceGuard.h"
#include "shell/KelvaniDesktop.h"
#include "shell/LinuxDesktop.h"
#include "runtime/Globals.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "support/XvfbRun.h"
#include "support/WebApiServerRig.h"
#include "runtime/SettingsStore.h"
#include "updater/AppController.h"
#include "updater/UpdateMarker.h"
#include "testserver/TestHttpServer.h"
#include "webapi/RestartHook.h"

#include <QDirIterator>
#include <QJsonValue>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <QXmppClient.h>

#include <csignal>

namespace {

const QString kDesktopProgram = QStringLiteral("ui/kelvani-desktop");
const QString kTestProgram = QStringLiteral("tools/testprograms/kelvani-testprogram");
const QString kSourceMark = QStringLiteral("$SOURCE");
const QString kTargetMark = QStringLiteral("$TARGET");
const QByteArray kOldProgram = QByteArrayLiteral("#!/bin/sh\necho old\n");

struct StartedProgram {
    QString program;
    QStringList arguments;
};

// An argument vector that outlives the call that reads it.
class ArgumentVector
{
public:
    explicit ArgumentVector(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            m_storage.append(QFile::encodeName(argument));
        for (QByteArray &argument : m_storage)
            m_pointers.push_back(argument.data());
        m_pointers.push_back(nullptr);
        m_count = int(m_storage.size());
    }
    int &count() { return m_count; }
    char **values() { return m_pointers.data(); }

private:
    QList<QByteArray> m_storage;
    std::vector<char *> m_pointers;
    int m_count = 0;
};

// What the updater's marker beside the new program says.
enum class Marker { None, NamesTarget, NamesAnotherPath, ProgramChangedAfterwards };

// The process running `program` that `parent` started; 0 when there is none.
qint64 childOf(qint64 parent, const QString &program)
{
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        QFile stat(folder + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the rest follows its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent
            && QFileInfo(folder + QStringLiteral("/exe")).canonicalFilePath() == QFileInfo(program).canonicalFilePath())
            return QFileInfo(folder).fileName().toLongLong();
    }
    return 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Marker)

class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void updateRelay_data();
    void updateRelay();
    void relayStartsTheNewProgram();
    void exitCodeStartsFollowUp_data();
    void exitCodeStartsFollowUp();
    void exitFromAnotherThread_data();
    void exitFromAnotherThread();
    void startupMetaTypes();
    void signedInStartLoadsTheCore_data();
    void signedInStartLoadsTheCore();
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void programRunsAsPrimary();
    void noDisplayIsSaidInALine_data();
    void noDisplayIsSaidInALine();
    void startOverAnAbandonedLockRuns();
    void firstWindowLoadsNoMediaLibrary();
    void firstWindowLoadsNoOpenGlDriver_data();
    void firstWindowLoadsNoOpenGlDriver();

private:
    QList<StartedProgram> m_started;
};

void tst_App::initTestCase()
{
    ApplicationIdentity::apply();
}

void tst_App::init()
{
    m_started.clear();
    AppController::setProcessStarter([this](const QString &program, const QStringList &arguments) {
        m_started.append({program, arguments});
        return true;
    });
}

void tst_App::cleanup()
{
    AppController::setProcessStarter({});
}

void tst_App::updateRelay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("source");
    QTest::addColumn<Marker>("marker");
    QTest::addColumn<bool>("relays");
    const QString update = QStringLiteral("UpdateMode");
    const QStringList relay{kSourceMark, update, kTargetMark};
    QTest::newRow("update mode and a path") << relay << "program" << Marker::NamesTarget << true;
    QTest::newRow("update mode alone") << QStringList {kSourceMark, update} << "program" << Marker::NamesTarget
                                       << false;
    QTest::newRow("a third argument") << QStringList {kSourceMark, update, kTargetMark, "x"} << "program"
                                      << Marker::NamesTarget << false;
    QTest::newRow("another word") << QStringList {kSourceMark, "updatemode", kTargetMark} << "program"
                                  << Marker::NamesTarget << false;
    QTest::newRow("copy fails: source missing") << relay << "missing" << Marker::NamesTarget << false;
    QTest::newRow("copy fails: source is a folder") << relay << "folder" << Marker::NamesTarget << false;
    QTest::newRow("no word from the updater") << relay << "program" << Marker::None << false;
    QTest::newRow("the updater named another path") << relay << "program" << Marker::NamesAnotherPath << false;
    QTest::newRow("program changed after it was verified") << relay << "program"
                                                           << Marker::ProgramChangedAfterwards << false;
}

// The relay replaces exactly the executable the updater named for this very program, or
// nothing: the target always holds a whole program, and nothing is left beside it.
void tst_App::updateRelay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, source);
    QFETCH(Marker, marker);
    QFETCH(bool, relays);
    QTemporaryDir dir;
    const QByteArray newProgram = QByteArray("new program \0 with a NUL", 24).repeated(5000);
    QFile sourceFile(dir.filePath(QStringLiteral("program")));
    QVERIFY(sourceFile.open(QIODevice::WriteOnly));
    sourceFile.write(newProgram);
    sourceFile.close();
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString target = dir.filePath(QStringLiteral("kelvani-desktop"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    targetFile.write(kOldProgram);
    targetFile.close();
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString sourcePath = dir.filePath(source);
    if (marker != Marker::None)
        UpdateMarker::write(sourcePath, marker == Marker::NamesAnotherPath ? dir.filePath("other") : target);
    if (marker == Marker::ProgramChangedAfterwards) {
        QVERIFY(sourceFile.open(QIODevice::Append));
        sourceFile.write("tampered");
        sourceFile.close();
    }
    arguments.replaceInStrings(kSourceMark, sourcePath);
    arguments.replaceInStrings(kTargetMark, target);

    ArgumentVector argv(arguments);
    QCOMPARE(AppController::handleUpdateMode(argv.count(), argv.values()), relays);

    UpdateMarker::remove(sourcePath);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(readAll(target), relays ? newProgram : kOldProgram);
    if (!relays) {
        QCOMPARE(m_started.size(), 0);
        return;
    }
    const int ownerGroupOther = 0x7077;
    QCOMPARE(int(QFileInfo(target).permissions() & ownerGroupOther),
             int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().program, target);
    QCOMPARE(m_started.first().arguments, QStringList());
}

void tst_App::relayStartsTheNewProgram()
{
    // The test program stands in for the freshly extracted update.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kelvani-desktop"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    targetFile.write(kOldProgram);
    targetFile.close();
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString updateProgram = TestSupport::builtProgram(kTestProgram);
    QVERIFY(UpdateMarker::write(updateProgram, target));

    QProcess relay;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVANI_TESTPROGRAM_MARKER"), marker);
    relay.setProcessEnvironment(environment);
    relay.start(updateProgram, {QStringLiteral("UpdateMode"), target});
    QVERIFY(relay.waitForFinished(10000));
    UpdateMarker::remove(updateProgram);
    QCOMPARE(relay.exitStatus(), QProcess::NormalExit);
    QCOMPARE(relay.exitCode(), 0);

    QCOMPARE(readAll(target), readAll(TestSupport::builtProgram(kTestProgram)));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(marker), target.toUtf8() + '\n', 10000);
}

void tst_App::exitCodeStartsFollowUp_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("verifiedUpdate");
    QTest::addColumn<bool>("parentRestarts");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QString self = QCoreApplication::applicationFilePath();
    QTest::newRow("0 quits") << 0 << false << false << QString() << QStringList();
    QTest::newRow("1 restarts") << 1 << false << false << self << QStringList();
    QTest::newRow("1 under a launcher that restarts it starts nothing") << 1 << false << true << QString()
                                                                        << QStringList();
    QTest::newRow("2 does nothing") << 2 << false << false << QString() << QStringList();
    QTest::newRow("10 starts the verified update program")
        << 10 << true << false << AppController::updaterFilePath() << QStringList {QStringLiteral("UpdateMode"), self};
    QTest::newRow("10 without the updater's word restarts") << 10 << false << false << self << QStringList();
}

// What runs after the event loop ends; an update program runs only with the updater's word for it.
void tst_App::exitCodeStartsFollowUp()
{
    QFETCH(int, code);
    QFETCH(bool, verifiedUpdate);
    QFETCH(bool, parentRestarts);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString updater = AppController::updaterFilePath();
    if (parentRestarts)
        qputenv(RestartHook::kParentRestartsVariable, "1");
    if (verifiedUpdate) {
        QFile file(updater);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOldProgram);
        file.close();
        QVERIFY(UpdateMarker::write(updater, QCoreApplication::applicationFilePath()));
    }
    AppController::processAppReturnCode(code);
    qunsetenv(RestartHook::kParentRestartsVariable);
    UpdateMarker::remove(updater);
    QFile::remove(updater);
    QCOMPARE(m_started.size(), program.isEmpty() ? 0 : 1);
    if (!program.isEmpty()) {
        QCOMPARE(m_started.first().program, program);
        QCOMPARE(m_started.first().arguments, arguments);
    }
}

void tst_App::exitFromAnotherThread_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<int>("code");
    QTest::newRow("restart") << true << int(AppController::ExitRestart);
    QTest::newRow("update") << false << int(AppController::ExitUpdate);
}

void tst_App::exitFromAnotherThread()
{
    QFETCH(bool, restart);
    QFETCH(int, code);
    // Asked before the loop runs, from a thread that is not the GUI thread: the request
    // waits in the application's queue and ends the loop once it runs.
    std::unique_ptr<QThread> core(QThread::create([restart] {
        if (restart)
            AppController::exitForRestart();
        else
            AppController::exitForUpdate();
    }));
    core->start();
    QVERIFY(core->wait(5000));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(5000);
    QCOMPARE(QCoreApplication::exec(), code);
}

void tst_App::startupMetaTypes()
{
    registerStartupMetaTypes();
    QVERIFY(QMetaType::type("QXmppClient::State") != QMetaType::UnknownType);
    using ProcedureInputs = QHash<QString, QJsonValue>;
    QCOMPARE(QMetaType::type("QHash<QString,QJsonValue>"), qMetaTypeId<ProcedureInputs>());
    QHash<QString, QJsonValue> inputs;
    inputs.insert(QStringLiteral("ChannelID"), QJsonValue(QStringLiteral("42")));
    const QVariant variant = QVariant::fromValue(inputs);
    QVERIFY(variant.canConvert<QVariantHash>());
    QCOMPARE(variant.value<QAssociativeIterable>().value(QStringLiteral("ChannelID")).value<QJsonValue>(),
             QJsonValue(QStringLiteral("42")));

    // The records that cross from the core thread to the interface are known by their own
    // names before any object exists.
    const char *const crossing[] = {"Command", "Contact", "Message", "ChannelInfo", "MainSettings",
                                    "Conversation", "ConversationClearedMessage", "ProcedureInput",
                                    "ArchiveCall", "ArchiveCallResult", "QList<Message>", "QSet<Message>"};
    for (const char *name : crossing)
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
}

void tst_App::signedInStartLoadsTheCore_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed in: loads, then asks for initialisation") << true;
    QTest::newRow("nobody signed in: the core waits for the sign-in") << false;
}

// The program starts the real core: a signed-in start loads the managers on the core thread and,
// once they are loaded, asks the core to initialise; without a user nothing loads.
void tst_App::signedInStartLoadsTheCore()
{
    QFETCH(bool, signedIn);
    registerStartupMetaTypes();
    WebApiServerRig rig;
    QVERIFY(rig.isReady());
    SettingsStore::instance()->removeAll();
    if (signedIn)
        rig.seedSession();
    SettingsStore::instance()->saveSettings();

    KelvaniDesktop desktop;
    QCOMPARE(desktop.isSignedIn(), signedIn);
    QSignalSpy initialise(&desktop, &KelvaniDesktop::initializeCore);
    if (signedIn)
        QVERIFY(initialise.wait(5000));
    else
        QVERIFY(!initialise.wait(300));
    desktop.aboutToQuit();
}

void tst_App::secondStartHandsOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a link alone") << QStringList {"kelvani://lookup/?id=9"} << QByteArray("kelvani://lookup/?id=9");
    QTest::newRow("a link after --, as the desktop entry passes it")
        << QStringList {"--", "kelvani://channel/news"} << QByteArray("kelvani://channel/news");
    QTest::newRow("no argument") << QStringList() << QByteArray("Raise");
    QTest::newRow("an argument without a link") << QStringList {"hello"} << QByteArray("Raise");
    QTest::newRow("text before the link") << QStringList {"open kelvani://x"} << QByteArray("Raise");
    QTest::newRow("two links") << QStringList {"kelvani://a", "kelvani://b"} << QByteArray("Raise");
}

void tst_App::secondStartHandsOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    SingleInstanceGuard primary(100);
    QVERIFY(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstanceGuard::receivedMessage);

    QProcess second;
    second.start(TestSupport::builtProgram(kDesktopProgram), arguments);
    QVERIFY(received.wait(30000));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.first().at(1).toByteArray(), message);
}

void tst_App::programRunsAsPrimary()
{
    // A dump an earlier run left behind.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(dataFolder + QStringLiteral("/crashes")));
    QFile dump(dataFolder + QStringLiteral("/crashes/earlier.dmp"));
    QVERIFY(dump.open(QIODevice::WriteOnly));
    dump.write("KELVANI-CRASH-DUMP 1\n");
    dump.close();
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/post", ScriptedReply::raw(QByteArray()));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVANI_CRASH_REPORT_URL"), server.baseUrl() + QStringLiteral("post"));
    program.setProcessEnvironment(environment);
    program.start(TestSupport::builtProgram(kDesktopProgram), {});
    QVERIFY(program.waitForStarted());

    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 30000);
    QTRY_VERIFY(!dump.exists());
    QVERIFY(SingleInstanceGuard(100).isSecondary());

    // A second start hands over "Raise" and ends at once; the first one stays.
    QProcess second;
    second.start(TestSupport::builtProgram(kDesktopProgram), {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    // The first one does not end on the hand-over.
    QVERIFY(!program.waitForFinished(300));
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(server.requests().size(), 1);

    program.kill();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.readAllStandardError(), QByteArray()); // Qt's own messages are discarded
    // The program's own log (and its rolled-over copies); the databases' journals are not logs.
    QDirIterator logs(dataFolder, {QStringLiteral("Kelvani+.log*")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!logs.hasNext(), qPrintable(logs.hasNext() ? logs.next() : QString()));
    // A primary that died leaves its lock and socket; the next start takes over.
    QVERIFY(SingleInstanceGuard(100).isPrimary());
}

// Started where no display can be opened (a terminal over ssh, a service), the program says
// so in one line and ends with its own code; Qt's platform failure alone aborted it (134)
// without a word, its own message discarded with the rest.
void tst_App::noDisplayIsSaidInALine_data()
{
    QTest::addColumn<bool>("displayNamed");
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("DISPLAY not set") << false << QByteArray("DISPLAY is not set");
    QTest::newRow("DISPLAY names no server") << true << QByteArray("DISPLAY=:");
}

void tst_App::noDisplayIsSaidInALine()
{
    QFETCH(bool, displayNamed);
    QFETCH(QByteArray, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    if (displayNamed) {
        int number = 700;
        while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TestSupport::builtProgram(kDesktopProgram), {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), DesktopStartup::kNoDisplay);
    const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("no display could be opened") && lines.first().contains(said),
             lines.first().constData());
}

// The program started where a killed instance left its lock in a runtime folder too full
// for the lock's stale handling finds nobody to hand over to: it runs as the primary
// (before, it ended at once, with code 0 and no window), and a later start hands over to it.
void tst_App::startOverAnAbandonedLockRuns()
{
    FullDisk runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"), 1024 * 1024);
    if (!runtime.isReady())
        QSKIP(qPrintable(runtime.errorString()));
    QVERIFY(TestSupport::leaveAbandonedInstanceLock());
    QVERIFY(runtime.fill());

    QProcess program;
    program.start(TestSupport::builtProgram(kDesktopProgram), {});
    QVERIFY(program.waitForStarted());
    QVERIFY2(!program.waitForFinished(3000), qPrintable(QStringLiteral("ended with %1").arg(program.exitCode())));
    QProcess second;
    second.start(TestSupport::builtProgram(kDesktopProgram), {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

// FFmpeg and OpenAL (some 120 libraries with what they pull in) stay out of a start: the
// program still has neither once its event loop has run its first turns and the desktop
// entry's icon, copied on a pool thread after the first turn, is in place.
void tst_App::firstWindowLoadsNoMediaLibrary()
{
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/.local")));
    const QString icon = QDir::homePath() + QStringLiteral("/.local/share/icons/") + LinuxDesktop::kIconName;
    QFile::remove(icon);
    QProcess program;
    program.start(TestSupport::builtProgram(kDesktopProgram), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(icon), 30000);
    // The pool thread that loaded them went at the same turn as the entry's.
    QTest::qWait(1000);
    const QByteArray maps = readAll(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    program.kill();
    QVERIFY(program.waitForFinished(10000));
    QVERIFY(maps.contains("libQt5Widgets"));
    for (const char *library : {"libavcodec", "libavformat", "libavutil", "libopenal"})
        QVERIFY2(!maps.contains(library), library);
}

void tst_App::firstWindowLoadsNoOpenGlDriver_data()
{
    QTest::addColumn<QString>("integration");
    QTest::addColumn<bool>("driverLoaded");
    QTest::newRow("left to the program: none") << QString() << false;
    QTest::newRow("the user's own choice stands") << QStringLiteral("xcb_glx") << true;
}

// On a real X server the program's first window maps no OpenGL driver (Mesa's software
// driver with its compiler is tens of megabytes): nothing is drawn with OpenGL. A user who
// names Qt's GL integration still gets it.
void tst_App::firstWindowLoadsNoOpenGlDriver()
{
    QFETCH(QString, integration);
    QFETCH(bool, driverLoaded);
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/.local")));
    const QString icon = QDir::homePath() + QStringLiteral("/.local/share/icons/") + LinuxDesktop::kIconName;
    QFile::remove(icon);
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), integration);
    const QByteArray inherited = qgetenv("QT_XCB_GL_INTEGRATION");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    QProcess server;
    const bool started = XvfbRun::start(server, QStringLiteral("-screen 0 1280x800x24"),
                                        TestSupport::builtProgram(kDesktopProgram), {},
                                        integration.isEmpty() ? QProcessEnvironment() : variables);
    if (!inherited.isNull())
        qputenv("QT_XCB_GL_INTEGRATION", inherited);
    QVERIFY(started);
    // The entry is registered once the first window has painted.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(icon), 30000);
    qint64 program = 0;
    QTRY_VERIFY((program = childOf(server.processId(), TestSupport::builtProgram(kDesktopProgram))) != 0);
    const QByteArray maps = readAll(QStringLiteral("/proc/%1/maps").arg(program));
    ::kill(pid_t(program), SIGTERM);
    QVERIFY(server.waitForFinished(20000));
    QVERIFY(maps.contains("libxcb"));
    bool loaded = false;
    for (const char *library : {"_dri.so", "libGLX_mesa", "libglapi", "libLLVM"})
        loaded = loaded || maps.contains(library);
    QCOMPARE(loaded, driverLoaded);
}

QTEST_MAIN(tst_App)
#include "tst_app.moc"
