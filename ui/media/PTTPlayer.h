#pragma once

#include "media/AudioPlayer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

// Plays recorded voice messages, one at a time, for the voice-message body of a bubble (any
// object with the body's pausePTT, posSlider* signals and timeUpdate, stop slots): the bubble
// that asked last is served, fed the clock and reset at the end or when another player takes
// over. One process-wide instance, created on first use; GUI thread.
class PTTPlayer : public QObject
{
    Q_OBJECT
public:
    static PTTPlayer *instance();
    static void deleteInstance();

    // Starts the voice message of `widget` from the local file, or resumes it when `widget` is
    // the bubble being served. A file that cannot be played resets the bubble at once, so its
    // next play opens the file again.
    void play(QObject *widget, QString filePath);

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
    PTTPlayer();
    ~PTTPlayer() override;

    void attachWidget(QObject *widget);
    void detachWidget();

    AudioPlayer m_audioPlayer;
    QPointer<QObject> m_currentWidget;
    double m_sliderPos = 0;
    bool m_sliderHeld = false;
    QTimer *m_timer = nullptr;
    bool m_idle = true;
};
