#include "support/MediaFixtures.h"
#include "PlaybackLog.h"
#include "WaveRecording.h"
#include "media/AudioPlayer.h"

#include <QElapsedTimer>
#include <QtTest>

// The output thread heard through OpenAL Soft's wave writer: what a user would hear is the WAV
// file each playback leaves behind, measured here for length, pitch, gaps and level.
class tst_AudioPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsWholeFile();
    void pauseFallsSilent();
    void seekLandsWhereAsked();
    void seekAfterEndPlaysAgain();
    void volumeScalesSamples();
    void shortFilesEnd_data();
    void shortFilesEnd();
    void refusedFileLeavesNothingOpen();
    void nothingOfStoppedFileReachesNext();

private:
    // Waits for the `ends`-th end of the file, lets the last buffers play out, stops (which
    // finishes the WAV file) and reads what was heard; false when the end does not come or
    // comes more often, or the recording is unreadable.
    bool heardUntilEnd(AudioPlayer &player, const PlaybackLog &log, int ends, WaveRecording &wave);
    // Plays `path` from the start to its end, as above.
    bool playToEnd(AudioPlayer &player, PlaybackLog &log, const QString &path, WaveRecording &wave);

    MediaFixtures m_media;
    QString m_wavePath;
};

namespace {

constexpr double kMp3FrameSeconds = 1152.0 / 44100;
constexpr int kPlayTimeoutMs = 15000;

} // namespace

void tst_AudioPlayer::initTestCase()
{
    m_wavePath = QDir(m_media.folder()).filePath(QStringLiteral("heard.wav"));
    m_media.useWaveOutput(m_wavePath);
}

bool tst_AudioPlayer::heardUntilEnd(AudioPlayer &player, const PlaybackLog &log, int ends, WaveRecording &wave)
{
    const bool ended = QTest::qWaitFor([&log, ends] { return log.ends >= ends; }, kPlayTimeoutMs);
    // The last buffers play out before the device closes and the file is finished.
    QTest::qWait(200);
    player.stop();
    return ended && log.ends == ends && wave.read(m_wavePath);
}

bool tst_AudioPlayer::playToEnd(AudioPlayer &player, PlaybackLog &log, const QString &path, WaveRecording &wave)
{
    log.listen(&player);
    return player.setFilePath(path) && heardUntilEnd(player, log, 1, wave);
}

// A 3-second 440 Hz mp3 is heard for about 3 seconds at 440 Hz; the time reports start after
// the first buffer played, four frames in, with four clocks before them, carry the duration,
// never go back, and the end comes once.
void tst_AudioPlayer::playsWholeFile()
{
    const QString path = m_media.tone(QStringLiteral("a440.mp3"), 3);
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    WaveRecording wave;
    QVERIFY(playToEnd(player, log, path, wave));
    const double heard = wave.lastSound() - wave.firstSound();
    QVERIFY2(qAbs(heard - 3.0) < 0.2, qPrintable(QString::number(heard)));
    QCOMPARE(wave.dominantFrequency(wave.firstSound() + 1, wave.firstSound() + 2), 440);

    QCOMPARE(log.ends, 1);
    QVERIFY(!log.timeReports.isEmpty());
    const PlaybackLog::TimeReport first = log.timeReports.first();
    // Four frames, the first shortened by the encoder's delay that the decoder drops.
    QVERIFY2(first.position > 3 * kMp3FrameSeconds && first.position <= 4 * kMp3FrameSeconds + 1e-9,
             qPrintable(QString::number(first.position)));
    QCOMPARE(first.clocksBefore, 4);
    double previous = 0;
    for (const PlaybackLog::TimeReport &report : qAsConst(log.timeReports)) {
        QVERIFY(qAbs(report.duration - 3.0) < 0.1);
        QVERIFY(report.position >= previous);
        previous = report.position;
    }
    QVERIFY2(qAbs(previous - 3.0) < 0.1, qPrintable(QString::number(previous)));
    QCOMPARE(log.clocks.size(), log.timeReports.size() + 3);
}

// Pausing stops the sound within a few frames (what the source holds plays out) and resuming
// goes on from there: the file is heard whole, with a silence where the pause was.
void tst_AudioPlayer::pauseFallsSilent()
{
    const QString path = m_media.tone(QStringLiteral("pause.mp3"), 2);
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    log.listen(&player);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.setFilePath(path));
    QTRY_VERIFY(log.lastPosition() > 0.5);
    const double pausedAt = clock.elapsed() / 1000.0;
    player.pause();
    QTest::qWait(800);
    player.unPause();
    WaveRecording wave;
    QVERIFY(heardUntilEnd(player, log, 1, wave));
    const WaveRecording::Gap gap = wave.longestGap();
    QVERIFY2(gap.length > 0.5, qPrintable(QString::number(gap.length)));
    // The device opened a moment before the clock started; a few frames and the mixer's own
    // latency pass before the silence.
    QVERIFY2(gap.start - pausedAt < 0.35, qPrintable(QString("%1 %2").arg(gap.start).arg(pausedAt)));
    const double heard = wave.lastSound() - wave.firstSound() - gap.length;
    QVERIFY2(qAbs(heard - 2.0) < 0.2, qPrintable(QString::number(heard)));
}

