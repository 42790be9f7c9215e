#include "media/MusicPlayer.h"

#include "media/PTTPlayer.h"
#include "media/VideoPlayer.h"
#include "platform/Logger.h"

namespace {

MusicPlayer *g_instance = nullptr;

} // namespace

MusicPlayer *MusicPlayer::instance()
{
    if (!g_instance)
        g_instance = new MusicPlayer;
    return g_instance;
}

void MusicPlayer::deleteInstance()
{
    delete g_instance;
    g_instance = nullptr;
    MusicPlayerWidget::deleteInstance();
}

MusicPlayer::MusicPlayer()
{
    MusicPlayerWidget *bar = MusicPlayerWidget::instance();
    connect(&m_audioPlayer, &AudioPlayer::timeUpdate, this, &MusicPlayer::timeUpdated);
    connect(&m_audioPlayer, &AudioPlayer::endOfFile, this, &MusicPlayer::endOfFile);
    connect(this, &MusicPlayer::pause, &m_audioPlayer, &AudioPlayer::pause);
    connect(this, &MusicPlayer::unPause, &m_audioPlayer, &AudioPlayer::unPause);
    connect(this, &MusicPlayer::setVolume, &m_audioPlayer, &AudioPlayer::setVolume);
    connect(this, &MusicPlayer::setSeek, &m_audioPlayer, &AudioPlayer::setSeek);
    connect(bar, &MusicPlayerWidget::play, this, static_cast<void (MusicPlayer::*)()>(&MusicPlayer::play));
    connect(bar, &MusicPlayerWidget::pause, this, &MusicPlayer::paused);
    connect(bar, &MusicPlayerWidget::changeVolume, &m_audioPlayer, &AudioPlayer::setVolume);
    connect(bar, &MusicPlayerWidget::positionSliderPressed, this, &MusicPlayer::sliderPressed);
    connect(bar, &MusicPlayerWidget::positionSliderReleased, this, &MusicPlayer::sliderReleased);
    connect(bar, &MusicPlayerWidget::positionSliderValueChanged, this, &MusicPlayer::setSliderPos);
    connect(bar, &MusicPlayerWidget::close, this, &MusicPlayer::close);
    connect(this, &MusicPlayer::updateState, bar, &MusicPlayerWidget::updateState);
    connect(this, &MusicPlayer::timeUpdate, bar, &MusicPlayerWidget::timeUpdate);

    // One player sounds at a time: each asks the others to stop before it plays.
    PTTPlayer *voice = PTTPlayer::instance();
    VideoPlayer *video = VideoPlayer::instance();
    connect(this, &MusicPlayer::stopOtherVoices, voice, &PTTPlayer::stop);
    connect(this, &MusicPlayer::stopOtherVoices, video, &VideoPlayer::close);
    connect(voice, &PTTPlayer::stopOtherVoices, this, &MusicPlayer::close);
    connect(voice, &PTTPlayer::stopOtherVoices, video, &VideoPlayer::close);
    connect(video, &VideoPlayer::stopOtherVoices, this, &MusicPlayer::close);
    connect(video, &VideoPlayer::stopOtherVoices, voice, &PTTPlayer::stop);
}

MusicPlayer::~MusicPlayer()
{
    m_audioPlayer.stop();
    if (g_instance == this)
        g_instance = nullptr;
}

void MusicPlayer::playTied(QObject *widget, const QString &filePath, const std::function<Ties()> &tie)
{
    emit stopOtherVoices();
    if (widget && widget == m_currentWidget) {
        emit unPause();
        emit updateState(MusicPlayerWidget::Playing);
        return;
    }
    if (m_currentWidget)
        detachWidget();
    m_currentWidget = widget;
    if (widget)
        m_ties = tie();
    if (!m_audioPlayer.setFilePath(filePath)) {
        KLOG(Logger::Warning, QStringLiteral("cannot play %1").arg(filePath));
        detachWidget();
        return;
    }
    MusicPlayerWidget *bar = MusicPlayerWidget::instance();
    emit setVolume(bar->volume());
    bar->setPlayerVisible(true);
    bar->setTitle(filePath);
    emit updateState(MusicPlayerWidget::Playing);
}

void MusicPlayer::detachWidget()
{
    disconnect(m_ties.pause);
    emit updateState(MusicPlayerWidget::Stopped);
    disconnect(m_ties.updateState);
    if (m_currentWidget)
        emit stopWidget();
    disconnect(m_ties.stop);
    m_ties = Ties();
    m_audioPlayer.stop();
    m_currentWidget = nullptr;
    m_sliderHeld = false;
}

void MusicPlayer::play()
{
    emit unPause();
    emit updateState(MusicPlayerWidget::Playing);
}

void MusicPlayer::paused()
{
    emit pause();
    emit updateState(MusicPlayerWidget::Paused);
}

void MusicPlayer::close()
{
    if (MusicPlayerWidget::instance()->state() == MusicPlayerWidget::Stopped)
        return;
    emit pause();
    detachWidget();
    MusicPlayerWidget::instance()->setPlayerVisible(false);
}

void MusicPlayer::endOfFile()
{
    emit setSeek(0.0);
    emit updateState(MusicPlayerWidget::Paused);
}

void MusicPlayer::sliderPressed()
{
    m_sliderHeld = true;
    emit pause();
}

void MusicPlayer::sliderReleased()
{
    emit setSeek(m_sliderPos);
    m_sliderHeld = false;
    emit unPause();
    emit updateState(MusicPlayerWidget::Playing);
}

void MusicPlayer::setSliderPos(double pos)
{
    m_sliderPos = pos;
}

void MusicPlayer::timeUpdated(double duration, double currentPos)
{
    if (!m_sliderHeld)
        emit timeUpdate(duration, currentPos);
}
