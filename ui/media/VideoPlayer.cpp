/*
 * Couples the audio and video engines to the one video window so that they open, pause, seek and
 * stop together. The audio side's time reports drive the bar, and the window's requests come back
 * here to be passed on as signals that reach both engines. The play state lives in the window's
 * panel, not here: close() reads it to learn whether a video is open, so each path that starts,
 * ends or stops playback must set it.
 */
#include "media/VideoPlayer.h"

#include "media/DesktopOpener.h"
#include "media/VideoPlayerWidget.h"

namespace {

VideoPlayer *g_instance = nullptr;

enum PanelState { Playing = 0, Paused = 1, Stopped = 2 };

} // namespace

VideoPlayer *VideoPlayer::instance()
{
    if (!g_instance)
        g_instance = new VideoPlayer;
    return g_instance;
}

void VideoPlayer::deleteInstance()
{
    // The player goes first: its destructor waits for the streamer's thread, so no thread is
    // producing pictures when the window is deleted.
    delete g_instance;
    g_instance = nullptr;
    VideoPlayerWidget::deleteInstance();
}

VideoPlayer::VideoPlayer()
{
    // Creates the window if there is none yet. The connections below belong to this window object;
    // one created later would not be tied to the player.
    VideoPlayerWidget *window = VideoPlayerWidget::instance();
    // The clock only stores an atomic: taken on the audio thread without a trip through the
    // GUI thread's queue, so pictures pace against the sound as it is now.
    connect(&m_audioPlayer, &AudioPlayer::updateAudioClock, &m_videoStreamer, &VideoStreamer::updateAudioClock,
            Qt::DirectConnection);
    connect(&m_videoStreamer, &VideoStreamer::newFrame, window, &VideoPlayerWidget::newFrameArrival);
    connect(&m_videoStreamer, &VideoStreamer::newFrameSize, window, &VideoPlayerWidget::updateFrameSize);
    connect(&m_audioPlayer, &AudioPlayer::timeUpdate, this, &VideoPlayer::timeUpdated);
    connect(&m_audioPlayer, &AudioPlayer::endOfFile, this, &VideoPlayer::endOfFile);
    connect(this, &VideoPlayer::pause, &m_audioPlayer, &AudioPlayer::pause);
    connect(this, &VideoPlayer::pause, &m_videoStreamer, &VideoStreamer::pause);
    connect(this, &VideoPlayer::unPause, &m_audioPlayer, &AudioPlayer::unPause);
    connect(this, &VideoPlayer::unPause, &m_videoStreamer, &VideoStreamer::unPause);
    connect(this, &VideoPlayer::setVolume, &m_audioPlayer, &AudioPlayer::setVolume);
    connect(this, &VideoPlayer::setSeek, &m_videoStreamer, &VideoStreamer::setSeek);
    connect(this, &VideoPlayer::setSeek, &m_audioPlayer, &AudioPlayer::setSeek);
    connect(window, &VideoPlayerWidget::pause, this, &VideoPlayer::paused);
    // play is overloaded; qOverload<> picks the one without arguments, which resumes.
    connect(window, &VideoPlayerWidget::play, this, qOverload<>(&VideoPlayer::play));
    connect(window, &VideoPlayerWidget::close, this, &VideoPlayer::close);
    connect(window, &VideoPlayerWidget::positionSliderPressed, this, &VideoPlayer::sliderPressed);
    connect(window, &VideoPlayerWidget::positionSliderReleased, this, &VideoPlayer::sliderReleased);
    connect(window, &VideoPlayerWidget::positionSliderValueChanged, this, &VideoPlayer::setSliderPos);
    connect(window, &VideoPlayerWidget::changeVolume, &m_audioPlayer, &AudioPlayer::setVolume);
    connect(window, &VideoPlayerWidget::updateMinimumSize, &m_videoStreamer, &VideoStreamer::updatedMinimumSize);
    connect(this, &VideoPlayer::timeUpdate, window, &VideoPlayerWidget::timeUpdate);
}

VideoPlayer::~VideoPlayer()
{
    m_audioPlayer.stop();
    m_videoStreamer.stop();
    // The members are destroyed after this body, and destroying a QThread that still runs aborts
    // the program.
    m_videoStreamer.wait();
    if (g_instance == this)
        g_instance = nullptr;
}

void VideoPlayer::play(QWidget *, const QString &filePath)
{
    emit stopOtherVoices();
    close();
    VideoPlayerWidget *window = VideoPlayerWidget::instance();
    double fps = 0;
    // The sound is opened only once the pictures are. If either fails, the file goes to the
    // desktop and the window is not shown.
    const bool opened = m_videoStreamer.openFile(filePath, &fps) && m_audioPlayer.setFilePath(filePath);
    if (!opened) {
        m_videoStreamer.closeFile();
        openWithDesktop(filePath);
        return;
    }
    // A drag cut short by closing the previous video would otherwise keep this one's time reports
    // from the bar.
    m_sliderHeld = false;
    // Showing comes before the thread starts because the window's showEvent sends out the box that
    // pictures have to fit.
    window->show();
    window->raise();
    window->setPanelState(Playing);
    m_videoStreamer.start(QThread::HighestPriority);
    // The volume slider keeps its place between videos, so its setting is applied to the new
    // sound.
    emit setVolume(window->volume());
}

bool VideoPlayer::openWithDesktop(const QString &filePath)
{
    return DesktopOpener::openMedia(filePath) == DesktopOpener::Outcome::Opened;
}

void VideoPlayer::play()
{
    emit unPause();
}

void VideoPlayer::paused()
{
    emit pause();
}

void VideoPlayer::close()
{
    VideoPlayerWidget *window = VideoPlayerWidget::instance();
    // The panel starts as stopped, so the close() inside the first play() does nothing, and a
    // second close() in a row returns here.
    if (window->panelState() == Stopped)
        return;
    window->hide();
    emit pause();
    m_audioPlayer.stop();
    m_videoStreamer.stop();
    window->setPanelState(Stopped);
}

void VideoPlayer::endOfFile()
{
    // Rewinds but keeps the file open: marked paused rather than stopped, the panel's play button
    // starts again from the beginning and close() still does its work.
    emit setSeek(0.0);
    emit pause();
    VideoPlayerWidget::instance()->setPanelState(Paused);
}

void VideoPlayer::sliderPressed()
{
    // Holds back time reports, which would pull the slider out of the user's hand.
    m_sliderHeld = true;
    emit pause();
}

void VideoPlayer::sliderReleased()
{
    emit setSeek(m_sliderPos);
    m_sliderHeld = false;
    emit unPause();
    // Release resumes even a video that was paused before the drag, so the panel must be set to
    // match.
    VideoPlayerWidget::instance()->setPanelState(Playing);
}

void VideoPlayer::setSliderPos(double pos)
{
    m_sliderPos = pos;
}

void VideoPlayer::timeUpdated(double duration, double currentPos)
{
    if (!m_sliderHeld)
        emit timeUpdate(duration, currentPos);
}
