#include "FakeFileBubble.h"
#include "FakeVoiceBubble.h"
#include "kit/ThemeHandler.h"
#include "support/MediaFixtures.h"
#include "VideoFixtures.h"
#include "media/MusicPlayer.h"
#include "media/MusicPlayerWidget.h"
#include "media/PTTPlayer.h"
#include "media/VideoPlayer.h"
#include "media/VideoPlayerWidget.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

// The music player and its bar over a plain parent standing in for the main window, with the
// voice and video players it keeps quiet, through OpenAL Soft's null back end.
class tst_MusicPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void barShowsFileAndRewindsAtEnd();
    void sliderDragSeeks();
    void onePlayerSoundsAtATime();
    void failedOpenOpensAgain();

private:
    MusicPlayerWidget *bar();

    MediaFixtures m_media;
    QString m_song;
    QScopedPointer<QWidget> m_window;
};

namespace {

constexpr int kPlayTimeoutMs = 10000;

} // namespace

void tst_MusicPlayer::initTestCase()
{
    m_media.useNullOutput();
    ThemeHandler::instance();
    m_song = m_media.tone(QStringLiteral("song #1?%41.mp3"), 1.5);
    QVERIFY(!m_song.isEmpty());
}

void tst_MusicPlayer::cleanup()
{
    MusicPlayer::deleteInstance();
    VideoPlayer::deleteInstance();
    PTTPlayer::deleteInstance();
    m_window.reset();
}

MusicPlayerWidget *tst_MusicPlayer::bar()
{
    MusicPlayer::instance();
    m_window.reset(new QWidget);
    m_window->resize(600, 400);
    MusicPlayerWidget *bar = MusicPlayerWidget::instance();
    bar->setParent(m_window.data());
    bar->setGeometry(0, 0, 600, bar->height());
    VideoPlayerWidget::instance()->setParent(m_window.data());
    VideoPlayerWidget::instance()->setGeometry(0, 0, 600, 400);
    m_window->show();
    return bar;
}

// The bar appears with the file's own name, "#", "?" and "%41" included, and both times; at
// the end the music goes back to its start and waits, the bar and the bubble showing pause.
void tst_MusicPlayer::barShowsFileAndRewindsAtEnd()
{
    MusicPlayerWidget *musicBar = bar();
    QSignalSpy shown(musicBar, &MusicPlayerWidget::visibilityChanged);
    FakeFileBubble bubble;
    MusicPlayer::instance()->play(&bubble, m_song);
    QVERIFY(musicBar->isVisible());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(musicBar->title(), QStringLiteral("song #1?%41.mp3"));
    QCOMPARE(musicBar->state(), MusicPlayerWidget::Playing);
    QCOMPARE(bubble.lastState(), MusicPlayerWidget::Playing);
    QTRY_COMPARE(musicBar->timeText(), QStringLiteral("00:01 / 00:01"));

    QTRY_COMPARE_WITH_TIMEOUT(musicBar->state(), MusicPlayerWidget::Paused, kPlayTimeoutMs);
    QCOMPARE(bubble.lastState(), MusicPlayerWidget::Paused);
    QTRY_COMPARE(musicBar->timeText(), QStringLiteral("00:00 / 00:01"));
    QTest::qWait(300);
    QCOMPARE(musicBar->timeText(), QStringLiteral("00:00 / 00:01"));
    QVERIFY(musicBar->isVisible());
    QCOMPARE(bubble.stops, 0);
}

// Holding the bar's slider drops the time reports; letting go seeks there and plays.
void tst_MusicPlayer::sliderDragSeeks()
{
    MusicPlayerWidget *musicBar = bar();
    FakeFileBubble bubble;
    QSignalSpy seeks(MusicPlayer::instance(), &MusicPlayer::setSeek);
    MusicPlayer::instance()->play(&bubble, m_song);
    QTRY_VERIFY(!musicBar->timeText().isEmpty());
    emit bubble.pause();
    QCOMPARE(musicBar->state(), MusicPlayerWidget::Paused);
    QSlider *slider = musicBar->positionSlider();
    slider->setSliderDown(true);
    slider->setValue(slider->maximum() * 2 / 3);
    QCOMPARE(musicBar->timeText(), QStringLiteral("00:01 / 00:01"));
    slider->setSliderDown(false);
    QCOMPARE(seeks.count(), 1);
    QVERIFY(qAbs(seeks.first().first().toDouble() - 1.0) < 0.05);
    QCOMPARE(musicBar->state(), MusicPlayerWidget::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(musicBar->state(), MusicPlayerWidget::Paused, kPlayTimeoutMs);
}

// Starting a video or a voice message closes the music (the bubble is reset, the bar hidden);
// starting music closes the video and stops the voice message.
void tst_MusicPlayer::onePlayerSoundsAtATime()
{
    MusicPlayerWidget *musicBar = bar();
    const QString clip = VideoFixtures::clip(m_media, QStringLiteral("clip.mp4"), QStringLiteral("320x180"),
                                             QStringLiteral("25"), 2, true);
    const QString voice = m_media.tone(QStringLiteral("voice.aac"), 1.5);
    FakeFileBubble song;
    MusicPlayer::instance()->play(&song, m_song);
    VideoPlayer::instance()->play(nullptr, clip);
    QCOMPARE(VideoPlayerWidget::instance()->panelState(), 0);
    QCOMPARE(song.stops, 1);
    QCOMPARE(song.lastState(), MusicPlayerWidget::Stopped);
    QVERIFY(!musicBar->isVisible());

    FakeVoiceBubble message;
    PTTPlayer::instance()->play(&message, voice);
    QCOMPARE(VideoPlayerWidget::instance()->panelState(), 2);
    QVERIFY(!VideoPlayerWidget::instance()->isVisible());
    QTRY_VERIFY(!message.positions.isEmpty());

    MusicPlayer::instance()->play(&song, m_song);
    QCOMPARE(message.stops, 1);
    QCOMPARE(musicBar->state(), MusicPlayerWidget::Playing);
    QVERIFY(musicBar->isVisible());
}

// A file that cannot be played reports Stopped and lets the bubble go, so the same bubble's
// next play opens the file again and shows the bar.
void tst_MusicPlayer::failedOpenOpensAgain()
{
    MusicPlayerWidget *musicBar = bar();
    FakeFileBubble bubble;
    const QString broken = m_media.writeText(QStringLiteral("broken.mp3"), "no music here\n");
    MusicPlayer::instance()->play(&bubble, broken);
    QCOMPARE(bubble.lastState(), MusicPlayerWidget::Stopped);
    QVERIFY(!musicBar->isVisible());
    MusicPlayer::instance()->play(&bubble, m_song);
    QVERIFY(musicBar->isVisible());
    QCOMPARE(bubble.lastState(), MusicPlayerWidget::Playing);
    QCOMPARE(musicBar->title(), QStringLiteral("song #1?%41.mp3"));
}

QTEST_MAIN(tst_MusicPlayer)
#include "tst_musicplayer.moc"
