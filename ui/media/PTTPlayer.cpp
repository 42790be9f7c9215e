/*
 * Fills in the voice player's side of the shared attached player. m_idle is cleared before playing
 * and set on detaching, and stop() relies on it to tell whether there is anything to stop.
 */
#include "media/PTTPlayer.h"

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
    m_timer = new QTimer(this);
    m_timer->setInterval(kTimerIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PTTPlayer::timerTimeOut);
}

void PTTPlayer::aboutToPlay()
{
    m_idle = false;
}

void PTTPlayer::aboutToDetach()
{
    m_idle = true;
}

void PTTPlayer::sliderHeld()
{
    m_timer->stop();
}

void PTTPlayer::sliderLetGo()
{
    m_timer->start();
}

void PTTPlayer::paused()
{
    emit pause();
}

void PTTPlayer::endOfFile()
{
    // Unlike the music player, a finished voice message is let go at once.
    detachWidget();
}

void PTTPlayer::timerTimeOut()
{
    m_timer->stop();
}

void PTTPlayer::stop()
{
    // Other players ask for this whenever they start, even with no voice message attached.
    if (m_idle)
        return;
    emit pause();
    detachWidget();
}
