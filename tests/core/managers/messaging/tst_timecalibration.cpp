#include "managers/messaging/DateTimeCalibrator.h"
#include "managers/messaging/DateTimeChangeDetector.h"
#include "model/control/SelfSeenMessage.h"
#include "runtime/Globals.h"
#include "runtime/ServerClockNotice.h"
#include "runtime/ServerTime.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("alice");
const QString kOwnJid = QStringLiteral("alice@chat.test/desktopqt_d1");
const QString kProbeId = QStringLiteral("probe-1");

// A calibrator on a hand-set clock, with a time-sync message out under `id`.
struct Measuring {
    qint64 now = 1000000;
    DateTimeCalibrator calibrator;
    Message probe;

    explicit Measuring(const QString &id = kProbeId)
    {
        calibrator.setClockForTests([this] { return now; });
        send(id);
    }
    void send(const QString &id)
    {
        probe = Message();
        calibrator.buildTimeSyncMessage(&probe);
        probe.setMessageId(id);
        calibrator.timeSyncMessageSent(id, kOwnJid);
    }
    // The server's relay of the probe, written at `written` (local) and stamped by the
    // server with `serverTime`.
    Message echo(qint64 written, qint64 serverTime) const
    {
        Message copy = probe;
        SelfSeenMessage record(copy);
        record.setMsgTimestamp(written);
        copy.mergeJsonObject(record.toJson());
        copy.setSendTimeInGmt(serverTime);
        return copy;
    }
};

// The calibrator and its detector on the test's wall and monotonic clocks.
void useClocks(DateTimeCalibrator &calibrator, const qint64 &wall, const qint64 &monotonic)
{
    calibrator.setClockForTests([&wall] { return wall; });
    calibrator.detector().setClocksForTests([&wall] { return wall; }, [&monotonic] { return monotonic; });
}

// One measurement, its echo stamped `serverTime` by the server and back at once.
bool measure(DateTimeCalibrator &calibrator, qint64 serverTime)
{
    Message probe;
    if (!calibrator.buildTimeSyncMessage(&probe))
        return false;
    probe.setMessageId(kProbeId);
    probe.setSendTimeInGmt(serverTime);
    calibrator.timeSyncMessageSent(kProbeId, kOwnJid);
    return calibrator.processTimeSyncMessage(probe, kOwnJid);
}

} // namespace

class tst_TimeCalibration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void echoSetsTheOffset_data();
    void echoSetsTheOffset();
    void slowEchoesEndWithTheBestOne();
    void echoIsTakenOnlyFromTheOwnAddress_data();
    void echoIsTakenOnlyFromTheOwnAddress();
    void missingOrGivenUpEchoEndsTheMeasurement();
    void clockJumpAsksForANewMeasurement_data();
    void clockJumpAsksForANewMeasurement();
    void clockJumpIsTakenBackBeforeTheNextStamp_data();
    void clockJumpIsTakenBackBeforeTheNextStamp();
    void keptOffsetTakesBackAClockMovedWhileAway_data();
    void keptOffsetTakesBackAClockMovedWhileAway();
};

void tst_TimeCalibration::initTestCase()
{
    Globals::setUserName(kUser);
}

void tst_TimeCalibration::init()
{
    ServerTime::setOffset(0);
}

// The echo measures the offset: half the round trip is added to the server's stamp; an
// echo more than 1000 ms late (or with the clock run backwards) is no measurement and a
// new time-sync message is asked for.
void tst_TimeCalibration::echoSetsTheOffset_data()
{
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<qint64>("serverLead");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("offset");
    // now = written + delay; serverTime = written + serverLead.
    QTest::newRow("400 ms, server 900 ms ahead of the writing") << qint64(400) << qint64(900) << true << qint64(700);
    QTest::newRow("401 ms rounds the half down") << qint64(401) << qint64(0) << true << qint64(200 - 401);
    QTest::newRow("exactly 1000 ms is taken") << qint64(1000) << qint64(2000) << true << qint64(1500);
    QTest::newRow("1001 ms is too late") << qint64(1001) << qint64(0) << false << qint64(0);
    QTest::newRow("the clock ran backwards") << qint64(-5) << qint64(0) << false << qint64(0);
}

