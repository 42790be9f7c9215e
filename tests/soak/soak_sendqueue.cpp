// The send queue under faults: account A's client (the program's own core, a process of its
// own on its own data folder) writes numbered texts to account B's client, and B writes back,
// while the test kills A with SIGKILL at random moments and starts it again on the same
// folder, silences the chat server (SIGSTOP, then SIGCONT) and restarts it, fills A's disk
// to the last byte for a while (A's data folder is a file system of its own), and has A write
// one text the server refuses (its stanza over the server's limit). At the end every text
// A's chat showed as written is in B's store exactly once, in order, and in A's store as sent
// or seen, with nothing left in A's queue; every text A showed failed (the refused one, and
// those written while its disk was full that its queue could not take) reached B never, the
// refused one marked failed in A's store; every text B wrote is in A's store exactly once,
// in order. A text A was writing when it was killed is in both stores or in neither. B's
// clock is behind the server's (kBackClockBehindMs), so that B's texts go in between A's
// newer ones in A's store, where A is killed and its disk filled too.
//
// The short form (the CTest label "soak", run by ./test.sh) lasts about 40 seconds; the
// long form is tools/soak/send-soak.sh. Environment: KELVANI_SOAK_SECONDS (the faults'
// duration), KELVANI_SOAK_SEED (the faults' random seed, printed either way),
// KELVANI_SOAK_LONG=1 (the long form's pauses of 5 to 30 seconds and its timings),
// KELVANI_SOAK_REPORT (a file the figures are written to as well), KELVANI_SOAK_VERBOSE=1
// (every line the clients print).
#include "localstack/ProsodyRig.h"
#include "support/FullDisk.h"
#include "support/ProgramEnvironment.h"
#include "support/TestSupport.h"
#include "support/WebApiServerRig.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <cstdio>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

const QString kPasswordA = QStringLiteral("soak-a-chat-pw");
const QString kUserB = QStringLiteral("soakpeer");
const QString kPasswordB = QStringLiteral("soak-b-chat-pw");
const QString kTokenB = QStringLiteral("soak-peer-token-0002");
const QString kPhoneB = QStringLiteral("989120000002");
constexpr int kStateSent = 2;
constexpr int kStateSeen = 3;
constexpr int kStateFailed = 4;
// The chat server's limit on a stanza, as small as prosody allows: the refused text is over it.
constexpr int kStanzaLimit = 10000;
// A's data folder's own file system.
constexpr qint64 kDiskBytes = 96 * 1024 * 1024;
// B's texts are numbered from here, A's from 1.
constexpr int kBackBase = 1000000;
// How far B's clock is behind: more than two devices' clocks may differ by, so that B's texts
// are placed by their stamps, below A's texts of the last seconds.
constexpr qint64 kBackClockBehindMs = 8000;

// The faults' timings of one form, in milliseconds.
struct Form {
    int seconds;
    int killGapMin, killGapMax;     // between two kills of A
    int downMin, downMax;           // A dead before it starts again
    int pauseGapMin, pauseGapMax;   // between two silences of the server
    int pauseMin, pauseMax;         // a silence's length
    int firstRestart;               // the first restart of the server
    int restartEvery;               // between two restarts of the server; 0: only the first
    int textGapMax;                 // between two texts
    int backGapMax;                 // between two of B's texts
    int fullGapMin, fullGapMax;     // before the first full disk, and between two
    int fullMin, fullMax;           // a full disk's length
    int refusedAt;                  // the refused text's moment at the latest
    int settleMs;                   // the bound on the wait for everything to arrive
};

