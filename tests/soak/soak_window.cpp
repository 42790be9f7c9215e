// The real window under faults: the program a user runs (kelvani-desktop), signed in against a
// private prosody and the test web API, on the X server this test runs under, with an outside
// account (a raw messaging client in this process) as its partner. Texts are typed into the
// chat with xdotool and sent by the partner, whose clock is behind (its texts are stamped
// minutes in the past, so they go into the middle of the chat), while the test kills the
// program with SIGKILL at random moments (also while the partner's texts go in and while
// the user's leave; never while its disk is full, where a start could not open its stores)
// and starts it again on the same folder, fills its disk twice (its data folder is a small
// file system of its own), slows its line to 1-byte pieces, cuts it, stalls it and sends a
// piece twice (a `SlowLineProxy` between the program and prosody), moves its clock 14 hours
// ahead and back (libfaketime), and has it send one text the server refuses (its stanza over
// the server's limit). At the end it counts, from the
// partner's wire, the program's own log of its wire and the program's chat store (read by
// kelvani-soakclient, the program's own core), texts sent and received each way, lost,
// doubled and out of order, and the refused one shown failed.
//
// Not run by CTest: tools/soak/window-soak.sh [minutes] [seed] runs it under a private X
// server. Environment: KELVANI_SOAK_SECONDS (the faults' duration), KELVANI_SOAK_SEED,
// KELVANI_SOAK_REPORT (a file the figures are written to as well), KELVANI_SOAK_VERBOSE=1
// (each step), KELVANI_SOAK_SHOTS (a folder for pictures of the screen at the first starts and
// at the end), KELVANI_SOAK_LOG_COPY (where the program's own log is copied at the end).
#include "localstack/ProsodyRig.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "SoakSupport.h"
#include "support/ChatAccount.h"
#include "support/FullDisk.h"
#include "support/ProgramEnvironment.h"
#include "support/RecordedServices.h"
#include "support/SlowLineProxy.h"
#include "support/TestSupport.h"
#include "support/WebApiServerRig.h"
#include "xmpp/KelvaniXMPPMessage.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

using SoakSupport::between;

const QString kPasswordA = QStringLiteral("window-a-chat-pw");
const QString kUserB = QStringLiteral("windowpeer");
const QString kPasswordB = QStringLiteral("window-b-chat-pw");
const QString kTokenB = QStringLiteral("window-peer-token-2");
const QString kPhoneA = QStringLiteral("989120000001");
const QString kPhoneB = QStringLiteral("989120000002");
const QString kTextPrefix = QStringLiteral("soak text ");
const QString kBackIdPrefix = QStringLiteral("soakback-");
constexpr int kStateFailed = 4;
// The chat server's limit on a stanza, as small as prosody allows: the refused text is over it
// (its tail escaped to five bytes a character) and over one of the server's reads.
constexpr int kStanzaLimit = 10000;
constexpr int kRefusedTail = 4000;
// The program's data folder's own file system.
constexpr qint64 kDiskBytes = 192 * 1024 * 1024;
// The partner's texts are numbered from here, the user's from 1.
constexpr int kBackBase = 1000000;
// The partner's clock, behind the real one.
constexpr qint64 kPartnerBehindMs = 7 * 60 * 1000;
// The program's clock while it is moved, as libfaketime reads it from its file.
const QByteArray kClockAhead = "+14h";
const QByteArray kClockRight = "+0";
// The window's place and size, and where in it the chat's list row and composer are.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 760;
constexpr int kRowX = 1100;
constexpr int kRowY = 130;
constexpr int kComposerX = 500;
constexpr int kComposerY = 725;
// The full-disk card's button, the card centred on the window.
constexpr int kCardButtonX = 471;
constexpr int kCardButtonY = 435;
// How long a started program takes to show its window at the most, and to fill its list.
constexpr int kWindowWaitMs = 60000;
constexpr int kListSettleMs = 2500;
// A text typed this long before a kill was surely taken by the window.
constexpr int kTakenMs = 1500;
constexpr int kMinKills = 40;
// A text typed this long before the full-disk card came up may have gone to the card.
constexpr int kCardRaceMs = 1000;
// A kill put off by a full disk is tried again after this.
constexpr int kKillRetryMs = 1000;
// The longest an X tool runs (typing the refused text takes seconds).
constexpr int kToolWaitMs = 60000;
// The bound on the wait for everything to arrive at the end, and the quiet that ends it.
constexpr int kSettleMs = 240000;
constexpr int kQuietMs = 20000;