void tst_TimeCalibration::echoSetsTheOffset()
{
    QFETCH(qint64, delay);
    QFETCH(qint64, serverLead);
    QFETCH(bool, accepted);
    QFETCH(qint64, offset);
    Measuring m;
    QSignalSpy offsets(&m.calibrator, &DateTimeCalibrator::timeOffsetChanged);
    QSignalSpy again(&m.calibrator, &DateTimeCalibrator::needSyncAgain);
    QSignalSpy ended(&m.calibrator, &DateTimeCalibrator::calibrationEnded);
    const qint64 written = m.now;
    m.now = written + delay;
    QVERIFY(m.calibrator.processTimeSyncMessage(m.echo(written, written + serverLead), kOwnJid));
    QCOMPARE(m.calibrator.isSynced(), accepted);
    QCOMPARE(ended.count(), accepted ? 1 : 0);
    QCOMPARE(again.count(), accepted ? 0 : 1);
    QCOMPARE(offsets.count(), accepted ? 1 : 0);
    QCOMPARE(ServerTime::offset(), offset);
    if (accepted) {
        QCOMPARE(offsets.first().first().toLongLong(), offset);
        QVERIFY(m.calibrator.detector().isActive());
        // Synced, no further time-sync message is built.
        Message again;
        QVERIFY(!m.calibrator.buildTimeSyncMessage(&again));
    }
}

// Calibration is bounded: three slow echoes end it with the best (quickest) of them, so
// the queue is not held back by a slow server for ever.
void tst_TimeCalibration::slowEchoesEndWithTheBestOne()
{
    Measuring m(QStringLiteral("p1"));
    QSignalSpy again(&m.calibrator, &DateTimeCalibrator::needSyncAgain);
    QSignalSpy ended(&m.calibrator, &DateTimeCalibrator::calibrationEnded);
    // Each echo on its own would give the offset in `offsets`.
    const qint64 delays[] = {3000, 1500, 2200};
    const qint64 offsets[] = {7000, 10000, 4000};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            m.send(QStringLiteral("p%1").arg(i + 1));
        const qint64 written = m.now;
        m.now = written + delays[i];
        QVERIFY(m.calibrator.processTimeSyncMessage(m.echo(written, written + offsets[i] + delays[i] / 2), kOwnJid));
        m.now += 1;
    }
    QCOMPARE(again.count(), 2);
    QCOMPARE(ended.count(), 1);
    QVERIFY(m.calibrator.isSynced());
    QCOMPARE(ServerTime::offset(), qint64(10000));
}

// Only the server's relay of the outstanding time-sync message sets the clock: a
// self-seen record from anyone else, from another device of the user, or with another id
// is an ordinary incoming message and changes nothing.
void tst_TimeCalibration::echoIsTakenOnlyFromTheOwnAddress_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("taken");
    QTest::newRow("own full address") << kOwnJid << kProbeId << true;
    QTest::newRow("own address in other case") << QStringLiteral("Alice@Chat.Test/desktopqt_d1") << kProbeId << true;
    QTest::newRow("another user") << QStringLiteral("mallory@chat.test/desktopqt_d1") << kProbeId << false;
    QTest::newRow("another device of the user") << QStringLiteral("alice@chat.test/desktopqt_d2") << kProbeId << false;
    QTest::newRow("the bare address") << QStringLiteral("alice@chat.test") << kProbeId << false;
    QTest::newRow("another id") << kOwnJid << QStringLiteral("probe-0") << false;
}

void tst_TimeCalibration::echoIsTakenOnlyFromTheOwnAddress()
{
    QFETCH(QString, sender);
    QFETCH(QString, id);
    QFETCH(bool, taken);
    Measuring m;
    QSignalSpy offsets(&m.calibrator, &DateTimeCalibrator::timeOffsetChanged);
    Message echo = m.echo(m.now, m.now + 3600000);
    echo.setMessageId(id);
    QCOMPARE(m.calibrator.processTimeSyncMessage(echo, sender), taken);
    QCOMPARE(offsets.count(), taken ? 1 : 0);
    QCOMPARE(m.calibrator.isSynced(), taken);
    QCOMPARE(m.calibrator.isMeasuring(), !taken);
}

