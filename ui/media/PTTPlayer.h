#pragma once

#include "media/AudioPlayer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// Plays recorded voice messages, one at a time, for the voice-message body of a bubble: the
// bubble that asked last is served, fed the clock and reset at the end or when another player
// takes over. One process-wide instance, created on first use; GUI thread.
class PTTPlayer : public QObject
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
            ties.pause = connect(bubble, &Bubble::pausePTT, this, &PTTPlayer::paused);
            ties.timeUpdate = connect(this, &PTTPlayer::timeUpdate, bubble, &Bubble::timeUpdate);
            ties.stop = connect(this, &PTTPlayer::stopWidget, bubble, &Bubble::stop);
            ties.sliderPressed = connect(bubble, &Bubble::posSliderPressed, this, &PTTPlayer::sliderPressed);
            ties.sliderReleased = connect(bubble, &Bubble::posSliderReleased, this, &PTTPlayer::sliderReleased);
            ties.sliderValue = connect(bubble, &Bubble::posSliderValueChanged, this, &PTTPlayer::setSliderPos);
            return ties;
        });
    }

signals:
    void timeUpdate(double duration, double currentPos);
    void stopWidget();
    void pause();
    void unPause();
    void setVolume(float vol);
    void setSeek(double pos);
    void stopOtherVoices();

public slots:
    void paused();
    void endOfFile();
    void sliderPressed();
    void sliderReleased();
    void setSliderPos(double pos);
    void timerTimeOut();
    void timeUpdated(double duration, double currentPos);
    void stop();

private:
    // The connections between the player and the bubble it serves.
    struct Ties
    {
        QMetaObject::Connection pause;
        QMetaObject::Connection timeUpdate;
        QMetaObject::Connection stop;
        QMetaObject::Connection sliderPressed;
        QMetaObject::Connection sliderReleased;
        QMetaObject::Connection sliderValue;
    };

    PTTPlayer();
    ~PTTPlayer() override;

    void playTied(QObject *widget, const QString &filePath, const std::function<Ties()> &tie);
    void detachWidget();

    AudioPlayer m_audioPlayer;
    QPointer<QObject> m_currentWidget;
    Ties m_ties;
    double m_sliderPos = 0;
    bool m_sliderHeld = false;
    QTimer *m_timer = nullptr;
    bool m_idle = true;
};
