/*
 * Exercises the platform layer against real files, sockets, signals and child processes: the log
 * and its sinks, the single-instance lock and its messages, crash dumps and their upload,
 * libraries opened at run time, and the return of freed memory. Rows from the data functions drive
 * the table-like cases, and the small helpers build socket frames, folders and environment values.
 * The logger is a single shared object whose settings carry over from one test to the next, so a
 * test that needs a known state calls configureSilent before it switches levels and sinks on.
 * Uploads go to a local test server that records what it was sent.
 */
#include "platform/ConsoleLog.h"
#include "platform/CrashDumpUploader.h"
#include "platform/CrashHandler.h"
#include "platform/HeapReturn.h"
#include "platform/Logger.h"
#include "platform/SharedLibrary.h"
#include "platform/SingleInstanceGuard.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "testserver/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Program started as a child process to crash on purpose, so that the test process itself
// survives; the path is resolved by TestSupport::builtProgram.
const QString kTestProgram = QStringLiteral("tools/testprograms/kelvani-testprogram");

// Builds what a client sends to the primary: a four-byte big-endian length, then the message. The
// length is passed separately so that a row can declare more than it sends, such as 0xffffffff
// before an empty message.
QByteArray frame(const QByteArray &message, quint32 declaredLength)
{
    // The explicit size of 4 below is needed because the header usually holds zero bytes: a length
    // of 5 is 00 00 00 05, which would read as an empty C string.
    char header[4];
    qToBigEndian<quint32>(declaredLength, header);
    return QByteArray(header, 4) + message;
}

QStringList dumpsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name);
}

// The folder lives inside the temporary one and is deleted with it, so the caller's QTemporaryDir
// has to outlive each use of the returned path.
QString crashFolder(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("crashes"));
    QDir().mkpath(folder);
    return folder;
}

// A null value removes the variable, while an empty but non-null one sets it to an empty string.
// Callers pass QByteArray() to clean up.
void setEnvironment(const char *name, const QByteArray &value)
{
    // isNull and not isEmpty: the two differ for QByteArray(""), which still has to be set.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

// QtTest runs the private slots in the order declared and calls a slot named with _data first, to
// fetch the rows of the test it belongs to. Code that is to run only when a test asks for it must
// therefore not be a slot.
class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this by its name once, before the first test.
    void initTestCase();

    void silentLoggerWritesNothing();
    void logLine_data();
    void logLine();
    void linesNameTheirPlace_data();
    void linesNameTheirPlace();
    void silentLineBuildsNoText_data();
    void silentLineBuildsNoText();
    void logRollsOver();
    void createdPathsAreOwnerOnly();
    void consoleLevelFromTheEnvironment_data();
    void consoleLevelFromTheEnvironment();

    void secondGuardFindsTheFirst();
    void abandonedLockInAFullFolderIsTakenOver_data();
    void abandonedLockInAFullFolderIsTakenOver();
    void primaryTakesOnlyRaiseAndLinks_data();
    void primaryTakesOnlyRaiseAndLinks();
    void secondaryDeliversItsMessage();

    void crashLeavesSmallDump_data();
    void crashLeavesSmallDump();
    void dumpsAreUploadedOnce_data();
    void dumpsAreUploadedOnce();
    void uploadAnswersAreBounded_data();
    void uploadAnswersAreBounded();
    void uploadAddress_data();
    void uploadAddress();

    void sharedLibraryNamesWhatIsMissing_data();
    void sharedLibraryNamesWhatIsMissing();

    void largeBlocksGoBackWhenFreed();
    void freePagesOfOtherThreadsGoBack();

private:
    // Kept out of the slots so that QtTest does not run it as a test. It returns the path of the
    // single dump left in the folder, or an empty string when there is none or more than one.
    QString crashInto(const QString &folder, const QString &how, int *exitSignal = nullptr);
};

