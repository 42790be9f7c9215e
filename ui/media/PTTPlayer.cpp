#include "media/PTTPlayer.h"

#include "platform/Logger.h"

namespace {

constexpr int kTimerIntervalMs = 100;

PTTPlayer *g_instance = nullptr;

// The voice-message body's side of the connections, as Qt's signature strings: the bubble
// classes live above this folder.
const char *const kBubblePause = SIGNAL(pausePTT());
const char *const kBubbleSliderPressed = SIGNAL(posSliderPressed());
const char *const kBubbleSliderReleased = SIGNAL(posSliderReleased());
const char *const kBubbleSliderValue = SIGNAL(posSliderValueChanged(double));
const char *const kBubbleTimeUpdate = SLOT(timeUpdate(double,double));
const char *const kBubbleStop = SLOT(stop());

} // namespace

PTTPlayer *PTTPlayer::instance()
{
    if (!g_instance)
        g_instance = new PTTPlayer;
    return g_instance;
}

void PTTPlayer::deleteInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

PTTPlayer::PTTPlayer()
{
    connect(&m_audioPlayer, &AudioPlayer::timeUpdate, this, &PTTPlayer::timeUpdated);
    connect(&m_audioPlayer, &AudioPlayer::endOfFile, this, &PTTPlayer::endOfFile);
    connect(this, &PTTPlayer::pause, &m_audioPlayer, &AudioPlayer::pause);
    connect(this, &PTTPlayer::unPause, &m_audioPlayer, &AudioPlayer::unPause);
    connect(this, &PTTPlayer::setVolume, &m_audioPlayer, &AudioPlayer::setVolume);
    connect(this, &PTTPlayer::setSeek, &m_audioPlayer, &AudioPlayer::setSeek);
    m_timer = new QTimer(this);
    m_timer->setInterval(kTimerIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PTTPlayer::timerTimeOut);
}

PTTPlayer::~PTTPlayer()
{
    m_audioPlayer.stop();
}

void PTTPlayer::play(QObject *widget, QString filePath)
{
    m_idle = false;
    emit stopOtherVoices();
    if (widget && widget == m_currentWidget) {
        emit unPause();
        return;
    }
    if (m_currentWidget)
        detachWidget();
    attachWidget(widget);
    if (!m_audioPlayer.setFilePath(filePath)) {
        KLOG(Logger::Warning, QStringLiteral("cannot play %1").arg(filePath));
        detachWidget();
    }
}

void PTTPlayer::attachWidget(QObject *widget)
{
    m_currentWidget = widget;
    if (!widget)
        return;
    connect(widget, kBubblePause, this, SLOT(paused()));
    connect(this, SIGNAL(timeUpdate(double,double)), widget, kBubbleTimeUpdate);
    connect(this, SIGNAL(stopWidget()), widget, kBubbleStop);
    connect(widget, kBubbleSliderPressed, this, SLOT(sliderPressed()));
    connect(widget, kBubbleSliderReleased, this, SLOT(sliderReleased()));
    connect(widget, kBubbleSliderValue, this, SLOT(setSliderPos(double)));
}

void PTTPlayer::detachWidget()
{
    m_idle = true;
    QObject *widget = m_currentWidget;
    if (widget) {
        disconnect(widget, kBubblePause, this, SLOT(paused()));
        disconnect(this, SIGNAL(timeUpdate(double,double)), widget, kBubbleTimeUpdate);
        emit stopWidget();
        disconnect(this, SIGNAL(stopWidget()), widget, kBubbleStop);
        disconnect(widget, kBubbleSliderPressed, this, SLOT(sliderPressed()));
        disconnect(widget, kBubbleSliderReleased, this, SLOT(sliderReleased()));
        disconnect(widget, kBubbleSliderValue, this, SLOT(setSliderPos(double)));
    }
    m_audioPlayer.stop();
    m_currentWidget = nullptr;
    m_sliderHeld = false;
}

void PTTPlayer::paused()
{
    emit pause();
}

void PTTPlayer::endOfFile()
{
    detachWidget();
}

void PTTPlayer::sliderPressed()
{
    m_sliderHeld = true;
    m_timer->stop();
    emit pause();
}

void PTTPlayer::sliderReleased()
{
    emit setSeek(m_sliderPos);
    m_timer->start();
    m_sliderHeld = false;
    emit unPause();
}

void PTTPlayer::setSliderPos(double pos)
{
    m_sliderPos = pos;
}

void PTTPlayer::timerTimeOut()
{
    m_timer->stop();
}

void PTTPlayer::timeUpdated(double duration, double currentPos)
{
    if (!m_sliderHeld)
        emit timeUpdate(duration, currentPos);
}

void PTTPlayer::stop()
{
    if (m_idle)
        return;
    emit pause();
    detachWidget();
}
