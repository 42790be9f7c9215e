#pragma once

#include "media/AudioPlayer.h"
#include "media/MusicPlayerWidget.h"

#include <QObject>
#include <QPointer>

// Plays music files in the main window for the file body of one message bubble at a time (any
// object with the body's pause signal and updateState, stop slots), keeping the bubble, the
// player bar and the audio engine in step; also makes the voice, music and video players stop
// each other so one sounds at a time. One process-wide instance, created on first use; GUI
// thread.
class MusicPlayer : public QObject
{
    Q_OBJECT
public:
    static MusicPlayer *instance();
    static void deleteInstance();

    // Plays the music file of `widget`, or resumes it when `widget` is the attached bubble. A
    // file that cannot be played reports Stopped and detaches the bubble, so its next play
    // opens the file again.
    void play(QObject *widget, const QString &filePath);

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
    MusicPlayer();
    ~MusicPlayer() override;

    void attachWidget(QObject *widget);
    void detachWidget();

    AudioPlayer m_audioPlayer;
    QPointer<QObject> m_currentWidget;
    double m_sliderPos = 0;
    bool m_sliderHeld = false;
};