// No echo holds nothing back for long: an echo that never comes counts as a failed try,
// and three of them, or a time-sync message the client gave up, end the measurement
// with the offset unchanged.
void tst_TimeCalibration::missingOrGivenUpEchoEndsTheMeasurement()
{
    Measuring m;
    ServerTime::setOffset(42);
    m.calibrator.setEchoWaitForTests(20);
    m.send(kProbeId);
    QSignalSpy again(&m.calibrator, &DateTimeCalibrator::needSyncAgain);
    QSignalSpy ended(&m.calibrator, &DateTimeCalibrator::calibrationEnded);
    connect(&m.calibrator, &DateTimeCalibrator::needSyncAgain, this, [&m] { m.send(QStringLiteral("next")); });
    QVERIFY(ended.wait(2000));
    QCOMPARE(again.count(), 2);
    QVERIFY(!m.calibrator.isSynced());
    QVERIFY(!m.calibrator.isMeasuring());
    QCOMPARE(ServerTime::offset(), qint64(42));

    m.send(QStringLiteral("given-up"));
    m.calibrator.timeSyncGivenUp();
    QCOMPARE(ended.count(), 2);
    QVERIFY(!m.calibrator.isMeasuring());
    QCOMPARE(again.count(), 2);
}

// The wall clock is compared with a monotonic one every second: a jump beyond 10 ms (or a
// drift that has added up to it) is reported, and the calibrator measures again.
void tst_TimeCalibration::clockJumpAsksForANewMeasurement_data()
{
    QTest::addColumn<qint64>("wallStep");
    QTest::addColumn<int>("checksBeforeReport");
    QTest::addColumn<qint64>("change");
    // Each check advances the monotonic clock by 1000 ms and the wall clock by wallStep.
    QTest::newRow("set forward one hour") << qint64(1000 + 3600000) << 1 << qint64(-3600000);
    QTest::newRow("set back a minute") << qint64(1000 - 60000) << 1 << qint64(60000);
    QTest::newRow("drift of 1 ms a second") << qint64(1001) << 11 << qint64(-11);
    QTest::newRow("10 ms a second is jitter once, a jump twice") << qint64(1010) << 2 << qint64(-20);
}

void tst_TimeCalibration::clockJumpAsksForANewMeasurement()
{
    QFETCH(qint64, wallStep);
    QFETCH(int, checksBeforeReport);
    QFETCH(qint64, change);
    qint64 wall = 5000000;
    qint64 monotonic = 0;
    DateTimeCalibrator calibrator;
    useClocks(calibrator, wall, monotonic);
    DateTimeChangeDetector &detector = calibrator.detector();
    // Synced by a measurement, which starts the checks.
    QVERIFY(measure(calibrator, wall));
    QVERIFY(calibrator.isSynced());

    QSignalSpy changes(&detector, &DateTimeChangeDetector::timeChanged);
    QSignalSpy again(&calibrator, &DateTimeCalibrator::needSyncAgain);
    const qint64 offsetBefore = ServerTime::offset();
    for (int i = 0; i < checksBeforeReport; ++i) {
        QCOMPARE(changes.count(), 0);
        wall += wallStep;
        monotonic += 1000;
        detector.check();
    }
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toLongLong(), change);
    QCOMPARE(again.count(), 1);
    QVERIFY(!calibrator.isSynced());
    // The server's clock did not move with the local one: the offset takes it back at once.
    QCOMPARE(ServerTime::offset(), offsetBefore + change);
    // A new reference: the same check again finds nothing.
    detector.check();
    QCOMPARE(changes.count(), 1);
}

void tst_TimeCalibration::clockJumpIsTakenBackBeforeTheNextStamp_data()
{
    QTest::addColumn<bool>("measured");
    QTest::addColumn<qint64>("jump");
    QTest::newRow("measured, then set 14 h forward") << true << qint64(14 * 3600000LL);
    QTest::newRow("measured, then set 14 h back") << true << qint64(-14 * 3600000LL);
    // A run that never reached the chat server stamps its queued texts by the clock too.
    QTest::newRow("never measured, set 14 h forward") << false << qint64(14 * 3600000LL);
}

