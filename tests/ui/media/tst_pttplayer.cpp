#include "FakeVoiceBubble.h"
#include "support/MediaFixtures.h"
#include "media/PTTPlayer.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

// The voice-message player serving fake bubbles, playing through OpenAL Soft's null back end.
class tst_PTTPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pauseAndResume();
    void endResetsBubble();
    void sliderDragSeeks();
    void secondBubbleStopsFirst();
    void failedOpenOpensAgain();
    void lateEndOfPreviousMessage();
    void stopWhileIdleDoesNothing();
    void pausedUsesNoCpu();

private:
    MediaFixtures m_media;
    QString m_voice;
};

namespace {

constexpr int kPlayTimeoutMs = 10000;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

void tst_PTTPlayer::initTestCase()
{
    m_media.useNullOutput();
    m_voice = m_media.tone(QStringLiteral("voice.aac"), 1.5);
    QVERIFY(!m_voice.isEmpty());
}

void tst_PTTPlayer::cleanup()
{
    PTTPlayer::deleteInstance();
}

// Pausing from the bubble holds the message where it is; playing the same bubble again resumes
// from there without opening the file again, after asking the other players to stop.
void tst_PTTPlayer::pauseAndResume()
{
    FakeVoiceBubble bubble;
    QSignalSpy others(PTTPlayer::instance(), &PTTPlayer::stopOtherVoices);
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_VERIFY(bubble.lastPosition() > 0.3);
    emit bubble.pausePTT();
    // Reports already on their way still arrive; then nothing moves.
    QTest::qWait(300);
    const double pausedAt = bubble.lastPosition();
    QTest::qWait(300);
    QCOMPARE(bubble.lastPosition(), pausedAt);

    const int reports = bubble.positions.size();
    PTTPlayer::instance()->play(&bubble, m_voice);
    QCOMPARE(others.count(), 2);
    QTRY_VERIFY(bubble.positions.size() > reports);
    QVERIFY(bubble.positions.at(reports) > pausedAt);
    QCOMPARE(bubble.stops, 0);
    QVERIFY(qAbs(bubble.duration - 1.5) < 0.1);
}

// A voice message plays once: at its end the bubble is reset, and playing it again starts from
// the beginning with a fresh open.
void tst_PTTPlayer::endResetsBubble()
{
    FakeVoiceBubble bubble;
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_COMPARE_WITH_TIMEOUT(bubble.stops, 1, kPlayTimeoutMs);
    QVERIFY(bubble.lastPosition() > 1.3);

    bubble.positions.clear();
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_VERIFY(!bubble.positions.isEmpty());
    QVERIFY(bubble.positions.first() < 0.3);
}

// While the slider is held no time report pulls it away from the finger; on release the
// message seeks to where it was let go and plays on from there.
void tst_PTTPlayer::sliderDragSeeks()
{
    FakeVoiceBubble bubble;
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_VERIFY(!bubble.positions.isEmpty());
    emit bubble.posSliderPressed();
    QTest::qWait(100);
    const int reports = bubble.positions.size();
    emit bubble.posSliderValueChanged(1.0);
    QTest::qWait(200);
    QCOMPARE(bubble.positions.size(), reports);
    emit bubble.posSliderReleased();
    QTRY_VERIFY(bubble.positions.size() > reports);
    QVERIFY2(bubble.positions.at(reports) >= 1.0, qPrintable(QString::number(bubble.positions.at(reports))));
    QTRY_COMPARE_WITH_TIMEOUT(bubble.stops, 1, kPlayTimeoutMs);
}

// Only the bubble that asked last is served: the first is reset and hears nothing further.
void tst_PTTPlayer::secondBubbleStopsFirst()
{
    FakeVoiceBubble first;
    FakeVoiceBubble second;
    QSignalSpy others(PTTPlayer::instance(), &PTTPlayer::stopOtherVoices);
    PTTPlayer::instance()->play(&first, m_voice);
    QTRY_VERIFY(!first.positions.isEmpty());
    PTTPlayer::instance()->play(&second, m_voice);
    QCOMPARE(first.stops, 1);
    const int firstReports = first.positions.size();
    QTRY_VERIFY(!second.positions.isEmpty());
    QTest::qWait(200);
    QCOMPARE(first.positions.size(), firstReports);
    QCOMPARE(second.stops, 0);
    QCOMPARE(others.count(), 2);
}

// A file that cannot be played resets the bubble at once, so its next play opens the file
// again instead of resuming nothing.
void tst_PTTPlayer::failedOpenOpensAgain()
{
    FakeVoiceBubble bubble;
    const QString broken = m_media.writeText(QStringLiteral("broken.aac"), "not a voice\n");
    PTTPlayer::instance()->play(&bubble, broken);
    QCOMPARE(bubble.stops, 1);
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_VERIFY(!bubble.positions.isEmpty());
}

// The end of a message that was already on its way when another bubble took over is not the
// end of the new one: the new message plays on.
void tst_PTTPlayer::lateEndOfPreviousMessage()
{
    const QString shortVoice = m_media.tone(QStringLiteral("short.aac"), 0.3);
    QVERIFY(!shortVoice.isEmpty());
    FakeVoiceBubble first;
    FakeVoiceBubble second;
    PTTPlayer::instance()->play(&first, shortVoice);
    QTRY_VERIFY(!first.positions.isEmpty());
    // The message ends while this thread is busy, so its end waits in the queue.
    QThread::msleep(600);
    PTTPlayer::instance()->play(&second, m_voice);
    QCOMPARE(first.stops, 1);
    QTRY_VERIFY(second.lastPosition() > 0.5);
    QCOMPARE(second.stops, 0);
}

// The music and video players may stop this one at any time: idle, that does nothing.
void tst_PTTPlayer::stopWhileIdleDoesNothing()
{
    FakeVoiceBubble bubble;
    QSignalSpy pauses(PTTPlayer::instance(), &PTTPlayer::pause);
    PTTPlayer::instance()->stop();
    QCOMPARE(pauses.count(), 0);
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_COMPARE_WITH_TIMEOUT(bubble.stops, 1, kPlayTimeoutMs);
    PTTPlayer::instance()->stop();
    QCOMPARE(bubble.stops, 1);
    QCOMPARE(pauses.count(), 0);
}

// A paused message costs next to nothing: its threads wait rather than spin. One spinning
// thread would cost about the whole 2 s; the bound leaves room for the sound back end's own
// idle mixing and for a machine busy with other work, which inflates every wake-up.
void tst_PTTPlayer::pausedUsesNoCpu()
{
    FakeVoiceBubble bubble;
    PTTPlayer::instance()->play(&bubble, m_voice);
    QTRY_VERIFY(bubble.lastPosition() > 0.2);
    emit bubble.pausePTT();
    QTest::qWait(200);
    const double before = cpuSeconds();
    QTest::qWait(2000);
    const double used = cpuSeconds() - before;
    qInfo("CPU used over 2 s while paused: %.3f s", used);
    QVERIFY2(used < 0.2, qPrintable(QString::number(used)));
}

QTEST_GUILESS_MAIN(tst_PTTPlayer)
#include "tst_pttplayer.moc"