// A seek lands where asked: in a tone that changes pitch every second, a seek to the fourth
// second is heard at that second's pitch, for the one second left, and its time report comes
// at once with the new position.
void tst_AudioPlayer::seekLandsWhereAsked()
{
    // 300 Hz in the first second, 500 in the second, 700 and 900 after.
    const QString path = m_media.make(
        QStringLiteral("steps.mp3"), {"-f", "lavfi", "-i", "aevalsrc=0.3*sin(2*PI*(300+200*floor(t))*t):s=44100:d=4"});
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    log.listen(&player);
    QVERIFY(player.setFilePath(path));
    player.setSeek(3.0);
    QVERIFY(!log.timeReports.isEmpty());
    QCOMPARE(log.timeReports.first().position, 3.0);
    WaveRecording wave;
    QVERIFY(heardUntilEnd(player, log, 1, wave));
    // What the source held before the seek may sound first, a few frames long.
    QCOMPARE(wave.dominantFrequency(wave.firstSound() + 0.2, wave.lastSound()), 900);
    const double heard = wave.lastSound() - wave.firstSound();
    QVERIFY2(heard > 0.8 && heard < 1.3, qPrintable(QString::number(heard)));
}

// At its end the player pauses itself; a seek back followed by a resume plays the file again
// from there (what the music player does to start a track over), and the end comes again.
void tst_AudioPlayer::seekAfterEndPlaysAgain()
{
    const QString path = m_media.tone(QStringLiteral("again.mp3"), 1);
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    log.listen(&player);
    QVERIFY(player.setFilePath(path));
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, kPlayTimeoutMs);
    QTest::qWait(500);
    player.setSeek(0);
    player.unPause();
    WaveRecording wave;
    QVERIFY(heardUntilEnd(player, log, 2, wave));
    const WaveRecording::Gap gap = wave.longestGap();
    QVERIFY2(gap.length > 0.3, qPrintable(QString::number(gap.length)));
    const double heard = wave.lastSound() - wave.firstSound() - gap.length;
    QVERIFY2(qAbs(heard - 2.0) < 0.2, qPrintable(QString::number(heard)));
}

// The volume scales the samples heard: a quarter of the gain gives a quarter of the level.
void tst_AudioPlayer::volumeScalesSamples()
{
    const QString path = m_media.tone(QStringLiteral("volume.mp3"), 1.5);
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    log.listen(&player);
    QVERIFY(player.setFilePath(path));
    QTRY_VERIFY(log.lastPosition() > 0.6);
    player.setVolume(0.25f);
    WaveRecording wave;
    QVERIFY(heardUntilEnd(player, log, 1, wave));
    const double loud = wave.rms(wave.firstSound() + 0.1, wave.firstSound() + 0.4);
    const double soft = wave.rms(wave.lastSound() - 0.4, wave.lastSound() - 0.1);
    QVERIFY(loud > 1000);
    QVERIFY2(qAbs(soft / loud - 0.25) < 0.03, qPrintable(QString::number(soft / loud)));
}

void tst_AudioPlayer::shortFilesEnd_data()
{
    QTest::addColumn<double>("seconds");
    QTest::newRow("one packet") << 0.01;
    QTest::newRow("two packets") << 0.05;
}

// A file shorter than the three buffers starts with what it has and reports its end, so a
// player waiting for it is never left hanging.
void tst_AudioPlayer::shortFilesEnd()
{
    QFETCH(double, seconds);
    const QString path = m_media.make(
        QStringLiteral("short.wav"), {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                                      "-ar", "44100"});
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    WaveRecording wave;
    QVERIFY(playToEnd(player, log, path, wave));
    QVERIFY(wave.firstSound() >= 0);
}

// A file that cannot be played is refused, nothing stays open, and the same player plays the
// next file; stopping twice is harmless.
void tst_AudioPlayer::refusedFileLeavesNothingOpen()
{
    AudioPlayer player;
    player.setVolume(0.5f);
    QVERIFY(!player.setFilePath(m_media.writeText(QStringLiteral("notes.txt"), "not a sound\n")));
    QVERIFY(!player.isRunning());
    player.stop();
    player.stop();
    const QString path = m_media.tone(QStringLiteral("next.wav"), 0.3);
    PlaybackLog log;
    WaveRecording wave;
    QVERIFY(playToEnd(player, log, path, wave));
}

// What a stopped file's threads sent and this thread had not taken yet (frames, time reports,
// its end) never reaches the file played next: only the next file is heard.
void tst_AudioPlayer::nothingOfStoppedFileReachesNext()
{
    const QString low = m_media.tone(QStringLiteral("low.mp3"), 3, 300);
    const QString high = m_media.tone(QStringLiteral("high.mp3"), 1, 900);
    QVERIFY(!low.isEmpty() && !high.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    log.listen(&player);
    QVERIFY(player.setFilePath(low));
    // The decoder's first batches wait in this thread's queue.
    QThread::msleep(300);
    player.stop();
    QVERIFY(player.setFilePath(high));
    WaveRecording wave;
    QVERIFY(heardUntilEnd(player, log, 1, wave));
    QCOMPARE(wave.dominantFrequency(wave.firstSound(), wave.lastSound()), 900);
    const double heard = wave.lastSound() - wave.firstSound();
    QVERIFY2(qAbs(heard - 1.0) < 0.2, qPrintable(QString::number(heard)));
    for (const PlaybackLog::TimeReport &report : qAsConst(log.timeReports))
        QVERIFY(report.duration < 1.5);
}

QTEST_GUILESS_MAIN(tst_AudioPlayer)
#include "tst_audioplayer.moc"
