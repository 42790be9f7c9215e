/*
 * Builds the music bar and translates between its controls and the player's values. Button clicks
 * change the shown state first and then go out as signals; slider steps go out as a volume share
 * or a playback position. In the other direction updateState() and timeUpdate() bring the player's
 * state and time back into the button, the text and the slider. Both sliders have about one step
 * per pixel, so their ranges follow the scaled width, and the last duration and position are kept
 * to place the slider again after a resize.
 */
#include "media/MusicPlayerWidget.h"

#include "kit/Fonts.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "media/MediaResources.h"
#include "media/PlayerTime.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace {

MusicPlayerWidget *g_instance = nullptr;

constexpr int kVolumeSteps = 100;
constexpr float kStartVolume = 0.8f;
constexpr int kPrimaryRole = 1;
const char kSliderName[] = "MusicPlayerSlider";
const char kTextName[] = "SecondaryColoredText";
const QString kBackgroundColor = QStringLiteral("side_background_color");

QtMaterialIconButton *iconButton(const QString &path, const QSize &size)
{
    auto *button = new QtMaterialIconButton(path);
    button->setRole(kPrimaryRole);
    button->setIconSize(scale(size));
    button->setFixedSize(scale(size));
    return button;
}

QSlider *barSlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(kSliderName);
    slider->setContentsMargins(0, 0, 0, 0);
    slider->setFixedHeight(scale(8));
    return slider;
}

QLabel *textLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(Fonts::getFont(scale(PlayerTime::kTextSize), false));
    label->setObjectName(kTextName);
    label->setFixedHeight(scale(PlayerTime::kTextSize));
    return label;
}

} // namespace

MusicPlayerWidget *MusicPlayerWidget::instance()
{
    if (!g_instance)
        g_instance = new MusicPlayerWidget;
    return g_instance;
}

void MusicPlayerWidget::deleteInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

MusicPlayerWidget::MusicPlayerWidget(QWidget *parent) : QWidget(parent)
{
    // Registered by name so that the state can also travel through queued signal connections.
    qRegisterMetaType<MusicPlayerWidget::State>("MusicPlayerWidget::State");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps the order of the controls the same when the application runs in a right-to-left
    // language.
    setLayoutDirection(Qt::LeftToRight);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, scale(2), 0, 0);

    m_playButton = iconButton(MediaResources::kPlayIcon, QSize(20, 20));
    m_closeButton = iconButton(MediaResources::kCloseIcon, QSize(18, 18));
    m_titleLabel = textLabel(this);
    m_titleLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_timeLabel = textLabel(this);
    m_timeLabel->setFixedWidth(scale(100));
    m_positionSlider = barSlider(this);
    m_positionSlider->installEventFilter(this);
    m_positionSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_volumeSlider = barSlider(this);
    m_volumeSlider->setFixedWidth(scale(kVolumeSteps));
    m_volumeSlider->setMaximum(scale(kVolumeSteps));
    // The range is the scaled width, so values are shares of it: if scale(100) gives 150, the
    // slider starts at 120 and volume() returns 120 / 150 = 0.8. This is set before the signals
    // are connected, so it sends no changeVolume.
    m_volumeSlider->setValue(int(float(scale(kVolumeSteps)) * kStartVolume));
    m_volumeSlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_volumeButton = iconButton(MediaResources::kVolumeIcon, QSize(32, 32));
    m_volumeButton->setRippleEnabled(false);

    auto *container = new QWidget(this);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(scale(5), 0, scale(5), 0);
    row->setSpacing(scale(10));
    row->addWidget(m_playButton);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_timeLabel);
    row->addLayout(texts);
    row->addItem(new QSpacerItem(1, 0, QSizePolicy::Expanding, QSizePolicy::Preferred));
    row->addWidget(m_volumeButton, 0, Qt::AlignVCenter);
    row->addWidget(m_volumeSlider);
    row->addWidget(m_closeButton);
    container->adjustSize();
    // adjustSize() has just given the row the height its layout asks for; fixing it lets the bar's
    // total height be computed below.
    container->setFixedHeight(container->height());

    outer->addWidget(container);
    outer->addItem(new QSpacerItem(1, scale(2), QSizePolicy::Preferred, QSizePolicy::Fixed));
    outer->addWidget(m_positionSlider, 0, Qt::AlignTop);

    hide();
    // The extra scale(4) makes room for the top margin and the spacer above the slider, scale(2)
    // each.
    setFixedHeight(container->height() + m_positionSlider->height() + scale(4));

    connect(m_playButton, &QAbstractButton::clicked, this, &MusicPlayerWidget::playClicked);
    connect(m_closeButton, &QAbstractButton::clicked, this, &MusicPlayerWidget::closeClicked);
    connect(m_positionSlider, &QSlider::sliderPressed, this, &MusicPlayerWidget::positionSliderPressed);
    connect(m_positionSlider, &QSlider::sliderReleased, this, &MusicPlayerWidget::positionSliderReleased);
    connect(m_positionSlider, &QSlider::valueChanged, this, &MusicPlayerWidget::positionSliderValueChangedSlot);
    connect(m_volumeSlider, &QSlider::valueChanged, this, &MusicPlayerWidget::volumeChanged);
}

