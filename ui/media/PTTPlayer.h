#pragma once

#include "media/AttachedAudioPlayer.h"

#include <QTimer>

// Plays recorded voice messages, one at a time, for the voice-message body of a bubble: the
// bubble that asked last is served, fed the clock and reset at the end or when another player
// takes over. One process-wide instance, created on first use; GUI thread.
class PTTPlayer : public AttachedAudioPlayer
{
    Q_OBJECT
public:
    static PTTPlayer *instance();
    static void deleteInstance();

    // Starts the voice message of `bubble` from the local file, or resumes it when `bubble` is
    // the one being served. A file that cannot be played resets the bubble at once, so its
    // next play opens the file again. The bubble's type has the body's side of the ties: the
    // signals pausePTT, posSliderPressed, posSliderReleased, posSliderValueChanged(double) and
    // the slots timeUpdate(double, double), stop(); they are checked where the bubble's code
    // is compiled, since the bubbles live above this folder.
    template <typename Bubble>
    void play(Bubble *bubble, const QString &filePath)
    {
        playTied(bubble, filePath, [this, bubble] {
            Ties ties;
            ties.requests = {connect(bubble, &Bubble::pausePTT, this, &PTTPlayer::paused),
                             connect(bubble, &Bubble::posSliderPressed, this, &PTTPlayer::sliderPressed),
                             connect(bubble, &Bubble::posSliderReleased, this, &PTTPlayer::sliderReleased),
                             connect(bubble, &Bubble::posSliderValueChanged, this, &PTTPlayer::setSliderPos)};
            ties.reports = {connect(this, &PTTPlayer::timeUpdate, bubble, &Bubble::timeUpdate)};
            ties.stop = connect(this, &PTTPlayer::stopWidget, bubble, &Bubble::stop);
            return ties;
        });
    }

public slots:
    void paused();
    void endOfFile() override;
    void timerTimeOut();
    void stop();

protected:
    void aboutToPlay() override;
    void aboutToDetach() override;
    void sliderHeld() override;
    void sliderLetGo() override;

private:
    PTTPlayer();
    ~PTTPlayer() override = default;

    QTimer *m_timer = nullptr;
    bool m_idle = true;
};
