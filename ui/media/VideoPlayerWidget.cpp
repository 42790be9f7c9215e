/*
 * Shows the streamer's pictures in a label over a dimmed backdrop and relays the control panel's
 * signals, so the player deals with this window alone. Sizes go round in a loop: showing or
 * resizing the window sends out the box a picture may fill, and the size comes back with the next
 * picture or through updateFrameSize, which then place the label. The last picture is kept so that
 * it can be scaled again when no new one is coming.
 */
#include "media/VideoPlayerWidget.h"

#include "kit/UiScale.h"
#include "media/VideoControlPanel.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace {

VideoPlayerWidget *g_instance = nullptr;

constexpr double kBoxShare = 0.8;
constexpr double kBackdropOpacity = 0.7;
constexpr int kHideDelayMs = 1000;
// Lifts the picture above the exact middle, away from the bar at the bottom.
constexpr int kFrameLift = 20;
constexpr int kPanelMargin = 14;
constexpr int kPanelHeight = 34;
constexpr int kPlaying = 0;

} // namespace

VideoPlayerWidget *VideoPlayerWidget::instance()
{
    if (!g_instance)
        g_instance = new VideoPlayerWidget;
    return g_instance;
}

void VideoPlayerWidget::deleteInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

VideoPlayerWidget::VideoPlayerWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_frameLabel = new QLabel(this);
    m_frameLabel->setMouseTracking(true);
    m_controlPanel = new VideoControlPanel(this);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kHideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, &VideoPlayerWidget::hideControlPanel);

    connect(m_controlPanel, &VideoControlPanel::play, this, &VideoPlayerWidget::play);
    connect(m_controlPanel, &VideoControlPanel::pause, this, &VideoPlayerWidget::pause);
    connect(m_controlPanel, &VideoControlPanel::changeVolume, this, &VideoPlayerWidget::changeVolume);
    connect(m_controlPanel, &VideoControlPanel::positionSliderPressed, this, &VideoPlayerWidget::positionSliderPressed);
    connect(m_controlPanel, &VideoControlPanel::positionSliderReleased, this,
            &VideoPlayerWidget::positionSliderReleased);
    connect(m_controlPanel, &VideoControlPanel::positionSliderValueChanged, this,
            &VideoPlayerWidget::positionSliderValueChanged);
    connect(this, &VideoPlayerWidget::timeUpdate, m_controlPanel, &VideoControlPanel::timeUpdate);
}

VideoPlayerWidget::~VideoPlayerWidget()
{
    // A parent widget may delete the window as well; clearing the pointer keeps deleteInstance()
    // from deleting it twice.
    if (g_instance == this)
        g_instance = nullptr;
}

void VideoPlayerWidget::closePlayer()
{
    // This is the class's own signal, which hides QWidget::close(); the window itself is hidden by
    // the player's slot. That slot runs within the emit, so the label is emptied after playback
    // was told to stop.
    emit close();
    m_frameLabel->clear();
}

int VideoPlayerWidget::panelState() const
{
    return m_controlPanel->state();
}

void VideoPlayerWidget::setPanelState(int state)
{
    m_controlPanel->setState(state);
}

float VideoPlayerWidget::volume() const
{
    return m_controlPanel->volume();
}

// Hides QWidget's function of the same name, which is not virtual: called through a QWidget
// pointer, it gives the window's own frame instead.
QRect VideoPlayerWidget::frameGeometry() const
{
    return m_frameLabel->geometry();
}

QSize VideoPlayerWidget::fittingBox(const QSize &window)
{
    // A 1920 x 1080 window gives a box of 1536 x 864.
    return QSize(qRound(kBoxShare * window.width()), qRound(kBoxShare * window.height()));
}

void VideoPlayerWidget::placeFrame()
{
    // Unscaled, a 1536 x 864 picture in a 1920 x 1080 window lands at x = 192, y = 108 - 20 = 88.
    m_frameLabel->setGeometry((width() - m_frameSize.width()) / 2,
                              (height() - m_frameSize.height()) / 2 - scale(kFrameLift), m_frameSize.width(),
                              m_frameSize.height());
}

void VideoPlayerWidget::placePanel()
{
    // Unscaled, a 1920 x 1080 window puts the bar at x = 14, y = 1032, 1892 wide.
    m_controlPanel->setGeometry(scale(kPanelMargin), height() - scale(kPanelHeight) - scale(kPanelMargin),
                                width() - 2 * scale(kPanelMargin), scale(kPanelHeight));
}

void VideoPlayerWidget::newFrameArrival(QPixmap frame)
{
    // The label is moved only when the size changes, not for each picture.
    if (frame.size() != m_frameSize) {
        m_frameSize = frame.size();
        placeFrame();
    }
    m_lastFrame = frame;
    m_frameLabel->setPixmap(frame);
}

void VideoPlayerWidget::hideControlPanel()
{
    m_controlPanel->hide();
}

void VideoPlayerWidget::updateFrameSize(QSize newFrameSize)
{
    m_frameSize = newFrameSize;
    placeFrame();
    // Scales from the kept picture and does not store the result, so repeated resizes do not blur
    // it step by step.
    if (!m_lastFrame.isNull())
        m_frameLabel->setPixmap(m_lastFrame.scaled(newFrameSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void VideoPlayerWidget::mouseReleaseEvent(QMouseEvent *)
{
    emit close();
    m_frameLabel->clear();
}

void VideoPlayerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(kBackdropOpacity);
    painter.fillRect(rect(), backdrop);
}

void VideoPlayerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden window sends no box; showEvent sends the current one when it appears.
    if (!isVisible())
        return;
    const QSize box = fittingBox(event->size());
    // While playing, the next picture brings the new size, and until then the old one is just
    // centred again. Otherwise no picture may follow, so true asks for the new size back and
    // updateFrameSize rescales the last picture.
    if (panelState() == kPlaying) {
        emit updateMinimumSize(box, false);
        placeFrame();
    } else {
        emit updateMinimumSize(box, true);
    }
    placePanel();
}

void VideoPlayerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window may have been resized while hidden, so the box is sent and both children are
    // placed anew.
    emit updateMinimumSize(fittingBox(size()), false);
    placeFrame();
    placePanel();
}