Form chosenForm()
{
    const bool longForm = qEnvironmentVariableIntValue("KELVANI_SOAK_LONG") == 1;
    // A client reconnects at once after the server's first shutdown notice of its run, and
    // only after 45 s after every later one: the short form restarts the server once.
    Form form = longForm ? Form{1800, 1000, 20000, 0, 3000, 15000, 60000, 5000, 30000, 60000, 300000, 200, 2000,
                                60000, 180000, 10000, 40000, 120000, 300000}
                         : Form{20, 700, 3000, 0, 800, 3000, 6000, 1000, 2500, 5000, 0, 60, 400,
                                5000, 9000, 2000, 4000, 8000, 60000};
    const int seconds = qEnvironmentVariableIntValue("KELVANI_SOAK_SECONDS");
    if (seconds > 0)
        form.seconds = seconds;
    return form;
}

// A whole number from low to high, both included.
int between(QRandomGenerator &random, int low, int high)
{
    return low >= high ? low : int(random.bounded(low, high + 1));
}

// KELVANI_SOAK_VERBOSE=1 prints every line the clients print.
bool verbose()
{
    static const bool on = qEnvironmentVariableIntValue("KELVANI_SOAK_VERBOSE") == 1;
    return on;
}

// One account's client process and what it printed.
class Client : public QObject
{
public:
    Client(const QString &name, const QString &peer, const QProcessEnvironment &environment)
        : m_name(name), m_peer(peer), m_environment(environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(environment.value(QStringLiteral("HOME")) + QStringLiteral("/client.log"),
                                       QIODevice::Append);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, &Client::readLines);
    }
    ~Client() override { stop(); }

    std::function<void(const QString &)> onLine;
    bool loaded = false;

    void start()
    {
        loaded = false;
        m_pending.clear();
        m_process.start(TestSupport::builtProgram(QStringLiteral("tools/testprograms/kelvani-soakclient")), {m_peer});
    }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    void killHard()
    {
        if (!isRunning())
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
        // Whatever it printed before it died was printed.
        readLines();
        loaded = false;
    }
    void stop()
    {
        if (!isRunning())
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            killHard();
    }
    void write(const QString &line) { m_process.write(line.toUtf8() + '\n'); }
    QString name() const { return m_name; }

private:
    void readLines()
    {
        m_pending += m_process.readAllStandardOutput();
        for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (line == QLatin1String("loaded"))
                loaded = true;
            // Straight to the error stream: the test library stops printing after its 2,000th
            // message, and a verbose run would lose its figures and its problems at the end.
            if (verbose())
                std::fprintf(stderr, "soak: %s: %s\n", qPrintable(m_name), qPrintable(line));
            if (onLine)
                onLine(line);
        }
    }

    QString m_name;
    QString m_peer;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_pending;
};

// A dump's lines: "stored <n> <id> <state> <in|out> <time>", the waiting count and the current id.
struct Dump {
    QList<QStringList> stored;
    int waiting = -1;
    QString current;
    bool complete = false;
};

} // namespace

class soak_SendQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsSurviveKillsAndServerFaults();

private:
    QProcessEnvironment clientEnvironment(const QString &folder, const QString &user, const QString &token) const;
    void sendNext();
    void scheduleText();
    void killA();
    void silenceServer();
    void restartServer();
    void fillDiskOfA();
    void sendBack();
    bool dump(Client &client, Dump *into);
    void report(const QString &line);

    ProsodyRig rig;
    WebApiServerRig web;
    std::unique_ptr<Client> a;
    std::unique_ptr<Client> b;
    Form form{};
    QRandomGenerator random;
    bool faulting = false;
    bool paused = false;
    // The next kill waits for the next texts and lands while A takes them in.
    bool killAimed = false;
    int next = 1;
    // Texts asked for whose "queued" has not come yet.
    QSet<int> awaiting;
    QSet<int> confirmed;
    QSet<int> uncertain;
    QHash<int, int> wireCount;
    QHash<int, QSet<QString>> wireIds;
    int kills = 0;
    int silences = 0;
    int restarts = 0;
    int fulls = 0;
    int readyA = 0;
    // A's data folder, filled now and then; none where the test may not mount.
    std::unique_ptr<FullDisk> diskA;
    bool full = false;
    // Texts A showed failed, the refused text among them (0 before it was written).
    QSet<int> shownFailed;
    int refusedNumber = 0;
    QElapsedTimer runClock;
    // B's texts to A.
    int nextBack = kBackBase + 1;
    QSet<int> backConfirmed;
    QHash<int, int> backWire;
    QTimer textTimer;
    QTimer killTimer;
    QTimer silenceTimer;
    QTimer restartTimer;
    QTimer fullTimer;
    QTimer backTimer;
    QStringList figures;
};

