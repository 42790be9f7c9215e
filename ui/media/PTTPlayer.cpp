#include "media/PTTPlayer.h"

#include "platform/Logger.h"

namespace {

constexpr int kTimerIntervalMs = 100;

PTTPlayer *g_instance = nullptr;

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

void PTTPlayer::playTied(QObject *widget, const QString &filePath, const std::function<Ties()> &tie)
{
    m_idle = false;
    emit stopOtherVoices();
    if (widget && widget == m_currentWidget) {
        emit unPause();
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
    }
}

void PTTPlayer::detachWidget()
{
    m_idle = true;
    if (m_currentWidget) {
        disconnect(m_ties.pause);
        disconnect(m_ties.timeUpdate);
        emit stopWidget();
    }
    // A bubble deleted meanwhile took its ties with it.
    for (const QMetaObject::Connection &tie :
         {m_ties.pause, m_ties.timeUpdate, m_ties.stop, m_ties.sliderPressed, m_ties.sliderReleased, m_ties.sliderValue})
        disconnect(tie);
    m_ties = Ties();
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