void tst_Platform::initTestCase()
{
    // The upload tests expect these values back: name and version as the form fields "prod" and
    // "ver", and joined as the user agent "Kelvani+/1.0.15". The crashing child is another process
    // and does not inherit them.
    QCoreApplication::setApplicationName(QStringLiteral("Kelvani+"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.15"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("test.kelvani.platform"));
}

// ---- logging ----

void tst_Platform::silentLoggerWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kelvani+.log"));
    Logger &logger = Logger::instance();
    // The spy is attached before the logger is silenced, so a line that slipped out through the
    // signal at any later point would be counted.
    QSignalSpy lines(&logger, &Logger::lineLogged);
    logger.configureSilent(path);
    // Counts through the levels by their numeric values, which run from Fatal up to Debug.
    // Function traces are tried at each step as well, since they enter the logger by another call.
    for (int level = Logger::Fatal; level <= Logger::Debug; ++level) {
        logger.log(Logger::Level(level), QStringLiteral("hidden"));
        logger.traceFunction(true, "f", "file", 1);
    }
    // The file must not exist at all: a silent logger may not even create an empty one.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(lines.count(), 0);
}

void tst_Platform::logLine_data()
{
    // Each row gives the level of the line, the threshold of the file sink and the level name
    // expected in the file. An empty name means that no line may be written.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("levelName");
    QTest::newRow("fatal under debug threshold") << int(Logger::Fatal) << int(Logger::Debug) << "FATAL";
    QTest::newRow("error") << int(Logger::Error) << int(Logger::Debug) << "ERROR";
    // A line at exactly the threshold is still written, so the comparison includes the bound.
    QTest::newRow("warning at its own threshold") << int(Logger::Warning) << int(Logger::Warning) << "WARNING";
    QTest::newRow("note") << int(Logger::Note) << int(Logger::Debug) << "NOTE";
    QTest::newRow("debug") << int(Logger::Debug) << int(Logger::Debug) << "DEBUG";
    // Debug is finer than Warning, so the sink drops the line although the level itself is
    // switched on.
    QTest::newRow("debug above a warning threshold") << int(Logger::Debug) << int(Logger::Warning) << "";
    // With None as its threshold an enabled sink takes nothing, not even an error.
    QTest::newRow("sink set to none") << int(Logger::Error) << int(Logger::None) << "";
}

void tst_Platform::logLine()
{
    QFETCH(int, level);
    QFETCH(int, threshold);
    QFETCH(QString, levelName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kelvani+.log"));
    Logger &logger = Logger::instance();
    // Starting from silence leaves the file sink as the only one switched on, which the count of
    // zero signals below relies on. The level, the sink and the sink's threshold all have to allow
    // a line before it is written.
    logger.configureSilent(path);
    logger.setLevelEnabled(Logger::Level(level), true);
    logger.setSinkEnabled(Logger::FileSink, true);
    logger.setSinkLevel(Logger::FileSink, Logger::Level(threshold));
    QSignalSpy lines(&logger, &Logger::lineLogged);

    logger.log(Logger::Level(level), QStringLiteral("Manager::processCommand | logout <LL>"));

    QFile file(path);
    // A refused line must not create the file either, so its absence is checked and not just its
    // content.
    if (levelName.isEmpty()) {
        QVERIFY(!file.exists());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(file.readAll());
    // The anchors make this the whole content of the file: date and time to the millisecond, a
    // hexadecimal number, the level name put in for %1, then the text unchanged, angle brackets
    // included, and one newline.
    const QRegularExpression format(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[0x[0-9a-f]+\\] \\[%1\\] "
                       "Manager::processCommand \\| logout <LL>\\n$").arg(levelName));
    QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(lines.count(), 0); // the signal sink stays off
    logger.configureSilent(path);
}

// A launcher that keeps the program's standard error names a level in the environment, and
// the lines of that level and above reach standard error, the finer ones not; unset or a
// word that names no level leaves the log silent (the local stack's client.log stayed empty
// for want of this).
void tst_Platform::consoleLevelFromTheEnvironment_data()
{
    // "value" is what the variable holds, "applied" is what applyFromEnvironment returns, and
    // "written" lists the levels that reach standard error, in the order they are logged.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("WARNING") << "WARNING" << true << QStringList{"ERROR", "WARNING"};
    QTest::newRow("debug, in small letters") << "debug" << true << QStringList{"ERROR", "WARNING", "DEBUG"};
    // A null string stands for an unset variable: the test then leaves it out of the environment
    // altogether.
    QTest::newRow("unset") << QString() << false << QStringList();
    QTest::newRow("no level") << "loud" << false << QStringList();
}

void tst_Platform::consoleLevelFromTheEnvironment()
{
    QFETCH(QString, value);
    QFETCH(bool, applied);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    Logger &logger = Logger::instance();
    // Console settings left by an earlier row would otherwise still be on in the rows that expect
    // silence.
    logger.configureSilent(QString());
    // The level is read from an environment object built here, so the variables of the test
    // process play no part.
    QProcessEnvironment environment;
    if (!value.isNull())
        environment.insert(QLatin1String(ConsoleLog::kLevelVariable), value);
    QCOMPARE(ConsoleLog::applyFromEnvironment(environment), applied);

    // Standard error goes to a file for the three lines.
    const QString errorPath = dir.filePath(QStringLiteral("stderr"));
    // Flushed before the switch so that text already buffered goes to the old target and not into
    // the file that is compared.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, since freopen closes the one in use.
    // After the lines are logged, dup2 puts it back and the spare is closed.
    const int savedError = ::dup(STDERR_FILENO);
    QVERIFY(std::freopen(QFile::encodeName(errorPath).constData(), "w", stderr));
    for (const Logger::Level level : {Logger::Error, Logger::Warning, Logger::Debug})
        logger.log(level, QStringLiteral("Place::here | line of ") + Logger::levelName(level));
    // Pushes buffered lines into the file while descriptor 2 still refers to it; flushed after
    // dup2, they would land on the real standard error.
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    // The comparisons come after the restore and this reset, so a mismatch is reported on the real
    // standard error and leaves no console sink on.
    logger.configureSilent(QString());

    QFile file(errorPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList found;
    // Keeps only the part after "line of ", so a line ending in "Place::here | line of ERROR"
    // yields "ERROR", and the time and number in front do not matter.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        found << line.section(QStringLiteral("line of "), 1);
    QCOMPARE(found, written);
}

// A KLOG line names its place from the compiler's own name of the function, as
// "Class::method | text", whatever the function's return type, parameters or qualifiers;
// a lambda names the function it is written in.
void tst_Platform::linesNameTheirPlace_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("place");
    QTest::newRow("method") << "void Manager::processCommand(Command, QVariant)" << "Manager::processCommand";
    QTest::newRow("const, returning a pointer") << "const Message* Chat::find(const QString&) const" << "Chat::find";
    // The return type contains spaces of its own, inside its angle brackets, so the place is not
    // simply what follows the first space.
    QTest::newRow("template return type") << "QList<QPair<int, int> > Chat::ranges() const" << "Chat::ranges";
    QTest::newRow("virtual") << "virtual void ChatWindow::resizeEvent(QResizeEvent*)" << "ChatWindow::resizeEvent";
    QTest::newRow("constructor") << "Register::Register(QWidget*)" << "Register::Register";
    // The parameter list that counts is the one of the enclosing method; the lambda part after it
    // is dropped.
    QTest::newRow("lambda") << "Register::apiResult(ApiProcedure, int)::<lambda()>" << "Register::apiResult";
    // Two things have to go: the {anonymous} scope in front, and the bracketed template arguments
    // at the end, which contain a further pair of parentheses.
    QTest::newRow("helper of a file") << "bool {anonymous}::LibrarySet::resolve(MediaLibraries::Library, const char*, Function*&) [with Function = void()]" << "LibrarySet::resolve";
    QTest::newRow("free function") << "bool getAudioFileDuration(const QString&, qint64&)" << "getAudioFileDuration";
    // Without a signature there is no place, and the line must then carry the bare text without a
    // " | " in front.
    QTest::newRow("none") << "" << "";
}

void tst_Platform::linesNameTheirPlace()
{
    QFETCH(QString, signature);
    QFETCH(QString, place);
    // First the extraction alone, then below the same signature passed through log, to see the
    // place in a finished line.
    QCOMPARE(Logger::placeOf(signature.toUtf8().constData()), place);
    Logger &logger = Logger::instance();
    logger.setLevelEnabled(Logger::Warning, true);
    logger.setSinkLevel(Logger::SignalSink, Logger::Warning);
    logger.setSinkEnabled(Logger::SignalSink, true);
    QSignalSpy lines(&logger, &Logger::lineLogged);
    logger.log(Logger::Warning, QStringLiteral("write failed"), signature.toUtf8().constData());
    // The sink and the level are switched back before the checks, because the logger is shared and
    // a failed check leaves the function at once.
    logger.setSinkEnabled(Logger::SignalSink, false);
    logger.setSinkLevel(Logger::SignalSink, Logger::None);
    logger.setLevelEnabled(Logger::Warning, false);
    QCOMPARE(lines.count(), 1);
    // The "] " that closes the level's bracket is part of the expected ending, so nothing can
    // stand between it and the place. The first row must end in "] Manager::processCommand | write
    // failed".
    const QString expected = place.isEmpty() ? QStringLiteral("] write failed")
                                             : QStringLiteral("] ") + place + QStringLiteral(" | write failed");
    // The second argument of the signal is the whole formatted line.
    const QString line = lines.first().at(1).toString();
    QVERIFY2(line.endsWith(expected), qPrintable(line));
}

// KLOG builds its text only when some sink takes the level: a silent log (every normal run)
// pays nothing for the lines in hot paths, not even the text's formatting. A level switched
// on with no sink to take it, or a sink whose threshold is above the line, is silent too.
void tst_Platform::silentLineBuildsNoText_data()
{
    QTest::addColumn<bool>("levelOn");
    QTest::addColumn<int>("sink");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("written");
    QTest::newRow("all silent") << false << int(Logger::SignalSink) << int(Logger::None) << false;
    // SinkCount is no real sink; it marks the row in which the test switches none on.
    QTest::newRow("level on, no sink") << true << int(Logger::SinkCount) << int(Logger::Debug) << false;
    QTest::newRow("sink on, level off") << false << int(Logger::SignalSink) << int(Logger::Debug) << false;
    QTest::newRow("sink threshold above the line") << true << int(Logger::SignalSink) << int(Logger::Warning) << false;
    // The logger was silenced with an empty path, so the file sink is on and its threshold fits,
    // yet it has nowhere to write and must not cost the formatting.
    QTest::newRow("file sink without a file") << true << int(Logger::FileSink) << int(Logger::Debug) << false;
    QTest::newRow("signal sink takes it") << true << int(Logger::SignalSink) << int(Logger::Debug) << true;
    QTest::newRow("console sink takes it") << true << int(Logger::ConsoleSink) << int(Logger::Debug) << true;
}

void tst_Platform::silentLineBuildsNoText()
{
    QFETCH(bool, levelOn);
    QFETCH(int, sink);
    QFETCH(int, threshold);
    QFETCH(bool, written);
    Logger &logger = Logger::instance();
    logger.configureSilent(QString());
    logger.setLevelEnabled(Logger::Debug, levelOn);
    // SinkCount must not reach the setters, as it lies outside the sinks they take.
    if (sink != Logger::SinkCount) {
        logger.setSinkEnabled(Logger::Sink(sink), true);
        logger.setSinkLevel(Logger::Sink(sink), Logger::Level(threshold));
    }
    QSignalSpy lines(&logger, &Logger::lineLogged);
    // Counts how often the text is really built. The number also goes into the text, so a line
    // ending in "built 1" shows that the first and only evaluation is what was written.
    int built = 0;
    const auto text = [&built] {
        ++built;
        return QStringLiteral("built %1").arg(built);
    };

    KLOG(Logger::Debug, text());

    // Silenced before the checks, which also lets wouldWrite be tested below: it must be false
    // again once no sink takes the level.
    logger.configureSilent(QString());
    QCOMPARE(built, written ? 1 : 0);
    QCOMPARE(Logger::wouldWrite(Logger::Debug), false);
    // Only the signal sink can be observed through the spy; for the console row the count of built
    // texts is the evidence.
    if (sink == Logger::SignalSink) {
        QCOMPARE(lines.count(), written ? 1 : 0);
        if (written)
            QVERIFY(lines.first().at(1).toString().endsWith(QStringLiteral("built 1")));
    }
}

void tst_Platform::logRollsOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kelvani+.log"));
    Logger &logger = Logger::instance();
    logger.configureSilent(path);
    // The limits are 200 bytes a file and three rolled files beside the current one, so at most
    // four files may remain.
    logger.setLogFile(path, 200, 3);
    logger.setLineFormat(QStringLiteral("<TEXT>"));
    logger.setLevelEnabled(Logger::Note, true);
    logger.setSinkEnabled(Logger::FileSink, true);
    logger.setSinkLevel(Logger::FileSink, Logger::Debug);

    // Forty lines at five to a file would fill eight files, twice what may be kept, so the oldest
    // have to be dropped along the way.
    const int lineCount = 40;
    for (int i = 0; i < lineCount; ++i)
        logger.log(Logger::Note, QStringLiteral("line %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(30, QLatin1Char('x')));
    logger.configureSilent(path);

    // Newest last: .3 .2 .1 then the current file hold the latest lines in order.
    QStringList kept;
    // Read from the oldest file to the current one, so that the joined lines should be in the
    // order they were logged.
    for (const QString &name : {path + QStringLiteral(".3"), path + QStringLiteral(".2"),
                                path + QStringLiteral(".1"), path}) {
        QFile file(name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        // The limit is never exceeded, not even by the line that causes the roll.
        QVERIFY(file.size() <= 200);
        kept += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A fourth rolled file would mean that the oldest is not being removed.
    QVERIFY(!QFile::exists(path + QStringLiteral(".4")));
    QCOMPARE(kept.last(), QStringLiteral("line 39 ") + QString(30, QLatin1Char('x')));
    // Characters 5 and 6 hold the two-digit number. Each must be one more than the one before, so
    // no line was lost or doubled at the change from one file to the next.
    for (int i = 1; i < kept.size(); ++i)
        QVERIFY(kept[i - 1].mid(5, 2).toInt() + 1 == kept[i].mid(5, 2).toInt());
}

// The data folder, the crash folder, the log's folder and every log file (rolled ones
// too) are created private to the user whatever the umask: they are made before the
// databases, and nothing of the user's may be readable by others on a shared machine.
void tst_Platform::createdPathsAreOwnerOnly()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString log = data + QStringLiteral("/logs/Kelvani+.log");
    // A mask of 022 would leave new folders at 0755 and files at 0644, so the owner-only modes
    // checked below cannot come from the mask. The mask belongs to the whole process and is put
    // back after the last line is logged.
    const mode_t previousMask = ::umask(022);
    // Called while the data folder does not exist yet, so the parent is created along with the
    // crash folder and its mode can be checked too.
    QVERIFY(CrashHandler::instance().init(data + QStringLiteral("/crashes")));
    Logger &logger = Logger::instance();
    logger.configureSilent(log);
    // Each line is at least 61 bytes long, so two do not fit into 100 and the four lines below are
    // sure to produce a rolled file.
    logger.setLogFile(log, 100, 2);
    logger.setLevelEnabled(Logger::Note, true);
    logger.setSinkEnabled(Logger::FileSink, true);
    logger.setSinkLevel(Logger::FileSink, Logger::Debug);
    for (int i = 0; i < 4; ++i)
        logger.log(Logger::Note, QString(60, QLatin1Char('x')));
    logger.configureSilent(log);
    ::umask(previousMask);

    // Gives the permission bits alone, or -1 when the path cannot be read, so a missing file fails
    // the comparison instead of passing as some mode.
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    for (const QString &folder : {data, data + QStringLiteral("/crashes"), data + QStringLiteral("/logs")})
        QCOMPARE(modeOf(folder), 0700);
    for (const QString &file : {log, log + QStringLiteral(".1")})
        QCOMPARE(modeOf(file), 0600);
}

// ---- single instance ----

void tst_Platform::secondGuardFindsTheFirst()
{
    {
        // The inner block ends the life of both guards before the next one is made; the lock is
        // held as long as the first guard exists.
        SingleInstanceGuard first(100);
        SingleInstanceGuard second(100);
        QVERIFY(first.isPrimary());
        QVERIFY(second.isSecondary());
        QVERIFY(SingleInstanceGuard::socketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + '/'));
        struct stat info {};
        // The result of stat is checked first: the structure starts out zeroed, so after a failed
        // call the test of the mode bits would pass by itself.
        QCOMPARE(::stat(QFile::encodeName(SingleInstanceGuard::socketPath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 077, 0u); // no other user may connect
    }
    // Once the primary is gone, the next start takes its place.
    SingleInstanceGuard next(100);
    QVERIFY(next.isPrimary());
}

void tst_Platform::abandonedLockInAFullFolderIsTakenOver_data()
{
    // The two rows differ only in whether the process that holds the lock is alive. That alone
    // decides whether the lock may be taken over.
    QTest::addColumn<bool>("holderRuns");
    QTest::newRow("the lock's process is gone") << false;
    QTest::newRow("the lock's process runs, silent") << true;
}

// A killed instance left its lock and socket in a runtime folder that then filled up, so
// that the lock's own stale handling (which needs room for a file of its own) cannot clear
// it: the next start is secondary, and its hand-over finds nobody listening. The abandoned
// lock is then taken over and this start runs as the primary, which later starts hand over
// to, though the folder takes no new lock; a lock whose process still runs is never taken.
void tst_Platform::abandonedLockInAFullFolderIsTakenOver()
{
    QFETCH(bool, holderRuns);
    // Declared first and so destroyed last, after the guards that use the folder. Where such a
    // small disk cannot be set up, the test is skipped and not failed.
    FullDisk runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"), 1024 * 1024);
    if (!runtime.isReady())
        QSKIP(qPrintable(runtime.errorString()));
    // The lock has to be left before the disk is filled, as there would be no room for it
    // afterwards.
    QVERIFY(TestSupport::leaveAbandonedInstanceLock(holderRuns));
    QVERIFY(runtime.fill());

    SingleInstanceGuard start(100);
    QVERIFY(start.isSecondary());
    // The failed hand-over shows that nobody listens on the abandoned socket; it comes before the
    // attempt to take the lock.
    QVERIFY(!start.sendMessage(SingleInstanceGuard::raiseMessage(), 300));
    QCOMPARE(start.takeOverAbandonedLock(), !holderRuns);
    QCOMPARE(start.isPrimary(), !holderRuns);
    // With a living holder the start stays secondary, and there is no primary here to hand over
    // to.
    if (holderRuns)
        return;
    QSignalSpy received(&start, &SingleInstanceGuard::receivedMessage);
    SingleInstanceGuard later(100);
    // Although the full folder took no new lock, a later start must still see this one as the
    // primary and reach it over the socket.
    QVERIFY(later.isSecondary());
    QVERIFY(later.sendMessage(SingleInstanceGuard::raiseMessage(), 2000));
    QVERIFY(received.wait(2000));
    QCOMPARE(received.first().at(1).toByteArray(), SingleInstanceGuard::raiseMessage());
}

void tst_Platform::primaryTakesOnlyRaiseAndLinks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    // Well formed in every respect but its size: the link's start comes on top of MaxMessageBytes,
    // which puts it over the bound. The length is declared truthfully, so only the bound can
    // refuse it.
    const QByteArray longLink = "kelvani://channel/" + QByteArray(SingleInstanceGuard::MaxMessageBytes, 'a');
    QTest::newRow("raise") << frame("Raise", 5) << true;
    QTest::newRow("link") << frame("kelvani://lookup/?id=42", 23) << true;
    // The length counts bytes and not letters: 18 for the start of the link and two for each of
    // the four Persian letters make 26.
    QTest::newRow("link with Persian text") << frame("kelvani://channel/\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", 26) << true;
    QTest::newRow("raise in lower case") << frame("raise", 5) << false;
    QTest::newRow("plain text") << frame("open everything", 15) << false;
    // The link must begin at the first byte; here it starts only at the third.
    QTest::newRow("marker not first") << frame("x kelvani://a", 13) << false;
    QTest::newRow("link with a line break") << frame("kelvani://a\nb", 13) << false;
    QTest::newRow("link with broken UTF-8") << frame("kelvani://\xff\xfe", 12) << false;
    QTest::newRow("length over the bound") << frame(longLink, quint32(longLink.size())) << false;
    // No message follows, so the primary has to refuse on the header alone and may not wait for
    // the 4294967295 bytes announced, a number that would be -1 as a signed 32-bit integer.
    QTest::newRow("header only, huge length") << frame(QByteArray(), 0xffffffffu) << false;
}

void tst_Platform::primaryTakesOnlyRaiseAndLinks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    SingleInstanceGuard primary(100);
    QVERIFY(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstanceGuard::receivedMessage);

    // A bare socket is used in place of a second guard, since sendMessage refuses unknown text
    // itself and such bytes would never reach the primary.
    QLocalSocket client;
    client.connectToServer(SingleInstanceGuard::socketPath());
    QVERIFY(client.waitForConnected(1000));
    client.write(bytes);
    // The primary hangs up once it has read a message or refused one.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
    // Handles events still queued after the hang-up, so that a message reported late is counted,
    // in the refused rows as well.
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(received.first().at(1).toByteArray(), bytes.mid(4));
}

void tst_Platform::secondaryDeliversItsMessage()
{
    SingleInstanceGuard primary(100);
    SingleInstanceGuard secondary(100);
    QSignalSpy received(&primary, &SingleInstanceGuard::receivedMessage);
    QVERIFY(secondary.sendMessage("kelvani://lookup/?id=7", 100));
    QVERIFY(secondary.sendMessage("Raise", 100));
    // The sender applies the same rule and refuses the text, which is why only two messages are
    // awaited below.
    QVERIFY(!secondary.sendMessage("anything else", 100));
    // Retried while the event loop runs, because the primary lives in this same thread and reads
    // its connections from that loop.
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("kelvani://lookup/?id=7"));
    QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray("Raise"));
    // The first argument tells the two messages apart: each has a number of its own.
    QVERIFY(received.at(0).at(0).toUInt() != received.at(1).at(0).toUInt());
    // The primary has nobody to hand over to, so sending from it fails.
    QVERIFY(!primary.sendMessage("Raise", 100));
}

// ---- crash dumps ----

QString tst_Platform::crashInto(const QString &folder, const QString &how, int *exitSignal)
{
    QProcess program;
    program.setWorkingDirectory(folder); // any core file lands in the temporary folder
    // The child is told to crash, where to leave the dump, and in which way.
    program.start(TestSupport::builtProgram(kTestProgram), {QStringLiteral("crash"), folder, how});
    program.waitForFinished(10000);
    // After a crash, Qt on Unix gives the number of the fatal signal as the exit code. A normal
    // exit is reported as 0, so it cannot be mistaken for a signal.
    if (exitSignal)
        *exitSignal = program.exitStatus() == QProcess::CrashExit ? program.exitCode() : 0;
    const QStringList dumps = QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    // Anything but exactly one dump gives an empty path, which callers treat as a failure.
    return dumps.size() == 1 ? QDir(folder).filePath(dumps.first()) : QString();
}

void tst_Platform::crashLeavesSmallDump_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("segmentation fault") << "segv" << SIGSEGV;
    QTest::newRow("abort") << "abort" << SIGABRT;
    // The overflow also arrives as SIGSEGV, but with no room left on the thread's stack, so the
    // handler can only run on a separate one.
    QTest::newRow("stack overflow") << "overflow" << SIGSEGV;
}

