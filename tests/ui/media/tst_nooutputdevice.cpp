#include "VideoFixtures.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "media/AudioPlayer.h"
#include "media/MusicPlayer.h"
#include "media/PTTPlayer.h"
#include "media/VideoPlayer.h"
#include "media/VideoPlayerWidget.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/MediaFixtures.h"
#include "PlaybackLog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// A machine without sound: OpenAL Soft is allowed no back end, so no output device opens.
// Media with sound still plays, without it, and the user is told why nothing is heard.
class tst_NoOutputDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void soundPlaysSilentlyAtItsPace();
    void videoWithSoundPlaysWithoutIt();

private:
    MediaFixtures m_media;
    QWidget m_window;
};

namespace {

constexpr int kPlayTimeoutMs = 15000;

QString noDeviceText()
{
    return QCoreApplication::translate("ToastMessage", AudioPlayer::kNoDeviceToast);
}

} // namespace

void tst_NoOutputDevice::initTestCase()
{
    m_media.useNoOutput();
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
    ThemeHandler::instance();
    m_window.resize(1000, 800);
    ToastMessage::setMainWindow(&m_window);
    m_window.show();
}

void tst_NoOutputDevice::cleanup()
{
    MusicPlayer::deleteInstance();
    VideoPlayer::deleteInstance();
    PTTPlayer::deleteInstance();
    ToastMessage::deleteInstance();
    ToastMessage::setMainWindow(&m_window);
}

// Pins a sound (a voice message, say) where no device opens: the file is taken, its time runs
// as long as the sound, not at once, to its end, and one toast tells the user in words.
void tst_NoOutputDevice::soundPlaysSilentlyAtItsPace()
{
    const QString path = m_media.tone(QStringLiteral("voice.m4a"), 2);
    QVERIFY(!path.isEmpty());
    AudioPlayer player;
    PlaybackLog log;
    log.listen(&player);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.setFilePath(path));
    QVERIFY(player.isSilent());
    QCOMPARE(ToastMessage::instance()->text(), noDeviceText());
    QVERIFY(!noDeviceText().startsWith(QLatin1Char('_')));
    QVERIFY(QTest::qWaitFor([&log] { return log.ends == 1; }, kPlayTimeoutMs));
    const qint64 took = clock.elapsed();
    QVERIFY2(took > 1700, qPrintable(QString::number(took)));
    QVERIFY(!log.timeReports.isEmpty());
    QVERIFY2(qAbs(log.lastPosition() - 2.0) < 0.2, qPrintable(QString::number(log.lastPosition())));
    QVERIFY(log.clocks.size() >= log.timeReports.size());
    player.stop();
}

// Pins a video with sound where no device opens: it plays in the video window rather than
// nothing happening, its pictures come and its time runs to the end, and the toast says that
// no audio device was found.
void tst_NoOutputDevice::videoWithSoundPlaysWithoutIt()
{
    const QString clip = VideoFixtures::clip(m_media, QStringLiteral("clip.mp4"), QStringLiteral("320x240"),
                                             QStringLiteral("25"), 2, true);
    QVERIFY(!clip.isEmpty());
    VideoPlayerWidget *layer = VideoPlayerWidget::instance();
    layer->setParent(&m_window);
    layer->setGeometry(m_window.rect());
    QSignalSpy times(VideoPlayer::instance(), &VideoPlayer::timeUpdate);
    VideoPlayer::instance()->play(nullptr, clip);
    QVERIFY(layer->isVisible());
    QCOMPARE(ToastMessage::instance()->text(), noDeviceText());
    QLabel *picture = layer->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(picture);
    QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap(Qt::ReturnByValue).isNull(), kPlayTimeoutMs);
    const auto lastPosition = [&times] { return times.isEmpty() ? 0.0 : times.last().at(1).toDouble(); };
    QTRY_VERIFY_WITH_TIMEOUT(lastPosition() > 1.8, kPlayTimeoutMs);
    VideoPlayer::instance()->close();
}

QTEST_MAIN(tst_NoOutputDevice)
#include "tst_nooutputdevice.moc"
