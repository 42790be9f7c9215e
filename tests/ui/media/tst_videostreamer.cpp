#include "support/MediaFixtures.h"
#include "VideoFixtures.h"
#include "media/AudioClock.h"
#include "media/GifPlayer.h"
#include "media/PlayerTime.h"
#include "media/VideoStreamer.h"

#include <QSignalSpy>
#include <QtTest>

// The video engine's arithmetic and decoding, and the GIF player on it, over files made by the
// ffmpeg command.
class tst_VideoStreamer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsIntoBox_data();
    void fitsIntoBox();
    void pacesAgainstAudioClock_data();
    void pacesAgainstAudioClock();
    void audioClockPlacesTheSound_data();
    void audioClockPlacesTheSound();
    void frameRateFallsBack_data();
    void frameRateFallsBack();
    void timeText_data();
    void timeText();
    void opensOnlyVideo();
    void pullingLoopsAndIsBounded();
    void loopPausesAtEndAndSeeks();
    void sizeChangesOnlyWhileOpen();
    void gifTicksAtFrameRate_data();
    void gifTicksAtFrameRate();
    void gifLoopsPausesResumesStops();
    void gifWithoutPicturesStops();

private:
    MediaFixtures m_media;
    QString m_gif;
};

namespace {

QString clip(const MediaFixtures &media, const QString &name, const QString &rate, double seconds)
{
    return VideoFixtures::clip(media, name, QStringLiteral("64x48"), rate, seconds, false);
}

} // namespace

void tst_VideoStreamer::initTestCase()
{
    m_gif = clip(m_media, QStringLiteral("loop.gif"), QStringLiteral("25"), 0.2);
    QVERIFY(!m_gif.isEmpty());
}

// The picture keeps its aspect ratio inside the window's box and may grow; truncation, not
// rounding, so a picture never spills out of the box.
void tst_VideoStreamer::fitsIntoBox_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("square box: width bound, 562.5 truncated") << QSize(1000, 1000) << QSize(1000, 562);
    QTest::newRow("wide box: height bound") << QSize(2000, 500) << QSize(888, 500);
    QTest::newRow("same aspect ratio") << QSize(1024, 576) << QSize(1024, 576);
    QTest::newRow("larger than the source") << QSize(2560, 1440) << QSize(2560, 1440);
}

void tst_VideoStreamer::fitsIntoBox()
{
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    QCOMPARE(VideoStreamer::fittedSize(QSize(1280, 720), box), fitted);
}

// One frame interval after an on-time picture, two after an early one, none after a late one,
// so the pictures catch up with the sound in both directions.
void tst_VideoStreamer::pacesAgainstAudioClock_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("pts");
    QTest::addColumn<double>("clock");
    QTest::addColumn<qint64>("micros");
    QTest::newRow("0.02 s early waits twice") << 25.0 << 0.02 << 0.0 << qint64(80000);
    QTest::newRow("0.02 s late does not wait") << 25.0 << 0.0 << 0.02 << qint64(0);
    QTest::newRow("0.01 s early is on time") << 25.0 << 0.01 << 0.0 << qint64(40000);
    QTest::newRow("no frame rate paces at 25") << 0.0 << 1.0 << 1.0 << qint64(40000);
    QTest::newRow("an infinite rate paces at 25") << qInf() << 1.0 << 1.0 << qint64(40000);
    QTest::newRow("no timestamp on a far clock is late") << 25.0 << 0.0 << 1e300 << qint64(0);
}

void tst_VideoStreamer::pacesAgainstAudioClock()
{
    QFETCH(double, fps);
    QFETCH(double, pts);
    QFETCH(double, clock);
    QFETCH(qint64, micros);
    QCOMPARE(VideoStreamer::pacingDelayMicros(fps, pts, clock), micros);
}

