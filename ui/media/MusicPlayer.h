#pragma once

#include "media/AudioPlayer.h"
#include "media/MusicPlayerWidget.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Plays music files in the main window for the file body of one message bubble at a time,
// keeping the bubble, the player bar and the audio engine in step; also makes the voice, music
// and video players stop each other so one sounds at a time. One process-wide instance,
// created on first use; GUI thread.
class MusicPlayer : public QObject
{
    Q_OBJECT
public:
    static MusicPlayer *instance();
    static void deleteInstance();

    // Plays the music file of `bubble`, or resumes it when `bubble` is the attached one. A
    // file that cannot be played reports Stopped and detaches the bubble, so its next play
    // opens the file again. The bubble's type has the body's side of the ties: the signal
    // pause() and the slots updateState(MusicPlayerWidget::State), stop(); they are checked
    // where the bubble's code is compiled, since the bubbles live above this folder.
    template <typename Bubble>
    void play(Bubble *bubble, const QString &filePath)
    {
        playTied(bubble, filePath, [this, bubble] {
            Ties ties;
            ties.pause = connect(bubble, &Bubble::pause, this, &MusicPlayer::paused);
            ties.updateState = connect(this, &MusicPlayer::updateState, bubble, &Bubble::updateState);
            ties.stop = connect(this, &MusicPlayer::stopWidget, bubble, &Bubble::stop);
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
    void updateState(MusicPlayerWidget::State state);
    void stopOtherVoices();

public slots:
    void play();
    void paused();
    void close();
    void endOfFile();
    void sliderPressed();
    void sliderReleased();
    void setSliderPos(double pos);
    void timeUpdated(double duration, double currentPos);

private:
    // The connections between the player and the bubble it serves.
    struct Ties
    {
        QMetaObject::Connection pause;
        QMetaObject::Connection updateState;
        QMetaObject::Connection stop;
    };

    MusicPlayer();
    ~MusicPlayer() override;

    void playTied(QObject *widget, const QString &filePath, const std::function<Ties()> &tie);
    void detachWidget();

    AudioPlayer m_audioPlayer;
    QPointer<QObject> m_currentWidget;
    Ties m_ties;
    double m_sliderPos = 0;
    bool m_sliderHeld = false;
};