// The faults' timings, in milliseconds (but the first).
struct Form {
    int seconds;
    int killGapMin, killGapMax;   // from a start's typing on to its kill
    int downMax;                  // the program dead before it starts again
    int textGapMax;               // between two typed texts
    int backGapMax;               // between two of the partner's bursts
    int fullMin, fullMax;         // a full disk's length
    int slowMin, slowMax;         // the slow line's length
    int slowGapMax;               // between two 1-byte pieces
    int cutGapMin, cutGapMax;     // between two cuts of the line
    int stallGapMin, stallGapMax; // between two stalls
    int stallMin, stallMax;
    int jumpMin, jumpMax;         // the clock's time ahead
};

Form chosenForm()
{
    Form form{900, 3000, 12000, 2000, 2500, 3000, 20000, 40000, 60000, 90000, 50,
              40000, 120000, 30000, 90000, 2000, 12000, 40000, 70000};
    form.seconds = SoakSupport::chosenSeconds(form.seconds);
    return form;
}

void step(const QString &line)
{
    if (SoakSupport::verbose())
        std::fprintf(stderr, "soak: %s %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                     qPrintable(line));
}

// Runs an X tool to its end, the soak's timers and the line going on meanwhile; false when it
// failed.
bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!QTest::qWaitFor([&tool] { return tool.state() == QProcess::NotRunning; }, kToolWaitMs))
        return false;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool xdotool(const QStringList &arguments, QString *output = nullptr)
{
    return runTool(QStringLiteral("xdotool"), arguments, output);
}

bool click(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                    QStringLiteral("1")});
}

// The number of a soak text in a stanza's or a row's text; -1 for none.
int textNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("soak text (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString stanzaId(const QString &stanza)
{
    static const QRegularExpression pattern(QStringLiteral("<message[^>]*\\sid=[\"']([^\"']+)[\"']"));
    return pattern.match(stanza).captured(1);
}

// One of A's rows as the program's own core reads its chat store: the text's number (-1 for
// another message), its id, state and side.
struct StoredRow {
    int number;
    QString id;
    int state;
    bool mine;
};

// How often each of `numbers` is in `list`, the doubles summed, and the places where one is
// below the one before it.
struct Tally {
    QHash<int, int> times;
    int doubled = 0;
    int outOfOrder = 0;
    // "b after a" for each such place, for the failure's message.
    QStringList reordered;
};

// Each number at its first place only: a text that came again is doubled, not reordered.
QList<int> firstPlaces(const QList<int> &list)
{
    QList<int> result;
    QSet<int> seen;
    for (const int number : list) {
        if (!seen.contains(number)) {
            seen.insert(number);
            result << number;
        }
    }
    return result;
}

Tally tally(const QList<int> &list)
{
    Tally result;
    for (const int number : list) {
        if (++result.times[number] > 1)
            ++result.doubled;
    }
    const QList<int> first = firstPlaces(list);
    for (int i = 1; i < first.size(); ++i) {
        if (first.at(i) < first.at(i - 1)) {
            ++result.outOfOrder;
            result.reordered << QStringLiteral("%1 after %2").arg(first.at(i)).arg(first.at(i - 1));
        }
    }
    return result;
}

} // namespace

class soak_Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowKeepsEveryTextOnceInOrder();

private:
    void startServices();
    QProcessEnvironment environmentA() const;
    bool seedSession();
    // The program's life: started, its window found and the chat opened, killed.
    void startA();
    void findWindow();
    void openChat();
    void cardUp();
    void answerCard();
    void killA();
    void endedAlone(int code);
    void readLog();
    // The user's texts, typed; the partner's, written.
    void typeNext();
    void typeText(int number, const QString &text);
    void writeBack();
    void watchPartner();
    // The faults of the line, the disk and the clock.
    void cutLine();
    void stallLine();
    void slowLine(bool on);
    void fillDisk();
    void moveClock(const QByteArray &offset);
    bool readStore(QList<StoredRow> *rows, int *waiting);
    void shoot(const QString &name);
    void report(const QString &line);

    ProsodyRig rig;
    WebApiServerRig web;
    // The service's lists and archives, answered from the chat server's record of what it
    // routed, as the real service answers them.
    RecordedServices recorded{&web.server, &web.service};
    std::unique_ptr<ChatAccount> partner;
    std::unique_ptr<SlowLineProxy> line;
    std::unique_ptr<FullDisk> disk;
    QString userA;
    QString homeA;
    QString clockFile;
    Form form{};
    QRandomGenerator random;
    QProcess desktop;
    QByteArray logPending;
    std::unique_ptr<QFile> logFile;
    QString windowId;
    bool ready = false;
    // The full-disk card may be up: from a fill to the first answer after the room is back.
    bool cardMayShow = false;
    bool startedFull = false;
    bool killing = false;
    bool stopping = false;
    bool faulting = false;
    bool full = false;
    bool ahead = false;
    // The next kill lands just after the next typed text or partner's burst.
    bool killAimed = false;
    int starts = 0;
    int kills = 0;
    int fulls = 0;
    int jumps = 0;
    int slows = 0;
    // The user's texts: each typed one's moment, and those typed too close to a kill.
    int next = 1;
    QHash<int, qint64> typedAt;
    // The text being typed now (0 for none): a long one takes seconds.
    int typing = 0;
    QSet<int> uncertain;
    QSet<int> typedOnFullDisk;
    QSet<int> typedAsCardCame;
    // Typed into a window started on a full disk, whose chat could not open.
    QSet<int> typedWithoutChat;
    int refusedNumber = 0;
    qint64 refusedAtMs = 0;
    // The partner's texts: written, and what each side's wire carried.
    int nextBack = kBackBase + 1;
    qint64 lastBackStamp = 0;
    QList<int> backWritten;
    QList<int> wireB;
    QHash<int, QSet<QString>> wireIdsB;
    QList<int> wireA;
    QElapsedTimer runClock;
    QElapsedTimer lastArrival;
    QTimer typeTimer;
    QTimer backTimer;
    QTimer killTimer;
    QTimer cutTimer;
    QTimer stallTimer;
    QStringList figures;
};

