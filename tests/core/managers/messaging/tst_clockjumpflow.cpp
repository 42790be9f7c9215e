// The program's own core (kelvani-soakclient, a process of its own) on a device whose clock is
// 14 hours ahead, then put right (libfaketime's clock file, the monotonic clock left alone),
// chatting on a private prosody with a partner (a raw messaging client in this process) whose
// clock is right. The chat server stamps its own time on the time-sync echo, as the service's
// does, so the program measures how far its clock is off and stamps its texts with the
// server's time; when the clock is put right it sees the jump, measures again, and the texts
// of both sides stay in the order they were written.
#include "localstack/ProsodyRig.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "support/ChatAccount.h"
#include "support/ProgramEnvironment.h"
#include "support/TestSupport.h"
#include "support/WebApiServerRig.h"
#include "xmpp/KelvaniXMPPMessage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <functional>

namespace {

const QString kPasswordA = QStringLiteral("clock-a-chat-pw");
const QString kUserB = QStringLiteral("clockpeer");
const QString kPasswordB = QStringLiteral("clock-b-chat-pw");
const QString kTextPrefix = QStringLiteral("soak text ");
const QByteArray kClockAhead = "+14h";
const QByteArray kClockRight = "+0";
constexpr qint64 kAheadMs = 14 * 3600 * 1000LL;
// The partner's texts are numbered from here, the program's from 1.
constexpr int kPartnerBase = 1000;
// How far a measured offset and a stamp may be from the server's clock: the loopback's delay
// and the time between a stamp and its check.
constexpr qint64 kToleranceMs = 2000;
// A stamp later than the one before by at least this: a measurement's error stays well under.
constexpr qint64 kStampGapMs = 250;
constexpr int kWaitMs = 30000;

} // namespace

class tst_ClockJumpFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsKeepTheirOrderThroughAClockAheadAndPutRight();
    void aClockPutRightWhileTheProgramWasClosed();

private:
    bool waitForLine(const std::function<bool(const QString &)> &matches, int ms = kWaitMs);
    // The program writes text `number`; its stamp as the partner received it.
    qint64 programWrites(int number);
    // The partner writes text `number` stamped `stamp`, and the program takes it.
    void partnerWrites(int number, qint64 stamp);
    // The chat as the program stored it, oldest first: each text's number and stamp.
    QList<QPair<int, qint64>> storedChat();
    void readLines();
    // Starts the program; false unless it printed `line` (a start, a measurement) in time.
    bool startProgram(const std::function<bool(const QString &)> &until);
    bool stopProgram();

    ProsodyRig rig;
    WebApiServerRig web;
    QString userA;
    QString home;
    QString clockFile;
    std::unique_ptr<ChatAccount> partner;
    QHash<int, qint64> partnerReceived;
    QProcess program;
    QByteArray pending;
    QStringList lines;
};

void tst_ClockJumpFlow::initTestCase()
{
    if (!ProgramEnvironment::canFakeClock())
        QSKIP("libfaketime is missing (apt-get install faketime)");
    QVERIFY(web.isReady());
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    userA = web.service.issuedUsername();
    QVERIFY2(rig.addAccount(userA, kPasswordA), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kUserB, kPasswordB), qPrintable(rig.errorString()));
    web.service.setChatServers({rig.serverRecord(userA, kPasswordA)});

    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
    partner = std::make_unique<ChatAccount>();
    QVERIFY2(partner->signIn(rig, kUserB, kPasswordB, QStringLiteral("clockpeerdevice")), qPrintable(rig.serverLog()));
    connect(&partner->client, &KelvaniXMPPClient::receivedKelvani, this, [this](const Message &message) {
        if (message.messageBody().startsWith(kTextPrefix))
            partnerReceived.insert(message.messageBody().mid(kTextPrefix.size()).toInt(), message.sendTimeInGmt());
    });

    home = QDir::homePath() + QStringLiteral("/clock-a");
    QVERIFY(QDir().mkpath(home));
    clockFile = home + QStringLiteral("/faketime");
    QVERIFY(ProgramEnvironment::moveClock(clockFile, kClockAhead));
    QProcessEnvironment environment = ProgramEnvironment::inHome(home, web.server.baseUrl(), rig.certificateDerPath());
    environment.insert(QStringLiteral("KELVANI_SOAK_USERNAME"), userA);
    environment.insert(QStringLiteral("KELVANI_SOAK_TOKEN"), web.service.issuedToken());
    ProgramEnvironment::fakeClock(&environment, clockFile);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&program, &QProcess::readyReadStandardOutput, this, &tst_ClockJumpFlow::readLines);
}