void soak_SendQueue::initTestCase()
{
    form = chosenForm();
    const quint32 seed = qEnvironmentVariableIsSet("KELVANI_SOAK_SEED")
            ? quint32(qEnvironmentVariable("KELVANI_SOAK_SEED").toUInt())
            : quint32(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff);
    random.seed(seed);
    report(QStringLiteral("seed %1, %2 s of faults").arg(seed).arg(form.seconds));

    QVERIFY(web.isReady());
    rig.setStanzaSizeLimit(kStanzaLimit);
    rig.setOfflineStorage(true);
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    const QString userA = web.service.issuedUsername();
    QVERIFY2(rig.addAccount(userA, kPasswordA), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kUserB, kPasswordB), qPrintable(rig.errorString()));
    web.service.setChatServers({rig.serverRecord(userA, kPasswordA)});
    web.service.addAccount(kPhoneB, kUserB, kTokenB, {rig.serverRecord(kUserB, kPasswordB)});

    const QProcessEnvironment environmentA = clientEnvironment(QStringLiteral("soak-a"), userA, web.service.issuedToken());
    diskA = std::make_unique<FullDisk>(environmentA.value(QStringLiteral("XDG_DATA_HOME")), kDiskBytes);
    if (!diskA->isReady())
        report(QStringLiteral("no full disk: ") + diskA->errorString());
    a = std::make_unique<Client>(QStringLiteral("A"), kUserB, environmentA);
    QProcessEnvironment environmentB = clientEnvironment(QStringLiteral("soak-b"), kUserB, kTokenB);
    environmentB.insert(QStringLiteral("KELVANI_SOAK_CLOCK_BEHIND_MS"), QString::number(kBackClockBehindMs));
    b = std::make_unique<Client>(QStringLiteral("B"), userA, environmentB);
    a->onLine = [this](const QString &line) {
        if (line.startsWith(QLatin1String("queued "))) {
            const int number = line.section(QLatin1Char(' '), 1).toInt();
            if (awaiting.remove(number)) {
                confirmed.insert(number);
                if (awaiting.isEmpty())
                    scheduleText();
            }
        } else if (line == QLatin1String("loaded")) {
            scheduleText();
        } else if (line.startsWith(QLatin1String("ready "))) {
            ++readyA;
        } else if (line.startsWith(QLatin1String("failed "))
                   || (line.startsWith(QLatin1String("shown ")) && line.section(QLatin1Char(' '), 2, 2).toInt() == kStateFailed)) {
            shownFailed.insert(line.section(QLatin1Char(' '), 1, 1).toInt());
        } else if (line.startsWith(QLatin1String("wire "))) {
            ++backWire[line.section(QLatin1Char(' '), 1, 1).toInt()];
        }
    };
    b->onLine = [this](const QString &line) {
        if (line.startsWith(QLatin1String("wire "))) {
            const int number = line.section(QLatin1Char(' '), 1, 1).toInt();
            ++wireCount[number];
            wireIds[number].insert(line.section(QLatin1Char(' '), 2, 2));
        } else if (line.startsWith(QLatin1String("queued "))) {
            backConfirmed.insert(line.section(QLatin1Char(' '), 1, 1).toInt());
        }
    };
    textTimer.setSingleShot(true);
    connect(&textTimer, &QTimer::timeout, this, &soak_SendQueue::sendNext);
    killTimer.setSingleShot(true);
    connect(&killTimer, &QTimer::timeout, this, &soak_SendQueue::killA);
    silenceTimer.setSingleShot(true);
    connect(&silenceTimer, &QTimer::timeout, this, &soak_SendQueue::silenceServer);
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &soak_SendQueue::restartServer);
    fullTimer.setSingleShot(true);
    connect(&fullTimer, &QTimer::timeout, this, &soak_SendQueue::fillDiskOfA);
    backTimer.setSingleShot(true);
    connect(&backTimer, &QTimer::timeout, this, &soak_SendQueue::sendBack);
}