void soak_Window::initTestCase()
{
    form = chosenForm();
    const quint32 seed = SoakSupport::chosenSeed();
    random.seed(seed);
    report(QStringLiteral("seed %1, %2 s of faults").arg(seed).arg(form.seconds));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server: run it through tools/soak/window-soak.sh");
    QVERIFY2(ProgramEnvironment::canFakeClock(), "libfaketime is missing");

    QVERIFY(web.isReady());
    userA = web.service.issuedUsername();
    startServices();
    rig.setStanzaSizeLimit(kStanzaLimit);
    rig.setOfflineStorage(true);
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    recorded.startFeed(rig);
    recorded.archive->setBeforeAnswer([this] { recorded.feed->readOn(); });
    recorded.conversations->setBeforeAnswer([this] { recorded.feed->readOn(); });
    QVERIFY2(rig.addAccount(userA, kPasswordA), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kUserB, kPasswordB), qPrintable(rig.errorString()));
    line = std::make_unique<SlowLineProxy>(rig.starttlsPort(), seed);
    QVERIFY(line->listen());
    // The program reaches the chat server through the bad line only.
    QJsonObject record = rig.serverRecord(userA, kPasswordA);
    record.insert(QStringLiteral("PortNo"), QString::number(line->port()));
    web.service.setChatServers({record});
    web.service.addAccount(kPhoneB, kUserB, kTokenB, {rig.serverRecord(kUserB, kPasswordB)});

    homeA = QDir::homePath() + QStringLiteral("/window-a");
    QDir().mkpath(homeA);
    clockFile = homeA + QStringLiteral("/faketime");
    moveClock(kClockRight);
    disk = std::make_unique<FullDisk>(environmentA().value(QStringLiteral("XDG_DATA_HOME")), kDiskBytes);
    if (!disk->isReady())
        report(QStringLiteral("no full disk: ") + disk->errorString());
    QVERIFY2(seedSession(), "the session was not written");
    logFile = std::make_unique<QFile>(homeA + QStringLiteral("/desktop.log"));
    QVERIFY(logFile->open(QIODevice::WriteOnly | QIODevice::Append));

    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
    // Made once the chat server's certificate is named: a client takes it when it is made.
    partner = std::make_unique<ChatAccount>();
    QVERIFY2(partner->signIn(rig, kUserB, kPasswordB, QStringLiteral("windowsoakpeer")), qPrintable(rig.serverLog()));
    watchPartner();

    desktop.setProcessEnvironment(environmentA());
    desktop.setProcessChannelMode(QProcess::MergedChannels);
    connect(&desktop, &QProcess::readyReadStandardOutput, this, &soak_Window::readLog);
    connect(&desktop, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code) { endedAlone(code); });
    for (QTimer *timer : {&typeTimer, &backTimer, &killTimer, &cutTimer, &stallTimer})
        timer->setSingleShot(true);
    connect(&typeTimer, &QTimer::timeout, this, &soak_Window::typeNext);
    connect(&backTimer, &QTimer::timeout, this, &soak_Window::writeBack);
    connect(&killTimer, &QTimer::timeout, this, &soak_Window::killA);
    connect(&cutTimer, &QTimer::timeout, this, &soak_Window::cutLine);
    connect(&stallTimer, &QTimer::timeout, this, &soak_Window::stallLine);
}

