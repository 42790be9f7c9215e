/*
 * Passes commands and states between the player bar, the attached bubble and the audio engine.
 * Clicks and slider moves arrive as the bar's signals and go on as pause, unPause or setSeek,
 * while updateState carries the resulting state back to the bar and the bubble. The constructor
 * also ties the music, voice and video players together, so their mutual stopping works only once
 * this instance exists.
 */
#include "media/MusicPlayer.h"

#include "media/PTTPlayer.h"
#include "media/VideoPlayer.h"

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
    // The bar goes last because the player reaches it through instance(), which would create a new
    // bar if it were called after the deletion.
    MusicPlayerWidget::deleteInstance();
}

MusicPlayer::MusicPlayer()
{
    MusicPlayerWidget *bar = MusicPlayerWidget::instance();
    // The cast picks the play() without arguments; the name is shared with the template that takes
    // a bubble.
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
    if (g_instance == this)
        g_instance = nullptr;
}

void MusicPlayer::resumed()
{
    emit updateState(MusicPlayerWidget::Playing);
}

void MusicPlayer::started(const QString &filePath)
{
    MusicPlayerWidget *bar = MusicPlayerWidget::instance();
    // The bar reports its volume only when the slider moves, so a newly started file is given the
    // current value here.
    emit setVolume(bar->volume());
    bar->setPlayerVisible(true);
    bar->setTitle(filePath);
    emit updateState(MusicPlayerWidget::Playing);
}

void MusicPlayer::aboutToDetach()
{
    emit updateState(MusicPlayerWidget::Stopped);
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
    // The other players call this whenever they start, so with nothing open it must do nothing.
    if (MusicPlayerWidget::instance()->state() == MusicPlayerWidget::Stopped)
        return;
    emit pause();
    detachWidget();
    MusicPlayerWidget::instance()->setPlayerVisible(false);
}

void MusicPlayer::endOfFile()
{
    // Rewinds and stays attached, so the play button starts the same file again from the
    // beginning.
    emit setSeek(0.0);
    emit updateState(MusicPlayerWidget::Paused);
}

void MusicPlayer::sliderLetGo()
{
    emit updateState(MusicPlayerWidget::Playing);
}