// The clock the pictures pace against: reports come late by varying amounts, so the one that
// came least late within the last second places the sound; it holds 100 ms after the newest
// report, and a clock that goes back, a report far behind (a stall) or a pause or seek start
// a new time line. Reports are (milliseconds since the open, clock in seconds).
void tst_VideoStreamer::audioClockPlacesTheSound_data()
{
    QTest::addColumn<QVector<QPointF>>("reports");
    QTest::addColumn<int>("newTimeLineAfter");
    QTest::addColumn<int>("askedAtMs");
    QTest::addColumn<double>("clock");
    const QVector<QPointF> steady{{0, 0.0}, {23, 0.023}};
    QTest::newRow("a late report does not pull it back") << (steady + QVector<QPointF>{{61, 0.046}}) << -1 << 70
                                                         << 0.070;
    QTest::newRow("a burst of first buffers") << QVector<QPointF>{{5, 0.0}, {5, 0.023}, {5, 0.046}} << -1 << 15
                                              << 0.056;
    QTest::newRow("holds after the newest report") << steady << -1 << 500 << 0.123;
    QTest::newRow("a clock that goes back") << QVector<QPointF>{{0, 5.0}, {20, 5.02}, {40, 1.0}} << -1 << 50
                                            << 1.010;
    QTest::newRow("a stall moves it later") << (steady + QVector<QPointF>{{300, 0.046}}) << -1 << 310 << 0.056;
    QTest::newRow("a second old report is forgotten") << QVector<QPointF>{{0, 0.0}, {1100, 1.05}} << -1 << 1110
                                                       << 1.060;
    QTest::newRow("a pause or seek starts again") << (steady + QVector<QPointF>{{100, 0.05}}) << 2 << 110 << 0.060;
    QTest::newRow("before the next report it runs on") << steady << 2 << 50 << 0.050;
}

void tst_VideoStreamer::audioClockPlacesTheSound()
{
    QFETCH(QVector<QPointF>, reports);
    QFETCH(int, newTimeLineAfter);
    QFETCH(int, askedAtMs);
    QFETCH(double, clock);
    constexpr qint64 kMs = 1000 * 1000;
    // Far from zero, as a monotonic clock is.
    constexpr qint64 kOpenedAt = 3600LL * 1000 * kMs;
    AudioClock audio;
    audio.reset(0, kOpenedAt);
    for (int i = 0; i < reports.size(); ++i) {
        if (i == newTimeLineAfter)
            audio.expectNewTimeLine();
        audio.report(reports.at(i).y(), kOpenedAt + qint64(reports.at(i).x()) * kMs);
    }
    if (newTimeLineAfter == reports.size())
        audio.expectNewTimeLine();
    QVERIFY2(qAbs(audio.at(kOpenedAt + askedAtMs * kMs) - clock) < 1e-6,
             qPrintable(QString::number(audio.at(kOpenedAt + askedAtMs * kMs), 'f', 6)));
}

// A stream's real base rate wins; a missing or absurd one gives way to the average rate, and
// with neither the stream plays at 25 frames a second instead of dividing by zero.
void tst_VideoStreamer::frameRateFallsBack_data()
{
    QTest::addColumn<QVector<int>>("rates");
    QTest::addColumn<double>("fps");
    QTest::newRow("real rate") << QVector<int>{25, 1, 30, 1} << 25.0;
    QTest::newRow("0/0 takes the average") << QVector<int>{0, 0, 30000, 1001} << 30000.0 / 1001;
    QTest::newRow("1/0 and 0/0 take 25") << QVector<int>{1, 0, 0, 0} << 25.0;
    QTest::newRow("a tick clock is no rate") << QVector<int>{90000, 1, 0, 0} << 25.0;
}

void tst_VideoStreamer::frameRateFallsBack()
{
    QFETCH(QVector<int>, rates);
    QFETCH(double, fps);
    QCOMPARE(VideoStreamer::usableFrameRate(rates[0], rates[1], rates[2], rates[3]), fps);
}

