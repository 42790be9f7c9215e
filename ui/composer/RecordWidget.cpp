/*
 * Shows the elapsed time, a hint and a red dot while a recording is under way. Being shown and
 * hidden drives it: showEvent resets the clock and the hint and starts a one-second timer, and
 * hideEvent stops it. It does no recording; the hint's state and the dot's size are set from
 * outside.
 */
#include "composer/RecordWidget.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"

#include <QPainter>

namespace {

constexpr int kTickMs = 1000;
constexpr int kSideMargin = 5;
constexpr int kSpacing = 20;
constexpr int kTimeMinWidth = 100;
constexpr int kFontSize = 20;
constexpr int kDotCanvas = 30;
constexpr int kDotRadius = 5;
const QString kZeroTime = QStringLiteral("00:00");
const char kBackgroundColor[] = "conversation_page_footer_color";

} // namespace

RecordWidget::RecordWidget(QWidget *parent)
    : QWidget(parent), m_hint(nullptr), m_layout(this)
{
    LanguageManager::setLayoutDirection(this);
    m_layout.setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    m_layout.setSpacing(kSpacing);

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &RecordWidget::updateTimeLabel);

    m_hint.setText(tr("_releaseOutToCancelRecord"));
    m_hint.setFont(Fonts::getFont(scale(kFontSize), false));
    m_hint.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_hint.setAlignment(Qt::AlignCenter);
    m_hint.setWordWrap(true);
    m_hint.setObjectName(QStringLiteral("Recordlabel"));
    m_hint.setState(true);

    m_timeLabel.setMinimumWidth(kTimeMinWidth);
    m_timeLabel.setText(kZeroTime);
    m_timeLabel.setFont(Fonts::getFont(scale(kFontSize), false));
    m_timeLabel.setObjectName(QStringLiteral("PrimaryColoredText"));
    m_timeLabel.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    m_dot.setPixmap(dot(scale(kDotRadius)));
    m_dot.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_dot.setStyleSheet(QStringLiteral("background-color:transparent"));

    m_layout.addWidget(&m_timeLabel);
    m_layout.addWidget(&m_hint);
    m_layout.addWidget(&m_dot);
}

// 75 seconds give 01:15. Minutes are not split into hours, so 3600 gives 60:00, and since two
// digits is only a minimum, 6000 gives 100:00.
QString RecordWidget::formatElapsed(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void RecordWidget::updateTimeLabel()
{
    // Counts timer ticks and does not read a clock, so the time shown is the number of timeouts
    // since the strip appeared.
    ++m_seconds;
    m_timeLabel.setText(formatElapsed(m_seconds));
}

void RecordWidget::setRecordFlag(bool send)
{
    m_hint.setState(send);
}

// Level 0 gives the resting dot. At a scale of 1, level 10 gives a radius of 15, which just fills
// the 30-pixel canvas; anything larger is cut off at its edges.
void RecordWidget::updateSignalStrengthCircle(int strengthLevel)
{
    m_dot.setPixmap(dot(scale(strengthLevel + kDotRadius)));
}

// The radius is expected already scaled, while the canvas and its centre are scaled here. The
// canvas keeps one size, so the label does not change size with the dot.
QPixmap RecordWidget::dot(int radius)
{
    const int canvas = scale(kDotCanvas);
    QPixmap pixmap(canvas, canvas);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    const int centre = scale(kDotCanvas / 2);
    painter.drawEllipse(QRect(centre - radius, centre - radius, 2 * radius, 2 * radius));
    return pixmap;
}

void RecordWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}

void RecordWidget::showEvent(QShowEvent *event)
{
    m_hint.setState(true);
    setStyleSheet(QString());
    m_timeLabel.setText(kZeroTime);
    m_timer.start();
    // Still in time after the start: the timer cannot fire until control returns to the event
    // loop.
    m_seconds = 0;
    QWidget::showEvent(event);
}

void RecordWidget::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