void soak_SendQueue::cleanupTestCase()
{
    a.reset();
    b.reset();
    if (paused)
        rig.resume();
    diskA.reset();
}

QProcessEnvironment soak_SendQueue::clientEnvironment(const QString &folder, const QString &user,
                                                      const QString &token) const
{
    QProcessEnvironment environment = ProgramEnvironment::inHome(QDir::homePath() + QLatin1Char('/') + folder,
                                                                 web.server.baseUrl(), rig.certificateDerPath());
    environment.insert(QStringLiteral("KELVANI_SOAK_USERNAME"), user);
    environment.insert(QStringLiteral("KELVANI_SOAK_TOKEN"), token);
    return environment;
}

void soak_SendQueue::report(const QString &line)
{
    qInfo("soak: %s", qPrintable(line));
    figures << line;
}

void soak_SendQueue::scheduleText()
{
    if (faulting && !textTimer.isActive())
        textTimer.start(between(random, 0, form.textGapMax));
}

void soak_SendQueue::sendNext()
{
    if (!faulting || !awaiting.isEmpty() || !a->loaded)
        return;
    // A few at once, as a user pastes lines: a kill may catch several on their way. Once,
    // at a random moment, one of them the server refuses.
    for (int burst = between(random, 1, 4); burst > 0; --burst) {
        awaiting.insert(next);
        // Written while the disk has room, so that the store can mark it failed.
        const bool refused = refusedNumber == 0 && !full && runClock.elapsed() >= form.refusedAt;
        if (refused)
            refusedNumber = next;
        a->write(QStringLiteral("%1 %2").arg(refused ? QStringLiteral("sendbig") : QStringLiteral("send")).arg(next++));
    }
    if (killAimed) {
        killAimed = false;
        QTimer::singleShot(between(random, 0, 12), Qt::PreciseTimer, this, &soak_SendQueue::killA);
    }
}

void soak_SendQueue::killA()
{
    if (!faulting || !a->isRunning())
        return;
    // Half the kills at a random moment, half while texts are being written.
    if (sender() == &killTimer && random.bounded(2) == 0) {
        killAimed = true;
        return;
    }
    a->killHard();
    ++kills;
    // A refused text killed while being written may never have been taken: another one.
    if (awaiting.contains(refusedNumber))
        refusedNumber = 0;
    // Killed while writing them: A may have stored and queued each text, or not.
    uncertain.unite(awaiting);
    awaiting.clear();
    QTimer::singleShot(between(random, form.downMin, form.downMax), this, [this] {
        a->start();
        killTimer.start(between(random, form.killGapMin, form.killGapMax));
    });
}

void soak_SendQueue::silenceServer()
{
    if (!faulting || paused)
        return;
    if (!rig.pause())
        return;
    paused = true;
    ++silences;
    QTimer::singleShot(between(random, form.pauseMin, form.pauseMax), this, [this] {
        rig.resume();
        paused = false;
        if (faulting)
            silenceTimer.start(between(random, form.pauseGapMin, form.pauseGapMax));
    });
}

void soak_SendQueue::restartServer()
{
    if (!faulting)
        return;
    if (paused) {
        restartTimer.start(1000);
        return;
    }
    rig.stop();
    if (!rig.start())
        qWarning("soak: the chat server did not start again: %s", qPrintable(rig.errorString()));
    ++restarts;
    if (form.restartEvery > 0)
        restartTimer.start(form.restartEvery);
}

