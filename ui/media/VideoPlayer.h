#pragma once

#include "media/AudioPlayer.h"
#include "media/VideoStreamer.h"

#include <QObject>

// Plays videos with sound in the video window: owns the audio and video engines, opens files
// in both and ties their clock, pause, seek and volume to the window; a file it cannot play
// goes to the desktop's default application when its content is media. One process-wide
// instance, created on first use; GUI thread.
class VideoPlayer : public QObject
{
    Q_OBJECT
public:
    static VideoPlayer *instance();
    static void deleteInstance();

    // Stops the other players, closes a video still open, then plays the local file.
    // `requester` is the bubble that asked; one window serves every video.
    void play(QWidget *requester, const QString &filePath);
    // Hands the file to the desktop's default application when it is media only (content and
    // name, `DesktopOpener::openMedia`); false, and nothing opened, otherwise.
    static bool openWithDesktop(const QString &filePath);

signals:
    void timeUpdate(double duration, double currentPos);
    void pause();
    void unPause();
    void setVolume(float vol);
    void setSeek(double pos);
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
    VideoPlayer();
    ~VideoPlayer() override;

    AudioPlayer m_audioPlayer;
    VideoStreamer m_videoStreamer;
    double m_sliderPos = 0;
    bool m_sliderHeld = false;
};
