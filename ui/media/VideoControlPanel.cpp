/*
 * Builds the video bar's row of controls and translates between its sliders and the seconds and
 * volume shares the player works with. Time reports enter through timeUpdate, which stores them,
 * writes the text and moves the slider; slider moves leave as positions in seconds. The position
 * slider's maximum follows its width in pixels, so both conversions depend on its current size.
 * The state kept here picks the button's icon and decides whether a click asks for play or pause.
 */
#include "media/VideoControlPanel.h"

#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "media/MediaResources.h"
#include "media/PlayerTime.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>

namespace {

constexpr int kHeight = 34;
constexpr int kVolumeSteps = 70;
constexpr float kStartVolume = 0.8f;
constexpr double kBackdropOpacity = 0.7;
const char kSliderName[] = "VideoPlayerSlider";
const char kTimeLabelName[] = "AccentColoredText";
constexpr int kPrimaryRole = 1;

// Returned without an owner; the layout takes it over in addItem.
QSpacerItem *gap(int width)
{
    return new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace

VideoControlPanel::VideoControlPanel(QWidget *parent) : QWidget(parent)
{
    // Keeps the play button on the left and the volume on the right in right-to-left languages
    // too.
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(scale(kHeight));
    setMouseTracking(true);

    m_playButton = new QtMaterialIconButton(MediaResources::kPlayIcon, this);
    m_playButton->setRole(kPrimaryRole);
    m_playButton->setIconSize(scale(QSize(20, 20)));
    m_playButton->setFixedSize(scale(QSize(20, 20)));

    m_positionSlider = new QSlider(Qt::Horizontal, this);
    m_positionSlider->setObjectName(kSliderName);
    m_positionSlider->setContentsMargins(0, 0, 0, 0);
    m_positionSlider->setFixedHeight(scale(8));
    m_positionSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The slider's resize events are needed to keep its maximum equal to its width; see
    // eventFilter.
    m_positionSlider->installEventFilter(this);

    m_timeLabel = new QLabel(this);
    m_timeLabel->setFont(Fonts::getFont(scale(PlayerTime::kTextSize), false));
    m_timeLabel->setObjectName(kTimeLabelName);
    m_timeLabel->setFixedHeight(scale(PlayerTime::kTextSize));
    m_timeLabel->setFixedWidth(scale(80));

    m_volumeButton = new QtMaterialIconButton(MediaResources::kVolumeIcon, this);
    m_volumeButton->setRole(kPrimaryRole);
    m_volumeButton->setIconSize(scale(QSize(28, 28)));
    m_volumeButton->setFixedSize(scale(QSize(28, 28)));
    m_volumeButton->setRippleEnabled(false);

    m_volumeSlider = new QSlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName(kSliderName);
    m_volumeSlider->setContentsMargins(0, 0, 0, 0);
    m_volumeSlider->setFixedHeight(scale(8));
    m_volumeSlider->setMaximum(scale(kVolumeSteps));
    // Set before the signals are connected, so the start value sends no changeVolume; the player
    // reads volume() when it starts a file. Unscaled, 70 steps at 0.8 give 56.
    m_volumeSlider->setValue(int(float(scale(kVolumeSteps)) * kStartVolume));
    m_volumeSlider->setFixedWidth(scale(kVolumeSteps));
    m_volumeSlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scale(5));
    layout->addItem(gap(scale(10)));
    layout->addWidget(m_playButton);
    layout->addWidget(m_positionSlider);
    layout->addWidget(m_timeLabel);
    layout->addItem(gap(scale(2)));
    layout->addWidget(m_volumeButton);
    layout->addWidget(m_volumeSlider);
    layout->addItem(gap(scale(10)));

    connect(m_playButton, &QAbstractButton::clicked, this, &VideoControlPanel::playClicked);
    connect(m_positionSlider, &QSlider::sliderPressed, this, &VideoControlPanel::positionSliderPressed);
    connect(m_positionSlider, &QSlider::sliderReleased, this, &VideoControlPanel::positionSliderReleased);
    connect(m_positionSlider, &QSlider::valueChanged, this, &VideoControlPanel::positionSliderValueChangedSlot);
    connect(m_volumeSlider, &QSlider::valueChanged, this, &VideoControlPanel::volumeChanged);
}

// Sends no signal, so the player can set the state from its own slots without being asked to play
// or pause again.
void VideoControlPanel::setState(int state)
{
    m_state = state;
    m_playButton->setIconPath(state == 0 ? MediaResources::kPauseIcon : MediaResources::kPlayIcon);
}

float VideoControlPanel::volume() const
{
    // Stays within 0 to 1 because the slider's maximum was set from the same scaled number: 35 of
    // 70 gives 0.5.
    return float(m_volumeSlider->value()) / float(scale(kVolumeSteps));
}

void VideoControlPanel::setTimeText(double duration, double currentPos)
{
    m_timeLabel->setText(PlayerTime::text(duration, currentPos));
}

QString VideoControlPanel::timeText() const
{
    return m_timeLabel->text();
}

void VideoControlPanel::timeUpdate(double duration, double currentPos)
{
    // Stored so that a drag can be turned into seconds, and a resized slider set again, without
    // waiting for the next report.
    m_duration = duration;
    m_currentPos = currentPos;
    setTimeText(duration, currentPos);
    // A changed value fires valueChanged, so positionSliderValueChangedSlot runs during playback
    // too and sends the position out. The player merely stores it, which lets a press and release
    // without a move seek to about where playback stood.
    m_positionSlider->setValue(PlayerTime::sliderValue(m_positionSlider->maximum(), currentPos, duration));
}

void VideoControlPanel::playClicked()
{
    // State 2 (stopped) takes the same branch as 1, so a click then asks for play. The state
    // changes before the signal goes out, so connected slots already see the new one.
    if (m_state == 0) {
        setState(1);
        emit pause();
    } else {
        setState(0);
        emit play();
    }
}

void VideoControlPanel::positionSliderValueChangedSlot(int value)
{
    // Step 150 of 600 with a duration of 120 s stands for 30 s; before the first report the
    // duration is 0, and so is the result.
    const double position = PlayerTime::sliderPosition(value, m_positionSlider->maximum(), m_duration);
    setTimeText(m_duration, position);
    emit positionSliderValueChanged(position);
}

void VideoControlPanel::volumeChanged(int value)
{
    emit changeVolume(float(value) / float(scale(kVolumeSteps)));
}

bool VideoControlPanel::eventFilter(QObject *watched, QEvent *event)
{
    // One step per pixel: 30 s of 120 s is step 150 on a 600 pixel slider and step 200 on an 800
    // pixel one. Signals are blocked because a new maximum can clamp the value, and neither that
    // nor the corrected value is a position the user chose.
    if (watched == m_positionSlider && event->type() == QEvent::Resize) {
        const int width = static_cast<QResizeEvent *>(event)->size().width();
        const QSignalBlocker quiet(m_positionSlider);
        m_positionSlider->setMaximum(width);
        m_positionSlider->setValue(PlayerTime::sliderValue(width, m_currentPos, m_duration));
    }
    return QWidget::eventFilter(watched, event);
}

void VideoControlPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void VideoControlPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(kBackdropOpacity);
    QPainterPath path;
    // The radius is half the bar's height of 34, which makes both ends half circles.
    path.addRoundedRect(rect(), scale(17), scale(17), Qt::AbsoluteSize);
    painter.fillPath(path, backdrop);
}