void soak_SendQueue::fillDiskOfA()
{
    if (!faulting || full || !diskA->isReady())
        return;
    if (!diskA->fill())
        qWarning("soak: A's disk did not fill");
    full = true;
    ++fulls;
    QTimer::singleShot(between(random, form.fullMin, form.fullMax), this, [this] {
        diskA->free();
        full = false;
        if (faulting)
            fullTimer.start(between(random, form.fullGapMin, form.fullGapMax));
    });
}

void soak_SendQueue::sendBack()
{
    if (!faulting || !b->loaded)
        return;
    b->write(QStringLiteral("send %1").arg(nextBack++));
    backTimer.start(between(random, 0, form.backGapMax));
}

bool soak_SendQueue::dump(Client &client, Dump *into)
{
    *into = Dump();
    auto previous = client.onLine;
    client.onLine = [&, previous](const QString &line) {
        if (line.startsWith(QLatin1String("stored ")))
            into->stored << line.split(QLatin1Char(' ')).mid(1);
        else if (line.startsWith(QLatin1String("dumped "))) {
            into->waiting = line.section(QLatin1Char(' '), 1, 1).toInt();
            into->current = line.section(QLatin1Char(' '), 2, 2);
            into->complete = true;
        }
        previous(line);
    };
    client.write(QStringLiteral("dump"));
    const bool done = QTest::qWaitFor([into] { return into->complete; }, 20000);
    client.onLine = previous;
    return done;
}