void soak_Window::cleanupTestCase()
{
    if (desktop.state() != QProcess::NotRunning) {
        desktop.kill();
        desktop.waitForFinished(10000);
    }
    line.reset();
    disk.reset();
    // The program's log outlives the run's temporary folder when asked for.
    const QString copy = qEnvironmentVariable("KELVANI_SOAK_LOG_COPY");
    if (!copy.isEmpty() && logFile) {
        logFile->close();
        QFile::remove(copy);
        QFile::copy(logFile->fileName(), copy);
    }
}

void soak_Window::startServices()
{
    recorded.contacts->addUser(userA, kPhoneA, QStringLiteral("A"));
    recorded.contacts->addUser(kUserB, kPhoneB, kUserB);
    QVERIFY(recorded.recordInto(rig));
}

QProcessEnvironment soak_Window::environmentA() const
{
    QProcessEnvironment environment = ProgramEnvironment::inHome(homeA, web.server.baseUrl(), rig.certificateDerPath());
    // The services the soak does not play are closed ports: nothing leaves the machine.
    const QString closed = QStringLiteral("http://127.0.0.1:9/");
    for (const char *variable : {"KELVANI_STICKER_URL", "KELVANI_FILESERVER_URL", "KELVANI_UPDATE_URL",
                                 "KELVANI_DOWNLOAD_SITE", "KELVANI_CRASH_REPORT_URL"})
        environment.insert(QString::fromLatin1(variable), closed);
    environment.insert(QStringLiteral("KELVANI_RESTART_BY_PARENT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KELVANI_CONSOLE_LOG"), QStringLiteral("DEBUG"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ProgramEnvironment::fakeClock(&environment, clockFile);
    return environment;
}

bool soak_Window::seedSession()
{
    QProcess seed;
    QProcessEnvironment environment = environmentA();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    seed.setProcessEnvironment(environment);
    seed.start(TestSupport::builtProgram(QStringLiteral("tools/startup/kelvani-seedsession")),
               {QStringLiteral("--user"), userA, QStringLiteral("--token"), web.service.issuedToken()});
    return seed.waitForFinished(30000) && seed.exitCode() == 0;
}

void soak_Window::report(const QString &text)
{
    std::fprintf(stderr, "soak: %s\n", qPrintable(text));
    figures << text;
}

void soak_Window::shoot(const QString &name)
{
    const QString folder = qEnvironmentVariable("KELVANI_SOAK_SHOTS");
    if (!folder.isEmpty())
        runTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}

void soak_Window::startA()
{
    ready = false;
    windowId.clear();
    logPending.clear();
    ++starts;
    step(QStringLiteral("start %1").arg(starts));
    desktop.start(TestSupport::builtProgram(QStringLiteral("ui/kelvani-desktop")), {});
    if (!desktop.waitForStarted(kWindowWaitMs)) {
        report(QStringLiteral("the program did not start: ") + desktop.errorString());
        return;
    }
    QTimer::singleShot(0, this, &soak_Window::findWindow);
}

void soak_Window::findWindow()
{
    QElapsedTimer waited;
    waited.start();
    while (windowId.isEmpty() && waited.elapsed() < kWindowWaitMs && desktop.state() == QProcess::Running) {
        QString found;
        if (xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(desktop.processId())}, &found))
            windowId = found.section(QLatin1Char('\n'), -1);
        else
            QTest::qWait(200);
    }
    if (windowId.isEmpty()) {
        report(QStringLiteral("start %1: no window").arg(starts));
        killA();
        return;
    }
    xdotool({QStringLiteral("windowmove"), windowId, QStringLiteral("0"), QStringLiteral("0")});
    xdotool({QStringLiteral("windowsize"), windowId, QString::number(kWindowWidth), QString::number(kWindowHeight)});
    QTimer::singleShot(kListSettleMs, this, &soak_Window::openChat);
}

void soak_Window::openChat()
{
    if (desktop.state() != QProcess::Running)
        return;
    // A start on a full disk finds its stores closed: no chat opens until a later start.
    startedFull = full;
    answerCard();
    click(kRowX, kRowY);
    QTest::qWait(500);
    click(kComposerX, kComposerY);
    // A draft a kill left in the composer goes: each typed text is the whole text sent.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    if (starts <= 2)
        shoot(QStringLiteral("start-%1").arg(starts));
    ready = true;
    step(QStringLiteral("start %1: chat open").arg(starts));
    if (faulting) {
        typeTimer.start(between(random, 0, form.textGapMax));
        killTimer.start(between(random, form.killGapMin, form.killGapMax));
    }
}

void soak_Window::cardUp()
{
    cardMayShow = true;
    // What was typed as the card came up went to the card (its Return answers it), not into
    // the composer.
    const qint64 now = runClock.elapsed();
    for (auto it = typedAt.cbegin(); it != typedAt.cend(); ++it) {
        if (now - it.value() < kCardRaceMs)
            typedAsCardCame.insert(it.key());
    }
    if (typing > 0)
        typedAsCardCame.insert(typing);
}