void tst_Platform::crashLeavesSmallDump()
{
    QFETCH(QString, how);
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    const QString folder = crashFolder(dir);
    int exitSignal = 0;
    const QString dump = crashInto(folder, how, &exitSignal);

    QCOMPARE(exitSignal, signalNumber); // the process still dies of its signal
    // On failure the message lists all files in the folder, which shows whether a partial file was
    // left instead.
    QVERIFY2(!dump.isEmpty(), qPrintable(dumpsIn(folder).join(' ')));
    QCOMPARE(dumpsIn(folder).filter(QStringLiteral(".part")), QStringList());
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("KELVANI-CRASH-DUMP 1"));
    QCOMPARE(lines.value(1), QStringLiteral("version 1.0.15"));
    QCOMPARE(lines.value(2), QStringLiteral("signal %1").arg(signalNumber));
    QVERIFY(QRegularExpression(QStringLiteral("^load 0x[0-9a-f]+$")).match(lines.value(3)).hasMatch());
    // Nothing but addresses follows: no memory contents.
    const QRegularExpression frameLine(QStringLiteral("^frame 0x[0-9a-f]+$"));
    // Four fixed lines come first. Without this check a dump that has no frames would pass, since
    // the loop below would not run at all.
    QVERIFY(lines.size() > 4);
    for (int i = 4; i < lines.size(); ++i)
        QVERIFY2(frameLine.match(lines[i]).hasMatch(), qPrintable(lines[i]));
}