// See the file's opening comment.
void soak_SendQueue::textsSurviveKillsAndServerFaults()
{
    b->start();
    a->start();
    QVERIFY2(QTest::qWaitFor([this] { return a->loaded && b->loaded && readyA > 0; }, 60000),
             "the clients did not come up");

    faulting = true;
    runClock.start();
    // The refused text at a random moment of the first half.
    form.refusedAt = between(random, 0, qMin(form.refusedAt, form.seconds * 500));
    scheduleText();
    killTimer.start(between(random, form.killGapMin, form.killGapMax));
    silenceTimer.start(between(random, form.pauseGapMin, form.pauseGapMax));
    restartTimer.start(between(random, form.firstRestart / 2, form.firstRestart));
    fullTimer.start(between(random, form.fullGapMin, form.fullGapMax));
    backTimer.start(between(random, 0, form.backGapMax));
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(form.seconds * 1000);
    faulting = false;
    textTimer.stop();
    killTimer.stop();
    silenceTimer.stop();
    restartTimer.stop();
    fullTimer.stop();
    backTimer.stop();
    // The last full disk has its room back.
    QVERIFY(QTest::qWaitFor([this] { return !full; }, form.fullMax + 1000));
    // The last text being written finishes; A may be down between a kill and its start.
    QVERIFY(QTest::qWaitFor([this] { return !paused && a->isRunning() && a->loaded; }, 40000));
    if (!QTest::qWaitFor([this] { return awaiting.isEmpty(); }, 20000)) {
        uncertain.unite(awaiting);
        awaiting.clear();
    }
    report(QStringLiteral("faults over after %1 s: %2 kills of A, %3 silences, %4 restarts of the server, "
                          "%5 full disks of A: %6 fault cycles")
               .arg(clock.elapsed() / 1000)
               .arg(kills)
               .arg(silences)
               .arg(restarts)
               .arg(fulls)
               .arg(kills + silences + restarts + fulls));

    // Everything shown in A's chat arrives, and A's queue empties.
    Dump fromA;
    // What A's store holds: its own texts' states, and B's texts.
    const auto settled = [&] {
        if (!dump(*a, &fromA) || fromA.waiting != 0 || fromA.current != QLatin1String("-"))
            return false;
        QHash<int, int> states;
        QSet<int> backStored;
        for (const QStringList &entry : qAsConst(fromA.stored)) {
            const int number = entry.value(0).toInt();
            if (number >= kBackBase)
                backStored.insert(number);
            else if (number > 0)
                states[number] = entry.value(2).toInt();
        }
        for (const int number : qAsConst(confirmed)) {
            if (!shownFailed.contains(number) && states.value(number) != kStateFailed && wireCount.value(number) == 0)
                return false;
        }
        for (const int number : qAsConst(backConfirmed)) {
            if (!backStored.contains(number))
                return false;
        }
        return true;
    };
    QElapsedTimer settling;
    settling.start();
    bool converged = false;
    while (!converged && settling.elapsed() < form.settleMs) {
        converged = settled();
        if (!converged)
            QTest::qWait(500);
    }
    report(QStringLiteral("settled after %1 s").arg(settling.elapsed() / 1000));
    Dump fromB;
    QVERIFY(dump(*b, &fromB));
    QVERIFY(dump(*a, &fromA));

    // Each store: how often each text is there, its states, and the order of the texts; A's
    // texts below kBackBase, B's from it.
    QHash<int, int> inB;
    QList<int> orderB;
    for (const QStringList &entry : qAsConst(fromB.stored)) {
        const int number = entry.value(0).toInt();
        if (number > 0 && number < kBackBase) {
            ++inB[number];
            orderB << number;
        }
    }
    QHash<int, int> inA;
    QHash<int, int> stateA;
    QHash<int, int> backInA;
    QList<int> orderBackInA;
    for (const QStringList &entry : qAsConst(fromA.stored)) {
        const int number = entry.value(0).toInt();
        if (number >= kBackBase) {
            ++backInA[number];
            orderBackInA << number;
        } else if (number > 0) {
            ++inA[number];
            stateA[number] = entry.value(2).toInt();
        }
    }
    int lost = 0;
    int doubledInB = 0;
    int doubledInA = 0;
    int unsent = 0;
    int wireDoubles = 0;
    int failedShown = 0;
    int failedArrived = 0;
    QStringList problems;
    QStringList doubledOnWire;
    for (int number = 1; number < next; ++number) {
        wireDoubles += qMax(0, wireCount.value(number) - 1);
        if (wireCount.value(number) > 1)
            doubledOnWire << QString::number(number);
        doubledInB += qMax(0, inB.value(number) - 1);
        doubledInA += qMax(0, inA.value(number) - 1);
        if (inA.value(number) > 1)
            problems << QStringLiteral("text %1: %2 times in A").arg(number).arg(inA.value(number));
        // Shown failed, or (a text a killed run took and a later run gave up) failed in A's store.
        if (shownFailed.contains(number) || (stateA.value(number) == kStateFailed && !inB.contains(number))) {
            // Shown failed: never sent, and failed too where A stored it.
            ++failedShown;
            if (wireCount.value(number) > 0 || inB.contains(number)) {
                ++failedArrived;
                problems << QStringLiteral("text %1 shown failed reached B").arg(number);
            }
            if (inA.contains(number) && stateA.value(number) != kStateFailed)
                problems << QStringLiteral("text %1 shown failed: state %2 in A").arg(number).arg(stateA.value(number));
            continue;
        }
        const bool shown = confirmed.contains(number);
        const bool inEither = inA.contains(number) || inB.contains(number);
        if (!shown && !uncertain.contains(number))
            continue;
        if ((shown || inEither) && (!inA.contains(number) || !inB.contains(number))) {
            ++lost;
            problems << QStringLiteral("text %1: %2 in A, %3 in B").arg(number).arg(inA.value(number)).arg(inB.value(number));
            continue;
        }
        const int state = stateA.value(number);
        if (inA.contains(number) && state != kStateSent && state != kStateSeen) {
            ++unsent;
            problems << QStringLiteral("text %1: state %2 in A").arg(number).arg(state);
        }
    }
    // Marked failed in A's store (a later run of A may have given it up, unseen by the test).
    if (refusedNumber > 0 && (stateA.value(refusedNumber) != kStateFailed || inB.contains(refusedNumber)))
        problems << QStringLiteral("the refused text %1: state %2 in A, %3 times in B")
                            .arg(refusedNumber)
                            .arg(stateA.value(refusedNumber))
                            .arg(inB.value(refusedNumber));
    int outOfOrder = 0;
    for (int i = 1; i < orderB.size(); ++i)
        outOfOrder += orderB.at(i) <= orderB.at(i - 1) ? 1 : 0;
    int distinctIds = 0;
    for (const QSet<QString> &ids : qAsConst(wireIds))
        distinctIds += ids.size() > 1 ? 1 : 0;
    int backLost = 0;
    int backDoubledInA = 0;
    int backWireDoubles = 0;
    for (const int number : qAsConst(backConfirmed)) {
        backWireDoubles += qMax(0, backWire.value(number) - 1);
        backDoubledInA += qMax(0, backInA.value(number) - 1);
        if (!backInA.contains(number)) {
            ++backLost;
            problems << QStringLiteral("B's text %1 not in A").arg(number);
        }
    }
    int backOutOfOrder = 0;
    for (int i = 1; i < orderBackInA.size(); ++i)
        backOutOfOrder += orderBackInA.at(i) <= orderBackInA.at(i - 1) ? 1 : 0;
    report(QStringLiteral("A's texts: shown as written %1, killed while written %2 (of which stored %3), received by B %4; "
                          "shown failed %5 (the refused one %6, the rest written on a full disk), of those reached B %7")
               .arg(confirmed.size() - failedShown)
               .arg(uncertain.size())
               .arg(std::count_if(uncertain.cbegin(), uncertain.cend(), [&](int n) { return inB.contains(n); }))
               .arg(inB.size())
               .arg(failedShown)
               .arg(refusedNumber > 0 ? QStringLiteral("%1, state %2 in A").arg(refusedNumber).arg(stateA.value(refusedNumber))
                                      : QStringLiteral("not written"))
               .arg(failedArrived));
    report(QStringLiteral("A's texts: doubled on B's wire %1%5, doubled in B's store %2, in A's store %3, one text under two ids %4")
               .arg(wireDoubles)
               .arg(doubledInB)
               .arg(doubledInA)
               .arg(distinctIds)
               .arg(doubledOnWire.isEmpty() ? QString() : QStringLiteral(" (") + doubledOnWire.mid(0, 10).join(QLatin1Char(' ')) + QLatin1Char(')')));
    report(QStringLiteral("A's texts: lost %1, not sent in A %2, out of order in B %3, left in A's queue %4")
               .arg(lost)
               .arg(unsent)
               .arg(outOfOrder)
               .arg(fromA.waiting + (fromA.current == QLatin1String("-") ? 0 : 1)));
    report(QStringLiteral("B's texts: sent %1, received by A %2, lost %3, doubled on A's wire %4, in A's store %5, out of order in A %6")
               .arg(backConfirmed.size())
               .arg(backInA.size())
               .arg(backLost)
               .arg(backWireDoubles)
               .arg(backDoubledInA)
               .arg(backOutOfOrder));
    const QString reportFile = qEnvironmentVariable("KELVANI_SOAK_REPORT");
    if (!reportFile.isEmpty()) {
        QFile file(reportFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((figures.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QStringLiteral("; "))));
    QVERIFY2(converged, "A's queue did not empty, or a text shown (A's or B's) did not arrive");
    QCOMPARE(doubledInB, 0);
    QCOMPARE(doubledInA, 0);
    QCOMPARE(distinctIds, 0);
    QCOMPARE(outOfOrder, 0);
    QCOMPARE(backDoubledInA, 0);
    QCOMPARE(backOutOfOrder, 0);
    QVERIFY(confirmed.size() > 0);
    QVERIFY(refusedNumber > 0);
}

QTEST_GUILESS_MAIN(soak_SendQueue)
#include "soak_sendqueue.moc"
