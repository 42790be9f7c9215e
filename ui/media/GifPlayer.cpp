/*
 * Drives the label from a timer: play() opens the file, takes its frame rate and sets the
 * interval, and each tick reads one picture, scales it and puts it on the label. Pausing stops
 * only the timer and keeps the file open, so playing goes on from there; stopping closes the file
 * too, and the next play() opens it anew.
 */
#include "media/GifPlayer.h"

#include "platform/Logger.h"

GifPlayer::GifPlayer(const QString &filePath, QWidget *parent) : QLabel(parent), m_filePath(filePath)
{
    connect(&m_timer, &QTimer::timeout, this, &GifPlayer::showNextFrame);
}

GifPlayer::GifPlayer(QWidget *parent) : GifPlayer(QString(), parent)
{
}

GifPlayer::~GifPlayer()
{
    stop();
}

void GifPlayer::setFilePath(const QString &filePath)
{
    m_filePath = filePath;
}

void GifPlayer::setDisplaySize(int width, int height)
{
    m_displayWidth = width;
    m_displayHeight = height;
    resize(width, height);
}

// A usable rate of 30 gives 1000 / 30 = 33.3, cut to 33 ms.
int GifPlayer::tickIntervalMs(double fps)
{
    return int(1000.0 / VideoStreamer::usableFrameRate(fps));
}

void GifPlayer::play()
{
    if (m_state != Stopped) {
        m_timer.start();
        m_state = Playing;
        return;
    }
    if (!m_videoStreamer.openFile(m_filePath, &m_fps)) {
        KLOG(Logger::Warning, QStringLiteral("cannot open %1").arg(m_filePath));
        return;
    }
    m_framesShown = 0;
    m_timer.setInterval(tickIntervalMs(m_fps));
    m_timer.start();
    m_state = Playing;
}

void GifPlayer::pause()
{
    // A stopped player marked as paused would make the next play() start the timer with no file
    // open.
    if (m_state == Stopped)
        return;
    m_timer.stop();
    m_state = Paused;
}

void GifPlayer::stop()
{
    if (m_state == Stopped)
        return;
    m_timer.stop();
    m_videoStreamer.closeFile();
    m_state = Stopped;
}

void GifPlayer::showNextFrame()
{
    const QImage image = m_videoStreamer.readNextFrame();
    if (image.isNull()) {
        stop();
        return;
    }
    ++m_framesShown;
    setPixmap(QPixmap::fromImage(image).scaled(QSize(m_displayWidth, m_displayHeight), Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
}
