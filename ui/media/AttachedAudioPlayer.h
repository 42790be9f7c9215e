#pragma once

#include "media/AudioPlayer.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// What the voice and the music players do alike: one audio engine played for the body of one
// message bubble at a time. Playing asks the other players to stop; the bubble being served
// resumes, another one takes the engine over from the one before, which is told to stop; a
// file that cannot be played detaches its bubble, so its next play opens the file again.
// While the bubble's position slider is held the clock is not reported and the engine
// pauses; its release seeks there and plays on. Each player adds its own ties and reports
// through the hooks. GUI thread.
class AttachedAudioPlayer : public QObject
{
    Q_OBJECT
signals:
    void timeUpdate(double duration, double currentPos);
    void stopWidget();
    void pause();
    void unPause();
    void setVolume(float vol);
    void setSeek(double pos);
    void stopOtherVoices();

public slots:
    void sliderPressed();
    void sliderReleased();
    void setSliderPos(double pos);
    void timeUpdated(double duration, double currentPos);
    virtual void endOfFile() = 0;

protected:
    // The connections between the player and the bubble it serves: the bubble's requests,
    // the player's reports, and the stop at the end.
    struct Ties
    {
        QList<QMetaObject::Connection> requests;
        QList<QMetaObject::Connection> reports;
        QMetaObject::Connection stop;
    };

    AttachedAudioPlayer();
    ~AttachedAudioPlayer() override;

    // Plays `filePath` for `widget`, tied by `tie` when it is a new one.
    void playTied(QObject *widget, const QString &filePath, const std::function<Ties()> &tie);
    // Ends the bubble's turn: its requests cut first, so that its answer to the stop asks
    // nothing; the reports after `aboutToDetach`, which still reach it.
    void detachWidget();

    // Hooks, each empty unless a player needs it.
    virtual void aboutToPlay() {}
    virtual void resumed() {}
    virtual void started(const QString &filePath) { Q_UNUSED(filePath) }
    virtual void aboutToDetach() {}
    virtual void sliderHeld() {}
    virtual void sliderLetGo() {}

    AudioPlayer m_audioPlayer;
    QPointer<QObject> m_currentWidget;

private:
    Ties m_ties;
    double m_sliderPos = 0;
    bool m_sliderHeld = false;
};
