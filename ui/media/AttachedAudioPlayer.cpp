/*
 * Lends one AudioPlayer to one message bubble after another. The constructor wires this class's
 * signals to the engine's slots and the engine's reports back to it. playTied either resumes the
 * bubble being served or detaches it and ties the new one, and detachWidget clears ties, engine
 * and slider state together.
 */
#include "media/AttachedAudioPlayer.h"

#include "platform/Logger.h"

AttachedAudioPlayer::AttachedAudioPlayer()
{
    connect(&m_audioPlayer, &AudioPlayer::timeUpdate, this, &AttachedAudioPlayer::timeUpdated);
    connect(&m_audioPlayer, &AudioPlayer::endOfFile, this, &AttachedAudioPlayer::endOfFile);
    connect(this, &AttachedAudioPlayer::pause, &m_audioPlayer, &AudioPlayer::pause);
    connect(this, &AttachedAudioPlayer::unPause, &m_audioPlayer, &AudioPlayer::unPause);
    connect(this, &AttachedAudioPlayer::setVolume, &m_audioPlayer, &AudioPlayer::setVolume);
    connect(this, &AttachedAudioPlayer::setSeek, &m_audioPlayer, &AudioPlayer::setSeek);
}

AttachedAudioPlayer::~AttachedAudioPlayer()
{
    m_audioPlayer.stop();
}

void AttachedAudioPlayer::playTied(QObject *widget, const QString &filePath, const std::function<Ties()> &tie)
{
    aboutToPlay();
    emit stopOtherVoices();
    // A null widget never matches, so playing without a bubble opens the file anew each time.
    if (widget && widget == m_currentWidget) {
        emit unPause();
        resumed();
        return;
    }
    if (m_currentWidget)
        detachWidget();
    m_currentWidget = widget;
    // Tied before the file is opened, so that a failure can undo the ties through detachWidget.
    if (widget)
        m_ties = tie();
    if (!m_audioPlayer.setFilePath(filePath)) {
        KLOG(Logger::Warning, QStringLiteral("cannot play %1").arg(filePath));
        detachWidget();
        return;
    }
    started(filePath);
}

void AttachedAudioPlayer::detachWidget()
{
    for (const QMetaObject::Connection &request : qAsConst(m_ties.requests))
        disconnect(request);
    aboutToDetach();
    for (const QMetaObject::Connection &report : qAsConst(m_ties.reports))
        disconnect(report);
    if (m_currentWidget)
        emit stopWidget();
    // A bubble deleted meanwhile took its ties with it.
    disconnect(m_ties.stop);
    m_ties = Ties();
    m_audioPlayer.stop();
    m_currentWidget = nullptr;
    m_sliderHeld = false;
}

void AttachedAudioPlayer::sliderPressed()
{
    m_sliderHeld = true;
    sliderHeld();
    emit pause();
}

void AttachedAudioPlayer::sliderReleased()
{
    // The slider still counts as held here, so timeUpdated swallows the position the engine
    // reports from inside setSeek. Seeking before unPause keeps the output from resuming at the
    // old place.
    emit setSeek(m_sliderPos);
    m_sliderHeld = false;
    emit unPause();
    sliderLetGo();
}

void AttachedAudioPlayer::setSliderPos(double pos)
{
    m_sliderPos = pos;
}

void AttachedAudioPlayer::timeUpdated(double duration, double currentPos)
{
    if (!m_sliderHeld)
        emit timeUpdate(duration, currentPos);
}
