#pragma once

#include "media/VideoStreamer.h"

#include <QLabel>
#include <QTimer>

// A label that plays a GIF or a silent video in a loop at the stream's frame rate, one picture
// per tick decoded on the GUI thread and scaled to the display size. Held by the thumbnail of
// its message bubble; GUI thread.
class GifPlayer : public QLabel
{
    Q_OBJECT
public:
    enum State { Playing = 0, Paused = 1, Stopped = 2 };

    GifPlayer(const QString &filePath, QWidget *parent = nullptr);
    explicit GifPlayer(QWidget *parent = nullptr);
    ~GifPlayer() override;

    // Takes effect at the next play from the stopped state.
    void setFilePath(const QString &filePath);
    void setDisplaySize(int width, int height);
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    // The timer's interval for a frame rate: whole milliseconds, the fraction dropped.
    static int tickIntervalMs(double fps);
    int tickInterval() const { return m_timer.interval(); }
    // Pictures shown since the file was last opened: where in the stream the player is.
    int framesShown() const { return m_framesShown; }

public slots:
    // Opens the file from the stopped state (a failure leaves it stopped), or resumes.
    void play();
    void pause();
    // Closes the file; the last picture stays on the label.
    void stop();
    // Shows the next picture; a file that gives none stops the player.
    void showNextFrame();

private:
    VideoStreamer m_videoStreamer;
    QString m_filePath;
    double m_fps = 0;
    int m_state = Stopped;
    int m_framesShown = 0;
    QTimer m_timer;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
};