void soak_Window::answerCard()
{
    if (!cardMayShow)
        return;
    // As a user would: the card's button, then back into the composer. Where no card is up
    // the click falls on the chat's empty background.
    click(kCardButtonX, kCardButtonY);
    click(kComposerX, kComposerY);
    cardMayShow = full;
}

void soak_Window::killA()
{
    if (desktop.state() == QProcess::NotRunning)
        return;
    // Not while the disk is full: a start on a full disk finds its stores closed and shows
    // no chat to type into (see docs/testing.md).
    if (full) {
        killTimer.start(kKillRetryMs);
        return;
    }
    // Half the kills at a random moment, half just after texts go in or out.
    if (sender() == &killTimer && random.bounded(2) == 0) {
        killAimed = true;
        return;
    }
    killAimed = false;
    ready = false;
    typeTimer.stop();
    killTimer.stop();
    killing = true;
    ::kill(pid_t(desktop.processId()), SIGKILL);
    desktop.waitForFinished(10000);
    killing = false;
    readLog();
    ++kills;
    step(QStringLiteral("kill %1").arg(kills));
    const qint64 now = runClock.elapsed();
    for (auto it = typedAt.cbegin(); it != typedAt.cend(); ++it) {
        if (now - it.value() < kTakenMs)
            uncertain.insert(it.key());
    }
    // Half typed into the window that died; the next start may be up before its typing ends.
    if (typing > 0) {
        uncertain.insert(typing);
        if (typing == refusedNumber)
            refusedNumber = 0;
    }
    QTimer::singleShot(between(random, 0, form.downMax), this, &soak_Window::startA);
}

void soak_Window::endedAlone(int code)
{
    if (killing || stopping)
        return;
    report(QStringLiteral("start %1 ended by itself with code %2").arg(starts).arg(code));
    ready = false;
    QTimer::singleShot(0, this, &soak_Window::startA);
}

void soak_Window::readLog()
{
    const QByteArray got = desktop.readAllStandardOutput();
    logFile->write(got);
    logFile->flush();
    logPending += got;
    static const QByteArray received = "XMPP LOG RECV: ";
    static const QByteArray cardShown = "the disk is full: the user is told";
    for (int end = logPending.indexOf('\n'); end >= 0; end = logPending.indexOf('\n')) {
        const QString text = QString::fromUtf8(logPending.left(end));
        logPending.remove(0, end + 1);
        if (text.contains(QLatin1String(cardShown))) {
            cardUp();
            continue;
        }
        const int at = text.indexOf(QLatin1String(received));
        if (at < 0)
            continue;
        const QString id = stanzaId(text.mid(at));
        if (id.startsWith(kBackIdPrefix)) {
            wireA << id.mid(kBackIdPrefix.size()).toInt();
            lastArrival.start();
        }
    }
}

void soak_Window::typeNext()
{
    if (!faulting || !ready)
        return;
    answerCard();
    // Once, in the first half and with room on the disk, the text the server refuses.
    if (refusedNumber == 0 && !full && runClock.elapsed() >= refusedAtMs) {
        refusedNumber = next++;
        typeText(refusedNumber, kTextPrefix + QString::number(refusedNumber) + QLatin1Char(' ')
                                    + QString(kRefusedTail, QLatin1Char('&')));
    } else {
        // A card that came up meanwhile is answered before the next text, as a user would.
        const bool cardBefore = cardMayShow;
        for (int burst = between(random, 1, 3); burst > 0 && ready && cardMayShow == cardBefore; --burst) {
            const int number = next++;
            typeText(number, kTextPrefix + QString::number(number));
        }
    }
    if (killAimed)
        QTimer::singleShot(between(random, 0, 30), Qt::PreciseTimer, this, &soak_Window::killA);
    typeTimer.start(between(random, 0, form.textGapMax));
}

void soak_Window::typeText(int number, const QString &text)
{
    // A card or a kill while it is typed meets it half typed; from its Return on, its moment is
    // the Return's (the refused text takes seconds to type).
    typing = number;
    typedAt.insert(number, runClock.elapsed());
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    typedAt.insert(number, runClock.elapsed());
    typing = 0;
    if (full)
        typedOnFullDisk.insert(number);
    if (startedFull)
        typedWithoutChat.insert(number);
    // Killed while it was being typed: it may be half in a dead window's composer.
    if (!ready) {
        uncertain.insert(number);
        if (number == refusedNumber)
            refusedNumber = 0;
    }
}