void tst_ClockJumpFlow::cleanupTestCase()
{
    if (!stopProgram())
        program.kill();
    program.waitForFinished(5000);
    if (rig.isRunning())
        rig.resume();
}

bool tst_ClockJumpFlow::startProgram(const std::function<bool(const QString &)> &until)
{
    program.start(TestSupport::builtProgram(QStringLiteral("tools/testprograms/kelvani-soakclient")), {kUserB});
    return waitForLine(until);
}

bool tst_ClockJumpFlow::stopProgram()
{
    if (program.state() == QProcess::NotRunning)
        return true;
    // The end of its input ends it, as a user quits.
    program.closeWriteChannel();
    return program.waitForFinished(kWaitMs);
}

void tst_ClockJumpFlow::readLines()
{
    pending += program.readAllStandardOutput();
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        lines << QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
    }
}

bool tst_ClockJumpFlow::waitForLine(const std::function<bool(const QString &)> &matches, int ms)
{
    const int from = lines.size();
    return QTest::qWaitFor([&] {
        for (int i = from; i < lines.size(); ++i) {
            if (matches(lines.at(i)))
                return true;
        }
        return false;
    }, ms);
}

qint64 tst_ClockJumpFlow::programWrites(int number)
{
    program.write(QStringLiteral("send %1\n").arg(number).toUtf8());
    if (!QTest::qWaitFor([&] { return partnerReceived.contains(number); }, kWaitMs))
        return 0;
    return partnerReceived.value(number);
}

void tst_ClockJumpFlow::partnerWrites(int number, qint64 stamp)
{
    Message text(MessageMajorType::SimpleChat, kUserB, QString(), kTextPrefix + QString::number(number));
    text.setMessageId(QStringLiteral("clockpeer-%1").arg(number));
    text.setSendTimeInGmt(stamp);
    text.setFrom(userA);
    QVERIFY(partner->client.sendPacket(KelvaniXMPPMessage(text, QString())));
    const QString wire = QStringLiteral("wire %1 ").arg(number);
    QVERIFY2(waitForLine([&](const QString &line) { return line.startsWith(wire); }), qPrintable(lines.join('\n')));
}

QList<QPair<int, qint64>> tst_ClockJumpFlow::storedChat()
{
    QList<QPair<int, qint64>> chat;
    const int from = lines.size();
    program.write("dump\n");
    if (!waitForLine([](const QString &line) { return line.startsWith(QLatin1String("dumped ")); }))
        return chat;
    for (int i = from; i < lines.size(); ++i) {
        // "stored <n> <id> <state> <in|out> <time>"
        const QStringList words = lines.at(i).split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("stored") && words.value(1) != QLatin1String("-"))
            chat << qMakePair(words.value(1).toInt(), words.value(5).toLongLong());
    }
    return chat;
}