// The bars' time text: whole seconds, minutes beyond 59, nothing odd for unknown times.
void tst_VideoStreamer::timeText_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("text");
    QTest::newRow("an hour-long file") << 75.9 << 3725.0 << QStringLiteral("01:15 / 62:05");
    QTest::newRow("the start") << 0.0 << 1.0 << QStringLiteral("00:00 / 00:01");
    QTest::newRow("unknown times") << qQNaN() << -3.0 << QStringLiteral("00:00 / 00:00");
}

void tst_VideoStreamer::timeText()
{
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(QString, text);
    QCOMPARE(PlayerTime::text(duration, position), text);
}

// Only a video stream opens, also on an engine that had a video open: a sound file, a text
// file and a missing file are refused.
void tst_VideoStreamer::opensOnlyVideo()
{
    VideoStreamer streamer;
    double fps = 0;
    QVERIFY(streamer.openFile(m_gif, &fps));
    QCOMPARE(fps, 25.0);
    const QString tone = m_media.tone(QStringLiteral("tone.mp3"), 0.5);
    for (const QString &path : {tone, m_media.writeText(QStringLiteral("text.mp4"), "not a video\n"),
                                m_media.folder() + QStringLiteral("/missing.gif")}) {
        QVERIFY2(!streamer.openFile(path, &fps), qPrintable(path));
        QVERIFY(streamer.readNextFrame().isNull());
    }
}

// Pulling pictures starts again after the last one, so the first comes back; a stream whose
// pictures cannot be decoded ends the search after one pass with a null picture.
void tst_VideoStreamer::pullingLoopsAndIsBounded()
{
    VideoStreamer streamer;
    double fps = 0;
    QVERIFY(streamer.openFile(m_gif, &fps));
    QVector<QImage> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.append(streamer.readNextFrame());
    QCOMPARE(pictures.first().size(), QSize(64, 48));
    QVERIFY(pictures.at(1) != pictures.at(0));
    QCOMPARE(pictures.at(5), pictures.at(0));

    const QString empty = VideoFixtures::withoutPictures(m_media, QStringLiteral("empty.gif"));
    QVERIFY(streamer.openFile(empty, &fps));
    QVERIFY(streamer.readNextFrame().isNull());
}

// Played on its thread, the engine pauses itself at the end and sends nothing more; a seek
// back and a resume play the file again, at the size last asked for.
void tst_VideoStreamer::loopPausesAtEndAndSeeks()
{
    VideoStreamer streamer;
    QSignalSpy frames(&streamer, &VideoStreamer::newFrame);
    double fps = 0;
    QVERIFY(streamer.openFile(m_gif, &fps));
    // The sound is far ahead: every picture is late, so nothing waits.
    streamer.updateAudioClock(100.0);
    streamer.updatedMinimumSize(QSize(32, 32), false);
    streamer.start();
    QTRY_COMPARE(frames.count(), 5);
    QTest::qWait(200);
    QCOMPARE(frames.count(), 5);
    QCOMPARE(frames.last().first().value<QPixmap>().size(), QSize(32, 24));

    streamer.setSeek(0.0);
    streamer.unPause();
    QTRY_COMPARE(frames.count(), 10);
    streamer.stop();
    QVERIFY(streamer.wait(5000));
}

// The window's size reaches the engine only while a file is open; an answer is sent only when
// asked for.
void tst_VideoStreamer::sizeChangesOnlyWhileOpen()
{
    VideoStreamer streamer;
    QSignalSpy sizes(&streamer, &VideoStreamer::newFrameSize);
    streamer.updatedMinimumSize(QSize(100, 100), true);
    QCOMPARE(sizes.count(), 0);
    double fps = 0;
    QVERIFY(streamer.openFile(m_gif, &fps));
    streamer.updatedMinimumSize(QSize(640, 640), false);
    QCOMPARE(sizes.count(), 0);
    streamer.updatedMinimumSize(QSize(640, 640), true);
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.first().first().toSize(), QSize(640, 480));
}