void soak_Window::writeBack()
{
    if (!faulting)
        return;
    for (int burst = between(random, 1, 3); burst > 0; --burst) {
        const int number = nextBack++;
        Message text(MessageMajorType::SimpleChat, kUserB, QString(), kTextPrefix + QString::number(number));
        text.setMessageId(kBackIdPrefix + QString::number(number));
        // Stamped by a clock minutes behind, each after the one before.
        lastBackStamp = qMax(lastBackStamp + 1, QDateTime::currentMSecsSinceEpoch() - kPartnerBehindMs);
        text.setSendTimeInGmt(lastBackStamp);
        text.setFrom(userA);
        if (partner->client.sendPacket(KelvaniXMPPMessage(text, QString())))
            backWritten << number;
    }
    if (killAimed && ready)
        QTimer::singleShot(between(random, 0, 300), Qt::PreciseTimer, this, &soak_Window::killA);
    backTimer.start(between(random, 0, form.backGapMax));
}

void soak_Window::watchPartner()
{
    connect(&partner->logger, &QXmppLogger::message, this, [this](QXmppLogger::MessageType type, const QString &text) {
        if (type != QXmppLogger::ReceivedMessage || !text.startsWith(QLatin1String("<message")))
            return;
        const int number = textNumber(text);
        if (number <= 0 || number >= kBackBase)
            return;
        wireB << number;
        wireIdsB[number].insert(stanzaId(text));
        lastArrival.start();
    });
}

void soak_Window::cutLine()
{
    if (!faulting)
        return;
    if (!line->isSlow()) {
        line->cut();
        step(QStringLiteral("line cut"));
    }
    cutTimer.start(between(random, form.cutGapMin, form.cutGapMax));
}

void soak_Window::stallLine()
{
    if (!faulting)
        return;
    line->stall(between(random, form.stallMin, form.stallMax));
    // Now and then the stalled piece leaves twice as it goes on.
    if (random.bounded(3) == 0)
        line->duplicateNext();
    step(QStringLiteral("line stalled"));
    stallTimer.start(between(random, form.stallGapMin, form.stallGapMax));
}

void soak_Window::slowLine(bool on)
{
    line->setSlow(on ? form.slowGapMax : 0);
    slows += on ? 1 : 0;
    step(on ? QStringLiteral("line slow") : QStringLiteral("line fast"));
}

void soak_Window::fillDisk()
{
    if (!disk->isReady() || full)
        return;
    if (!disk->fill())
        report(QStringLiteral("the disk did not fill"));
    full = true;
    cardMayShow = true;
    ++fulls;
    step(QStringLiteral("disk full"));
    QTimer::singleShot(between(random, form.fullMin, form.fullMax), this, [this] {
        disk->free();
        full = false;
        step(QStringLiteral("disk free"));
    });
}

void soak_Window::moveClock(const QByteArray &offset)
{
    ProgramEnvironment::moveClock(clockFile, offset);
    ahead = offset != kClockRight;
    jumps += ahead ? 1 : 0;
    step(QStringLiteral("clock ") + QString::fromLatin1(offset));
}

bool soak_Window::readStore(QList<StoredRow> *rows, int *waiting)
{
    QProcess reader;
    QProcessEnvironment environment = environmentA();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    reader.setProcessEnvironment(environment);
    reader.start(TestSupport::builtProgram(QStringLiteral("tools/testprograms/kelvani-soakclient")), {kUserB});
    QByteArray out;
    bool asked = false;
    bool done = false;
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 60000 && reader.state() != QProcess::NotRunning) {
        reader.waitForReadyRead(500);
        out += reader.readAllStandardOutput();
        if (!asked && out.contains("loaded\n")) {
            reader.write("dump\n");
            asked = true;
        }
        done = out.contains("\ndumped ");
    }
    reader.closeWriteChannel();
    if (!reader.waitForFinished(10000))
        reader.kill();
    if (!done)
        return false;
    // Kept beside the program's log when asked for: the rows a failing run's figures came from.
    const QString copy = qEnvironmentVariable("KELVANI_SOAK_LOG_COPY");
    if (!copy.isEmpty())
        TestSupport::writeFile(copy + QStringLiteral(".store"), out);
    for (const QByteArray &row : out.split('\n')) {
        const QList<QByteArray> words = row.split(' ');
        if (words.value(0) == "stored" && words.size() >= 5)
            *rows << StoredRow{words.at(1) == "-" ? -1 : words.at(1).toInt(), QString::fromUtf8(words.at(2)),
                               words.at(3).toInt(), words.at(4) == "out"};
        else if (words.value(0) == "dumped")
            *waiting = words.value(1).toInt() + (words.value(2) == "-" ? 0 : 1);
    }
    return true;
}