// A device 14 hours ahead learns at its connection how far off it is (the server stamps its own
// time on the echo that times the clock), so its texts carry the server's time and sort among
// the partner's by when they were written; once the clock is put right the jump is seen, the
// clock is measured again, and the later texts of both sides go below the earlier ones,
// nothing reordered and no stamp 14 hours off. Were the echo to carry the client's own stamp,
// the program would measure no offset: its texts would sort above the partner's, and after
// the clock is put right it would stamp 14 hours ahead for good.
void tst_ClockJumpFlow::textsKeepTheirOrderThroughAClockAheadAndPutRight()
{
    const auto measured = [](const QString &line) {
        return line.startsWith(QLatin1String("ready "))
            && qAbs(line.section(QLatin1Char(' '), 1).toLongLong() + kAheadMs) < kToleranceMs;
    };
    QVERIFY2(startProgram(measured), qPrintable(lines.join('\n')));

    QList<int> written;
    qint64 last = 0;
    // Each text stamped after the one before by more than a measurement's error.
    const auto nextStampDue = [&last] {
        return QTest::qWaitFor([&last] { return QDateTime::currentMSecsSinceEpoch() > last + kStampGapMs; },
                               int(kToleranceMs));
    };
    const auto own = [&](int number) {
        QVERIFY(nextStampDue());
        last = programWrites(number);
        QVERIFY2(qAbs(last - QDateTime::currentMSecsSinceEpoch()) < kToleranceMs,
                 qPrintable(QStringLiteral("text %1 stamped %2 ms off").arg(number)
                                .arg(last - QDateTime::currentMSecsSinceEpoch())));
        written << number;
    };
    const auto partners = [&](int number) {
        QVERIFY(nextStampDue());
        last = QDateTime::currentMSecsSinceEpoch();
        partnerWrites(number, last);
        written << number;
    };
    // A failure inside a step ends the test here, not at the next step.
    const auto step = [](const std::function<void()> &write) {
        write();
        return !QTest::currentTestFailed();
    };
    QVERIFY(step([&] { own(1); }));
    QVERIFY(step([&] { partners(kPartnerBase + 1); }));
    QVERIFY(step([&] { own(2); }));
    QVERIFY(step([&] { partners(kPartnerBase + 2); }));

    QVERIFY(ProgramEnvironment::moveClock(clockFile, kClockRight));
    const auto putRight = [](const QString &line) {
        return line.startsWith(QLatin1String("ready ")) && qAbs(line.section(QLatin1Char(' '), 1).toLongLong()) < kToleranceMs;
    };
    QVERIFY2(waitForLine(putRight), qPrintable(lines.join('\n')));
    QVERIFY(step([&] { own(3); }));
    QVERIFY(step([&] { partners(kPartnerBase + 3); }));
    QVERIFY(step([&] { own(4); }));

    const QList<QPair<int, qint64>> chat = storedChat();
    QList<int> order;
    for (const auto &row : chat) {
        order << row.first;
        QVERIFY2(qAbs(row.second - QDateTime::currentMSecsSinceEpoch()) < kAheadMs / 2,
                 qPrintable(QStringLiteral("text %1 stored with the stamp %2").arg(row.first).arg(row.second)));
    }
    QCOMPARE(order, written);
}

// The clock put right while the program was closed, which no detector sees: the offset the
// last run kept (-14 h, measured while the clock was ahead) is off by the move. Started
// without its chat server (the text is stamped before any measurement can be made), the
// program takes the move back from the kept offset by the machine's clock since its start,
// kept beside it, so its text is stamped with the server's time and goes below the chat's
// earlier texts, and stays there once it is sent. With the offset taken as kept, the text is
// stamped 14 hours in the past and goes to the very top of the chat's history.
void tst_ClockJumpFlow::aClockPutRightWhileTheProgramWasClosed()
{
    QVERIFY(stopProgram());
    QVERIFY(ProgramEnvironment::moveClock(clockFile, kClockAhead));
    QVERIFY2(startProgram([](const QString &line) {
        return line.startsWith(QLatin1String("ready "))
            && qAbs(line.section(QLatin1Char(' '), 1).toLongLong() + kAheadMs) < kToleranceMs;
    }), qPrintable(lines.join('\n')));
    QVERIFY(stopProgram());
    QVERIFY(ProgramEnvironment::moveClock(clockFile, kClockRight));
    QVERIFY(rig.pause());
    QVERIFY2(startProgram([](const QString &line) { return line == QLatin1String("loaded"); }),
             qPrintable(lines.join('\n')));
    constexpr int kNumber = 9;
    program.write(QStringLiteral("send %1\n").arg(kNumber).toUtf8());
    const QString queued = QStringLiteral("queued %1").arg(kNumber);
    QVERIFY(waitForLine([&](const QString &line) { return line == queued; }));
    const qint64 typed = QDateTime::currentMSecsSinceEpoch();
    for (const bool sent : {false, true}) {
        if (sent) {
            QVERIFY(rig.resume());
            QVERIFY(QTest::qWaitFor([&] { return partnerReceived.contains(kNumber); }, kWaitMs));
        }
        const QList<QPair<int, qint64>> chat = storedChat();
        QVERIFY(!chat.isEmpty());
        QCOMPARE(chat.last().first, kNumber);
        QVERIFY2(qAbs(chat.last().second - typed) < kToleranceMs,
                 qPrintable(QStringLiteral("stamped %1 ms off").arg(chat.last().second - typed)));
    }
}

QTEST_GUILESS_MAIN(tst_ClockJumpFlow)
#include "tst_clockjumpflow.moc"