void tst_Platform::dumpsAreUploadedOnce_data()
{
    // "removed" tells whether the dumps are gone after the first upload; a failed one has to leave
    // them for the next start.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("removed");
    QTest::newRow("server takes them") << 200 << true;
    QTest::newRow("server fails") << 500 << false;
}

void tst_Platform::dumpsAreUploadedOnce()
{
    QFETCH(int, status);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString folder = crashFolder(dir);
    // One dump comes from a real crash, the second is made by hand below with content that is
    // harder to transmit.
    const QString crashDump = crashInto(folder, QStringLiteral("segv"));
    QVERIFY(!crashDump.isEmpty());
    QFile older(QDir(folder).filePath(QStringLiteral("older.dmp")));
    QVERIFY(older.open(QIODevice::WriteOnly));
    // The length of 19 is given because the data starts with a zero byte, where a C string would
    // end. The line break and the dashes look like the start of a multipart boundary and must
    // still arrive unchanged.
    older.write(QByteArray("\x00\x01\x02 binary dump\r\n--", 19));
    older.close();
    // A file that is no dump: it must be neither posted nor removed, whatever the server answers.
    QFile notADump(QDir(folder).filePath(QStringLiteral("notes.txt")));
    QVERIFY(notADump.open(QIODevice::WriteOnly));
    notADump.close();
    // The contents are read before the upload, since the files are deleted once the server has
    // taken them.
    QMap<QString, QByteArray> contents;
    for (const QString &path : {crashDump, older.fileName()}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents.insert(QFileInfo(path).fileName(), file.readAll());
    }

    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/post", ScriptedReply::raw(QByteArray(), status));
    const QUrl postUrl(server.baseUrl() + QStringLiteral("post"));
    CrashDumpUploader uploader(folder, postUrl);
    QSignalSpy finished(&uploader, &CrashDumpUploader::finished);
    uploader.start();
    QVERIFY(finished.wait(10000));

    const QList<RecordedRequest> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QSet<QString> posted;
    for (const RecordedRequest &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/post"));
        QCOMPARE(request.header("user-agent"), QByteArray("Kelvani+/1.0.15"));
        QVERIFY(request.header("content-type").startsWith("multipart/form-data"));
        const auto parts = request.formParts();
        const QList<QByteArray> fields {"prod", "upload_file_minidump", "ver"};
        // The fields are compared as a full list, so one too many fails just as one missing does.
        QCOMPARE(parts.keys(), fields);
        QCOMPARE(parts.value("prod").body, QByteArray("Kelvani+"));
        QCOMPARE(parts.value("ver").body, QByteArray("1.0.15"));
        const RecordedRequest::FormPart dump = parts.value("upload_file_minidump");
        QCOMPARE(dump.contentType, QByteArray("application/octet-stream"));
        // The file name sent with the part selects the expected content, so a dump posted under
        // another's name is noticed.
        QCOMPARE(dump.body, contents.value(QString::fromUtf8(dump.fileName)));
        posted.insert(QString::fromUtf8(dump.fileName));
    }
    // Two requests could have carried the same dump twice; two different names show that each was
    // sent once.
    QCOMPARE(posted.size(), 2);

    const QStringList left = dumpsIn(folder);
    // The list is sorted by name, so the second form relies on the crash dump's own name coming
    // before "notes.txt".
    const QStringList expectedLeft = removed
        ? QStringList {QStringLiteral("notes.txt")}
        : QStringList {QFileInfo(crashDump).fileName(), QStringLiteral("notes.txt"), QStringLiteral("older.dmp")};
    QCOMPARE(left, expectedLeft);
    // The next start posts only what is still there.
    CrashDumpUploader again(folder, postUrl);
    again.start();
    // Asks for the state instead of waiting for the signal, so the check also holds when an
    // uploader with nothing to send is finished before start returns.
    QTRY_VERIFY(again.isFinished());
    // If the dumps were removed, the second start adds nothing and the count stays at 2; if they
    // were kept, both are posted again and it becomes 4.
    QCOMPARE(server.requests().size(), removed ? 2 : 4);
}