// A jump of the local clock moves the server-corrected clock by nothing: it is taken back
// from the offset as soon as it is seen, and it is looked for just before a stamp is taken,
// not only at the next second's check, so that a text typed right after the jump is not
// stamped 14 h off (it would sort above or below everything typed since). Whoever shows
// times hears once that the clock moved, to draw its days again.
void tst_TimeCalibration::clockJumpIsTakenBackBeforeTheNextStamp()
{
    QFETCH(bool, measured);
    QFETCH(qint64, jump);
    qint64 wall = 5000000;
    qint64 monotonic = 0;
    DateTimeCalibrator calibrator;
    useClocks(calibrator, wall, monotonic);
    // What stamps a text: the clock looked at, then the corrected time read.
    const auto stamp = [&] {
        calibrator.checkClock();
        return wall + ServerTime::offset();
    };
    // Nobody looks before the clock is watched: no reference, nothing to compare with.
    QCOMPARE(stamp(), wall);
    calibrator.watchClock();
    if (measured)
        QVERIFY(measure(calibrator, wall + 700));
    QSignalSpy notices(ServerClockNotice::instance(), &ServerClockNotice::moved);
    const qint64 before = stamp();
    // 200 ms later by the monotonic clock, within the same second's check.
    monotonic += 200;
    wall += 200 + jump;
    QCOMPARE(stamp(), before + 200);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.first().first().toLongLong(), -jump);
    // Taken back once: the next stamp and check find nothing new.
    monotonic += 100;
    wall += 100;
    QCOMPARE(stamp(), before + 300);
    QCOMPARE(notices.count(), 1);
}

void tst_TimeCalibration::keptOffsetTakesBackAClockMovedWhileAway_data()
{
    constexpr qint64 kHours14 = 14 * 3600000LL;
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<QString>("nextBoot");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<qint64>("expected");
    const QString boot = QStringLiteral("boot-1");
    // The kept offset is -14 h: measured while the clock was 14 h ahead.
    QTest::newRow("put right while away") << -kHours14 << boot << QString() << qint64(0);
    QTest::newRow("set 14 h forward while away") << kHours14 << boot << QString() << -2 * kHours14;
    QTest::newRow("not moved") << qint64(0) << boot << QString() << -kHours14;
    QTest::newRow("a few ms of reading jitter") << qint64(5) << boot << QString() << -kHours14;
    // Another start of the machine: its clock since the start tells nothing of the wall clock.
    QTest::newRow("machine started again") << -kHours14 << QStringLiteral("boot-2") << QString() << -kHours14;
    // Kept by an earlier version, or written apart from its offset (a kill between the two).
    QTest::newRow("no reference") << -kHours14 << boot << QStringLiteral("-") << -kHours14;
    QTest::newRow("a reference for another offset") << -kHours14 << boot << QStringLiteral("other") << -kHours14;
    QTest::newRow("damaged reference") << -kHours14 << boot << QStringLiteral("boot-1 12ab -50400000") << -kHours14;
}

// The clock may be moved while the program is not running, where no detector sees it: the
// offset kept from the last run is then off by the move, and every text the next run stamps
// before it has measured (offline, or before the echo) would sort 14 hours away from the
// ones before it. The machine's clock since its start, kept beside the offset, tells the move
// (on the same start of the machine), and it is taken back as a jump seen while running is;
// a reference that cannot be trusted leaves the kept offset as it is.
void tst_TimeCalibration::keptOffsetTakesBackAClockMovedWhileAway()
{
    QFETCH(qint64, moved);
    QFETCH(QString, nextBoot);
    QFETCH(QString, reference);
    QFETCH(qint64, expected);
    constexpr qint64 kKept = -14 * 3600000LL;
    qint64 wall = 1798400000000;
    qint64 boot = 5000000;
    QString kept;
    {
        DateTimeCalibrator last;
        last.setClockForTests([&wall] { return wall; });
        last.setBootClockForTests([&boot] { return boot; }, QStringLiteral("boot-1"));
        kept = last.clockReference(kKept);
    }
    QVERIFY(!kept.isEmpty());
    if (reference == QLatin1String("-"))
        kept.clear();
    else if (reference == QLatin1String("other"))
        kept = kept.section(QLatin1Char(' '), 0, 1) + QStringLiteral(" 0");
    else if (!reference.isEmpty())
        kept = reference;
    // An hour later, the wall clock moved meanwhile.
    wall += 3600000 + moved;
    boot += 3600000;
    DateTimeCalibrator next;
    next.setClockForTests([&wall] { return wall; });
    next.setBootClockForTests([&boot] { return boot; }, nextBoot);
    next.applyKeptOffset(kKept, kept);
    QCOMPARE(ServerTime::offset(), expected);
}

QTEST_GUILESS_MAIN(tst_TimeCalibration)
#include "tst_timecalibration.moc"
