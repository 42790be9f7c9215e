/*
 * Draws a ring of rounded lines and moves the brightest one step on per timer tick. start places
 * and shows the widget and runs the timer, rotate advances m_currentCounter and asks for a
 * repaint, and paintEvent colours each line by its distance behind that counter. Setters that
 * change the ring's dimensions also resize the widget, and those that change speed or line count
 * renew the timer interval.
 */
#include "kit/WaitingSpinnerWidget.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_centerOnParent(centerOnParent)
    , m_disableParentWhenSpinning(disableParentWhenSpinning)
{
    connect(&m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    updateSize();
    m_timer.setInterval(stepInterval());
    hide();
}

void WaitingSpinnerWidget::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void WaitingSpinnerWidget::setRoundness(double roundness)
{
    m_roundness = std::max(0.0, std::min(100.0, roundness));
}

void WaitingSpinnerWidget::setMinimumTrailOpacity(double opacity)
{
    m_minimumTrailOpacity = opacity;
}

void WaitingSpinnerWidget::setTrailFadePercentage(double percentage)
{
    m_trailFadePercentage = percentage;
}

void WaitingSpinnerWidget::setRevolutionsPerSecond(double revolutions)
{
    m_revolutionsPerSecond = revolutions;
    m_timer.setInterval(stepInterval());
}

void WaitingSpinnerWidget::setNumberOfLines(int lines)
{
    // At least one line, since the count is a divisor in stepInterval, rotate and paintEvent. The
    // counter restarts because its old value may lie beyond the new count.
    m_numberOfLines = std::max(1, lines);
    m_currentCounter = 0;
    m_timer.setInterval(stepInterval());
}

void WaitingSpinnerWidget::setLineLength(int length)
{
    m_lineLength = length;
    updateSize();
}

void WaitingSpinnerWidget::setLineWidth(int width)
{
    m_lineWidth = width;
    updateSize();
}

void WaitingSpinnerWidget::setInnerRadius(int radius)
{
    m_innerRadius = radius;
    updateSize();
}

int WaitingSpinnerWidget::stepInterval() const
{
    // A speed of 0 or less would divide by zero: the ring then steps once a second.
    if (m_revolutionsPerSecond <= 0)
        return 1000;
    // The defaults give 1000 / (20 * 1) = 50 ms. The floor of 1 catches fast rings: 20 lines at
    // 100 turns a second would truncate 0.5 to 0.
    return std::max(1, int(1000 / (m_numberOfLines * m_revolutionsPerSecond)));
}

void WaitingSpinnerWidget::start()
{
    updatePosition();
    m_spinning = true;
    show();
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(false);
    // A second start while the ring is turning leaves the counter alone, so the motion does not
    // jump.
    if (!m_timer.isActive()) {
        m_timer.start();
        m_currentCounter = 0;
    }
}

void WaitingSpinnerWidget::stop()
{
    m_spinning = false;
    hide();
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(true);
    m_timer.stop();
    m_currentCounter = 0;
}

void WaitingSpinnerWidget::rotate()
{
    m_currentCounter = (m_currentCounter + 1) % m_numberOfLines;
    update();
}

void WaitingSpinnerWidget::updateSize()
{
    // The ring's outer diameter: inner radius 10 and line length 10 give a square of 40.
    const int size = (m_innerRadius + m_lineLength) * 2;
    setFixedSize(size, size);
}

void WaitingSpinnerWidget::updatePosition()
{
    if (parentWidget() && m_centerOnParent)
        move(parentWidget()->width() / 2 - width() / 2, parentWidget()->height() / 2 - height() / 2);
}

// The brightest line keeps the colour's own alpha; the others get one that falls evenly to the
// minimum. With the defaults the fade spans ceil(0.8 * 20) = 16 lines and ends at 0.15: distance 8
// gives 1 - 8 * 0.85 / 16 = 0.575, and 17 or more stays at 0.15.
QColor WaitingSpinnerWidget::lineColor(int distance) const
{
    QColor color = m_color;
    const double minimumAlpha = m_minimumTrailOpacity / 100.0;
    const double fadeLines = std::ceil((m_trailFadePercentage / 100.0) * m_numberOfLines);
    if (distance == 0)
        return color;
    if (distance > fadeLines || fadeLines <= 0) {
        color.setAlphaF(minimumAlpha);
        return color;
    }
    const double step = (1.0 - minimumAlpha) / fadeLines;
    color.setAlphaF(std::max(minimumAlpha, 1.0 - distance * step));
    return color;
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Roundness 100 gives half the line width, so the ends are semicircles; 0 gives square ends.
    const double radius = m_lineWidth / 2.0 * m_roundness / 100.0;
    for (int line = 0; line < m_numberOfLines; ++line) {
        painter.save();
        painter.translate(m_innerRadius + m_lineLength, m_innerRadius + m_lineLength);
        painter.rotate(360.0 * line / m_numberOfLines);
        painter.translate(m_innerRadius, 0);
        const int distance = (m_currentCounter - line + m_numberOfLines) % m_numberOfLines;
        painter.setBrush(lineColor(distance));
        painter.drawRoundedRect(QRectF(0, -m_lineWidth / 2.0, m_lineLength, m_lineWidth), radius, radius,
                                Qt::AbsoluteSize);
        painter.restore();
    }
}