// Only the answer's status matters: an endless answer costs no memory and does not hold
// the upload, and a server that answers a byte at a time is cut off by the deadline (the
// dump then stays for the next start). Both ran on every start while dumps remained.
void tst_Platform::uploadAnswersAreBounded_data()
{
    // The endless answers show that the status decides as soon as it is known: 200 removes the
    // dump, 500 keeps it, though neither answer ever ends.
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("endless answer after 200: taken") << ScriptedReply::stream() << true;
    QTest::newRow("endless answer after 500: failed") << ScriptedReply::stream().withStatus(500) << false;
    QTest::newRow("a byte at a time: the deadline ends it") << ScriptedReply::stream(-1, 100) << false;
}

void tst_Platform::uploadAnswersAreBounded()
{
    QFETCH(ScriptedReply, answer);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString folder = crashFolder(dir);
    QFile dump(QDir(folder).filePath(QStringLiteral("one.dmp")));
    QVERIFY(dump.open(QIODevice::WriteOnly));
    // The content does not matter to these rows; a single small file keeps the upload to one
    // request.
    dump.write("KELVANI-CRASH-DUMP 1\n");
    dump.close();
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/post", answer);

    // Short enough for a test, and the base of the time limit checked below.
    const int deadlineMs = 1500;
    CrashDumpUploader uploader(folder, QUrl(server.baseUrl() + QStringLiteral("post")));
    uploader.setUploadDeadline(deadlineMs);
    QSignalSpy finished(&uploader, &CrashDumpUploader::finished);
    // Where the kernel refuses a reset, the peak since the start still bounds this request.
    TestSupport::resetPeakResident();
    QElapsedTimer clock;
    clock.start();
    uploader.start();
    QVERIFY(finished.wait(10000));

    // All rows must end within 2500 ms, the deadline and one second to spare, so an endless answer
    // may not hold the upload much longer than a slow one.
    QVERIFY2(clock.elapsed() < deadlineMs + 1000, qPrintable(QString::number(clock.elapsed())));
    const qint64 peak = TestSupport::peakResidentBytes();
    // An endless answer kept in memory would drive the peak past 100 MiB. A peak of 0 fails too,
    // so a reading that gave nothing does not count as a pass.
    QVERIFY2(peak > 0 && peak < 100 * 1024 * 1024, qPrintable(QString::number(peak)));
    // One request only: a failed upload is not repeated within the same start.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(QFile::exists(dump.fileName()), !removed);
}