// See the file's opening comment.
void soak_Window::windowKeepsEveryTextOnceInOrder()
{
    // The chat is in the list before the first start: the partner wrote first.
    faulting = true;
    runClock.start();
    writeBack();
    backTimer.stop();
    faulting = false;
    startA();
    QVERIFY2(QTest::qWaitFor([this] { return ready; }, kWindowWaitMs + kListSettleMs + 5000), "the window did not come up");

    // The faults' moments, from the seed: two full disks, the slow line, the clock ahead and
    // back, the refused text in the first half.
    const int total = form.seconds * 1000;
    faulting = true;
    runClock.restart();
    refusedAtMs = between(random, 0, total / 2);
    const int fullAt[] = {between(random, total / 10, total * 3 / 10), between(random, total / 2, total * 7 / 10)};
    for (const int at : fullAt)
        QTimer::singleShot(at, this, &soak_Window::fillDisk);
    const int slowAt = between(random, total * 3 / 10, total * 4 / 10);
    QTimer::singleShot(slowAt, this, [this] { slowLine(true); });
    QTimer::singleShot(slowAt + between(random, form.slowMin, form.slowMax), this, [this] { slowLine(false); });
    const int jumpAt = between(random, total * 7 / 10, total * 8 / 10);
    QTimer::singleShot(jumpAt, this, [this] { moveClock(kClockAhead); });
    QTimer::singleShot(jumpAt + between(random, form.jumpMin, form.jumpMax), this, [this] { moveClock(kClockRight); });
    typeTimer.start(between(random, 0, form.textGapMax));
    killTimer.start(between(random, form.killGapMin, form.killGapMax));
    backTimer.start(between(random, 0, form.backGapMax));
    cutTimer.start(between(random, form.cutGapMin, form.cutGapMax));
    stallTimer.start(between(random, form.stallGapMin, form.stallGapMax));
    const bool over = QTest::qWaitFor(
            [&] { return runClock.elapsed() >= total && kills >= kMinKills && !full && !ahead && !line->isSlow(); },
            total * 3);
    if (!over)
        report(QStringLiteral("the faults did not end within three times their duration"));
    faulting = false;
    for (QTimer *timer : {&typeTimer, &backTimer, &killTimer, &cutTimer, &stallTimer})
        timer->stop();
    if (full)
        disk->free();
    line->setSlow(0);
    moveClock(kClockRight);
    report(QStringLiteral("faults over after %1 s: %2 starts, %3 kills, %4 full disks, %5 slow lines, %6 cuts, "
                          "%7 stalls, %8 pieces sent twice, %9 clock jumps, %10 connections")
               .arg(runClock.elapsed() / 1000)
               .arg(starts)
               .arg(kills)
               .arg(fulls)
               .arg(slows)
               .arg(line->cuts())
               .arg(line->stalls())
               .arg(line->duplicates())
               .arg(jumps)
               .arg(line->connections()));

    // Everything arrives: the program runs until the wires are quiet.
    if (desktop.state() == QProcess::NotRunning)
        startA();
    QVERIFY(QTest::qWaitFor([this] { return ready; }, kWindowWaitMs + kListSettleMs + 5000));
    lastArrival.start();
    QElapsedTimer settling;
    settling.start();
    const bool quiet = QTest::qWaitFor([&] {
        return lastArrival.elapsed() >= kQuietMs && QSet<int>(wireA.cbegin(), wireA.cend()).size() >= backWritten.size();
    }, kSettleMs);
    report(QStringLiteral("%1 after %2 s").arg(quiet ? QStringLiteral("settled") : QStringLiteral("not settled"))
               .arg(settling.elapsed() / 1000));
    shoot(QStringLiteral("end"));
    stopping = true;
    desktop.terminate();
    if (!desktop.waitForFinished(20000))
        desktop.kill();
    readLog();

    QList<StoredRow> rows;
    int waiting = -1;
    QVERIFY2(readStore(&rows, &waiting), "the chat store could not be read");
    // A's store: its own texts' and the partner's numbers in stored order, and each id's
    // places; the window draws these rows, so a text twice among them is twice on screen.
    QList<int> ownStored;
    QList<int> backStored;
    QHash<int, int> ownState;
    QHash<QString, int> idPlaces;
    int idsTwice = 0;
    for (const StoredRow &row : qAsConst(rows)) {
        if (++idPlaces[row.id] == 2)
            ++idsTwice;
        if (row.number <= 0)
            continue;
        if (row.number >= kBackBase) {
            backStored << row.number;
        } else {
            ownStored << row.number;
            ownState[row.number] = row.state;
        }
    }
    const Tally own = tally(ownStored);
    const Tally back = tally(backStored);
    const Tally onWireB = tally(wireB);
    const Tally onWireA = tally(wireA);
    int underTwoIds = 0;
    for (const QSet<QString> &ids : qAsConst(wireIdsB))
        underTwoIds += ids.size() > 1 ? 1 : 0;

    // The user's texts: each one a ready window took (in A's store or on the wire, or typed
    // well before a kill) is once in each, unless it is shown failed and never left.
    QStringList problems;
    int taken = 0, lost = 0, shownFailed = 0, failedLeft = 0, neverTaken = 0, fullNeverKept = 0;
    for (int number = 1; number < next; ++number) {
        const bool stored = own.times.contains(number);
        const bool onWire = onWireB.times.contains(number);
        if (!stored && !onWire) {
            if (uncertain.contains(number) || typedWithoutChat.contains(number) || typedAsCardCame.contains(number))
                continue;
            if (typedOnFullDisk.contains(number)) {
                ++fullNeverKept;
                problems << QStringLiteral("text %1 typed on a full disk, nowhere").arg(number);
            } else {
                ++neverTaken;
                problems << QStringLiteral("text %1 typed, nowhere").arg(number);
            }
            continue;
        }
        ++taken;
        if (number == refusedNumber)
            continue;
        if (ownState.value(number) == kStateFailed) {
            ++shownFailed;
            if (onWire) {
                ++failedLeft;
                problems << QStringLiteral("text %1 shown failed reached the partner").arg(number);
            }
            continue;
        }
        if (!stored || !onWire) {
            ++lost;
            problems << QStringLiteral("text %1: %2 in A's store, %3 on the partner's wire")
                                .arg(number).arg(own.times.value(number)).arg(onWireB.times.value(number));
        }
    }
    int backLost = 0;
    for (const int number : qAsConst(backWritten)) {
        if (!back.times.contains(number)) {
            ++backLost;
            problems << QStringLiteral("partner's text %1 not in A's store").arg(number);
        }
    }
    const bool refusedFailed = refusedNumber > 0 && ownState.value(refusedNumber) == kStateFailed
            && !onWireB.times.contains(refusedNumber);
    report(QStringLiteral("A's texts: typed %1 (%2 on a full disk), taken by the window %3; typed within %4 ms of a "
                          "kill %5, into a window started on a full disk %6, as the full-disk card came up %7; not "
                          "taken though typed into a ready window %8, on a full disk %9; received by the partner "
                          "%10; lost %11")
               .arg(next - 1).arg(typedOnFullDisk.size()).arg(taken).arg(kTakenMs).arg(uncertain.size())
               .arg(typedWithoutChat.size()).arg(typedAsCardCame.size()).arg(neverTaken).arg(fullNeverKept)
               .arg(onWireB.times.size()).arg(lost));
    report(QStringLiteral("A's texts: doubled on the partner's wire %1 (one text under two ids %2), in A's store %3, "
                          "in A's window %4; out of order on the partner's wire %5, in A's store %6; left in A's queue %7; "
                          "shown failed besides the refused one %8, of those reached the partner %9")
               .arg(onWireB.doubled).arg(underTwoIds).arg(idsTwice).arg(own.doubled).arg(onWireB.outOfOrder)
               .arg(own.outOfOrder).arg(waiting).arg(shownFailed).arg(failedLeft));
    report(QStringLiteral("the refused text %1: state %2 in A's store, %3 times on the partner's wire")
               .arg(refusedNumber).arg(ownState.value(refusedNumber)).arg(onWireB.times.value(refusedNumber)));
    report(QStringLiteral("partner's texts: sent %1, received on A's wire %2, in A's store %3; lost %4; doubled on A's "
                          "wire %5, in A's window %6; out of order in A's store %7")
               .arg(backWritten.size()).arg(onWireA.times.size()).arg(back.times.size()).arg(backLost)
               .arg(onWireA.doubled).arg(back.doubled).arg(back.outOfOrder));
    SoakSupport::writeReport(figures);
    for (const QString &place : qAsConst(own.reordered))
        problems << QStringLiteral("A's store: text ") + place;
    for (const QString &place : qAsConst(back.reordered))
        problems << QStringLiteral("A's store: partner's text ") + place;
    for (const QString &place : qAsConst(onWireB.reordered))
        problems << QStringLiteral("the partner's wire: text ") + place;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QStringLiteral("; "))));
    QCOMPARE(idsTwice, 0);
    QCOMPARE(own.doubled, 0);
    QCOMPARE(back.doubled, 0);
    QCOMPARE(own.outOfOrder, 0);
    QCOMPARE(back.outOfOrder, 0);
    QCOMPARE(onWireB.outOfOrder, 0);
    QCOMPARE(waiting, 0);
    QVERIFY(refusedFailed);
    QVERIFY(kills >= kMinKills);
}

QTEST_GUILESS_MAIN(soak_Window)
#include "soak_window.moc"