// The GIF player ticks once per picture of the stream's rate, in whole milliseconds; a file
// without any rate plays at 25 frames a second.
void tst_VideoStreamer::gifTicksAtFrameRate_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("interval");
    QTest::newRow("25 fps") << QStringLiteral("25") << 40;
    QTest::newRow("30 fps") << QStringLiteral("30") << 33;
    QTest::newRow("24000/1001 fps") << QStringLiteral("24000/1001") << 41;
    QTest::newRow("no frame rate") << QString() << 40;
}

void tst_VideoStreamer::gifTicksAtFrameRate()
{
    QFETCH(QString, rate);
    QFETCH(int, interval);
    const QString name = QStringLiteral("rate%1").arg(QString(rate).replace(QLatin1Char('/'), QLatin1Char('_')));
    const QString path = rate.isEmpty() ? VideoFixtures::withoutFrameRate(m_media, name + QStringLiteral(".mov"))
                                        : clip(m_media, name + QStringLiteral(".gif"), rate, 0.5);
    QVERIFY(!path.isEmpty());
    GifPlayer player(path);
    player.setDisplaySize(64, 48);
    player.play();
    QCOMPARE(player.state(), int(GifPlayer::Playing));
    QCOMPARE(player.tickInterval(), interval);
    QTRY_VERIFY(!player.pixmap(Qt::ReturnByValue).isNull());
}

// The animation runs on past its end, holds its picture while paused, resumes, and keeps its
// last picture when stopped; pausing or stopping a stopped player does nothing.
void tst_VideoStreamer::gifLoopsPausesResumesStops()
{
    GifPlayer player;
    player.pause();
    player.stop();
    QCOMPARE(player.state(), int(GifPlayer::Stopped));
    player.setFilePath(m_gif);
    player.setDisplaySize(200, 200);
    player.play();
    // Five pictures of 40 ms: after a second the file has gone round several times.
    QSet<qint64> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        QTest::qWait(10);
        seen.insert(player.pixmap(Qt::ReturnByValue).cacheKey());
    }
    QVERIFY2(seen.size() > 10, qPrintable(QString::number(seen.size())));
    QCOMPARE(player.pixmap(Qt::ReturnByValue).size(), QSize(200, 150));

    player.pause();
    QCOMPARE(player.state(), int(GifPlayer::Paused));
    const qint64 held = player.pixmap(Qt::ReturnByValue).cacheKey();
    QTest::qWait(200);
    QCOMPARE(player.pixmap(Qt::ReturnByValue).cacheKey(), held);
    player.play();
    QTRY_VERIFY(player.pixmap(Qt::ReturnByValue).cacheKey() != held);
    player.stop();
    QCOMPARE(player.state(), int(GifPlayer::Stopped));
    const qint64 last = player.pixmap(Qt::ReturnByValue).cacheKey();
    QTest::qWait(200);
    QCOMPARE(player.pixmap(Qt::ReturnByValue).cacheKey(), last);
}

// A file that opens but holds no picture stops the player at its first tick instead of
// searching forever; a file that does not open leaves it stopped.
void tst_VideoStreamer::gifWithoutPicturesStops()
{
    GifPlayer player(VideoFixtures::withoutPictures(m_media, QStringLiteral("nothing.gif")));
    player.setDisplaySize(64, 48);
    player.play();
    QCOMPARE(player.state(), int(GifPlayer::Playing));
    QTRY_COMPARE(player.state(), int(GifPlayer::Stopped));
    QVERIFY(player.pixmap(Qt::ReturnByValue).isNull());

    player.setFilePath(m_media.writeText(QStringLiteral("plain.gif"), "GIF89a but nothing else"));
    player.play();
    QCOMPARE(player.state(), int(GifPlayer::Stopped));
}

QTEST_MAIN(tst_VideoStreamer)
#include "tst_videostreamer.moc"