void tst_Platform::uploadAddress_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    // Taken from the code and not written out again, so the fallback rows follow a change of the
    // built-in address.
    const QString builtIn = CrashDumpUploader::defaultUploadUrl().toString();
    QTest::newRow("built in") << QByteArray() << QString() << builtIn;
    QTest::newRow("setting") << QByteArray() << "https://reports.example.org/post" << "https://reports.example.org/post";
    QTest::newRow("environment before setting") << QByteArray("http://127.0.0.1:8080/post")
                                                << "https://reports.example.org/post" << "http://127.0.0.1:8080/post";
    // Both sources are unusable here, so the choice has to pass over each of them, not just the
    // first, before it reaches the built-in address.
    QTest::newRow("unusable scheme falls back") << QByteArray("file:///tmp/post") << "ftp://host/post" << builtIn;
    // The scheme is fine but the host between the slashes is empty, which makes the address
    // unusable as well.
    QTest::newRow("no host falls back") << QByteArray("https:///post") << QString() << builtIn;
}

void tst_Platform::uploadAddress()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kelvani+"),
                       QStringLiteral("Kelvani+ Desktop"));
    // Each row writes or removes the key, so a value stored by the row before cannot decide the
    // result.
    if (setting.isEmpty())
        settings.remove(QStringLiteral("crashReportUrl"));
    else
        settings.setValue(QStringLiteral("crashReportUrl"), setting);
    settings.sync();
    setEnvironment(CrashDumpUploader::UploadUrlVariable, environment);

    const QUrl url = CrashDumpUploader::configuredUploadUrl();
    // Cleared before the comparison, as a failed one returns at once and would leave the variable
    // set for the following tests.
    setEnvironment(CrashDumpUploader::UploadUrlVariable, QByteArray());
    QCOMPARE(url.toString(), expected);
    QCOMPARE(CrashDumpUploader::defaultUploadUrl().path(), QStringLiteral("/post"));
}