MusicPlayerWidget::~MusicPlayerWidget()
{
    // The bar may be deleted by a parent widget instead of deleteInstance(); clearing the pointer
    // keeps instance() from returning a dead object.
    if (g_instance == this)
        g_instance = nullptr;
}

void MusicPlayerWidget::setState(State state)
{
    // Sends no signal, so a state coming from the player is not echoed back to it.
    m_state = state;
    m_playButton->setIconPath(state == Playing ? MediaResources::kPauseIcon : MediaResources::kPlayIcon);
}

void MusicPlayerWidget::setPlayerVisible(bool visible)
{
    setVisible(visible);
    emit visibilityChanged(visible);
}

void MusicPlayerWidget::setTitle(const QString &filePath)
{
    m_titleLabel->setText(QFileInfo(filePath).fileName());
}

float MusicPlayerWidget::volume() const
{
    return float(m_volumeSlider->value()) / float(scale(kVolumeSteps));
}

void MusicPlayerWidget::setTimeText(double duration, double currentPos)
{
    m_timeLabel->setText(PlayerTime::text(duration, currentPos));
}

QString MusicPlayerWidget::title() const
{
    return m_titleLabel->text();
}

QString MusicPlayerWidget::timeText() const
{
    return m_timeLabel->text();
}

void MusicPlayerWidget::playClicked()
{
    // Paused and Stopped both lead to play. The state is set before the signal, so when the player
    // answers with the same state, updateState() finds nothing to change.
    if (m_state != Playing) {
        setState(Playing);
        emit play();
    } else {
        setState(Paused);
        emit pause();
    }
}

void MusicPlayerWidget::updateState(MusicPlayerWidget::State value)
{
    if (value != m_state)
        setState(value);
}

void MusicPlayerWidget::timeUpdate(double duration, double currentPos)
{
    // Stored before the slider moves: setValue() can run positionSliderValueChangedSlot() within
    // the same call, and that reads m_duration.
    m_duration = duration;
    m_currentPos = currentPos;
    setTimeText(duration, currentPos);
    m_positionSlider->setValue(PlayerTime::sliderValue(m_positionSlider->maximum(), currentPos, duration));
}

void MusicPlayerWidget::volumeChanged(int value)
{
    emit changeVolume(float(value) / float(scale(kVolumeSteps)));
}

void MusicPlayerWidget::positionSliderValueChangedSlot(int value)
{
    const double position = PlayerTime::sliderPosition(value, m_positionSlider->maximum(), m_duration);
    setTimeText(m_duration, position);
    emit positionSliderValueChanged(position);
}

void MusicPlayerWidget::closeClicked()
{
    // Hidden here as well as in the player, because MusicPlayer::close() returns early when the
    // state is Stopped.
    setPlayerVisible(false);
    emit close();
}

bool MusicPlayerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_positionSlider && event->type() == QEvent::Resize) {
        const int width = static_cast<QResizeEvent *>(event)->size().width();
        // A new maximum can clamp the value, and both calls below would report a change that looks
        // like a move by the user. Blocking the signals keeps a mere resize from sending a
        // position to the player.
        const QSignalBlocker quiet(m_positionSlider);
        m_positionSlider->setMaximum(width);
        m_positionSlider->setValue(PlayerTime::sliderValue(width, m_currentPos, m_duration));
    }
    // The base class returns false, so the slider still handles its own resize event.
    return QWidget::eventFilter(watched, event);
}

void MusicPlayerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so after a theme change a repaint is enough.
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(kBackgroundColor));
}