// A library opened at run time gives working entry points, and a missing library or entry
// point is refused with its name in the error, the entry left as it was.
void tst_Platform::sharedLibraryNamesWhatIsMissing_data()
{
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("error");
    // An empty error marks the row that is expected to succeed.
    QTest::newRow("found") << QByteArray("libm.so.6") << QByteArray("cos") << QString();
    QTest::newRow("no such library") << QByteArray("libkelvani-absent.so.1") << QByteArray("cos")
                                     << "cannot load libkelvani-absent.so.1";
    QTest::newRow("no such entry point") << QByteArray("libm.so.6") << QByteArray("kelvani_absent")
                                         << "libm.so.6 has no kelvani_absent";
}

void tst_Platform::sharedLibraryNamesWhatIsMissing()
{
    QFETCH(QByteArray, soname);
    QFETCH(QByteArray, name);
    QFETCH(QString, error);
    SharedLibrary library;
    double (*entry)(double) = nullptr;
    // resolve runs only after open has succeeded, so the error checked below belongs to the step
    // that failed. The type of entry tells resolve what kind of function to deliver.
    const bool found = library.open(soname.constData()) && library.resolve(name.constData(), entry);
    QCOMPARE(found, error.isEmpty());
    if (found) {
        // Calling it shows that the address is the right one: the cosine of 0 is 1.
        QCOMPARE(entry(0.0), 1.0);
        QVERIFY(library.errorString().isEmpty());
    } else {
        QVERIFY(!entry);
        // Only the start is compared, which leaves room for further detail after the names.
        QVERIFY2(library.errorString().startsWith(error), qPrintable(library.errorString()));
    }
}

// ---- heap ----

// A large block freed goes back to the system even after a larger one was freed before it
// (which would otherwise have raised the allocator's threshold past it, keeping the block in
// the process): a decoded picture or a scaled background leaves nothing resident behind.
void tst_Platform::largeBlocksGoBackWhenFreed()
{
    // Has to come before the first block is allocated and freed, since freeing that block is what
    // would raise the threshold.
    HeapReturn::returnLargeBlocksWhenFreed();
    QByteArray first(8 * 1024 * 1024, 'a');
    first.clear();
    // Measured after the 8 MiB block is gone, so only the second block enters the differences.
    const qint64 before = TestSupport::residentBytes();
    QByteArray second(6 * 1024 * 1024, 'b');
    // Filling the block touches all of its pages, so nearly the whole 6 MiB must count as
    // resident. This makes sure that the measurement works before its fall is judged.
    QVERIFY(TestSupport::residentBytes() - before > 5 * 1024 * 1024);
    second.clear();
    const qint64 kept = TestSupport::residentBytes() - before;
    QVERIFY2(kept < 1024 * 1024, qPrintable(QStringLiteral("%1 bytes kept").arg(kept)));
}

// What a thread freed in its own heap between blocks still in use (small ones, below the
// threshold, as a decoder's threads leave them) stays resident until the free pages are
// given back; then it goes, and the blocks in use stay whole.
void tst_Platform::freePagesOfOtherThreadsGoBack()
{
    // Static, so that the thread's lambda can use both without capturing them.
    static constexpr int kBlocks = 400;
    static constexpr int kBlockBytes = 64 * 1024;
    // Outlives the thread, so the blocks in it are still in use while the pages between them are
    // given back.
    std::vector<QByteArray> kept;
    std::thread([&kept] {
        std::vector<QByteArray> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.emplace_back(kBlockBytes, char('a' + i % 26));
        // QByteArray shares its data when copied, so the odd blocks survive the end of the
        // thread's vector without being moved, while the even ones are freed. That leaves a hole
        // of 64 KiB between blocks in use.
        for (int i = 1; i < kBlocks; i += 2)
            kept.push_back(blocks[std::size_t(i)]);
    }).join();
    const qint64 withHoles = TestSupport::residentBytes();
    HeapReturn::giveBackFreePages();
    // 200 blocks of 65536 bytes are 13107200 bytes. Half of that, 6553600, has to come back, which
    // allows for pages shared with neighbouring blocks and for other changes in the process.
    const qint64 freed = kBlocks / 2 * qint64(kBlockBytes);
    QTRY_VERIFY2(withHoles - TestSupport::residentBytes() > freed / 2,
                 qPrintable(QStringLiteral("%1 of %2 bytes given back").arg(withHoles - TestSupport::residentBytes()).arg(freed)));
    // Each block was filled with a single letter, so counting its first letter must give the full
    // size; a page lost by mistake would read as zeros and lower the count.
    for (const QByteArray &block : kept)
        QCOMPARE(block.count(block.at(0)), kBlockBytes);
}

// Starts the tests with a QCoreApplication, which gives the sockets and timers an event loop
// without needing a display.
QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
