/*
 * Draws a toggle's disc and works out how far it has slid. A new shift, or a move or resize of the
 * toggle seen through an event filter, leads to updateOffset, which turns the shift into pixels
 * and schedules a repaint. paintEvent then places the disc at that stored offset, so whatever
 * changes the travel has to pass through updateOffset first.
 */
#include "kit/material/QtMaterialToggleThumb.h"

#include "kit/material/QtMaterialToggle.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {

const double kShadowBlur = 6;
const int kShadowAlpha = 80;
const double kDiscShare = 0.8;
const double kDiscMargin = 0.1;
// The disc's travel ends this share of the cross size before the far end.
const double kTravelShare = 1.1;

} // namespace

QtMaterialToggleThumb::QtMaterialToggleThumb(QtMaterialToggle *parent)
    : QWidget(parent)
    , m_toggle(parent)
{
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setColor(QColor(0, 0, 0, kShadowAlpha));
    shadow->setOffset(QPointF(0, 1));
    setGraphicsEffect(shadow);
    parent->installEventFilter(this);
}

void QtMaterialToggleThumb::setShift(double shift)
{
    // Skipping an equal shift loses nothing, since a changed toggle size reaches updateOffset
    // through the event filter.
    if (m_shift == shift)
        return;
    m_shift = shift;
    updateOffset();
}

void QtMaterialToggleThumb::setThumbColor(const QColor &color)
{
    m_thumbColor = color;
    update();
}

void QtMaterialToggleThumb::updateOffset()
{
    const QSize size = m_toggle->size();
    // On a toggle of 100 by 40 the full travel is 100 - 44 = 56 pixels, so a shift of 0.5 gives
    // 28.
    if (m_toggle->orientation() == Qt::Horizontal)
        m_offset = (size.width() - kTravelShare * size.height()) * m_shift;
    else
        m_offset = (size.height() - kTravelShare * size.width()) * m_shift;
    update();
}

bool QtMaterialToggleThumb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toggle && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // No layout manages the thumb, so it copies the toggle's size here, before the offset is
        // recomputed.
        setGeometry(m_toggle->rect());
        updateOffset();
    }
    return QWidget::eventFilter(watched, event);
}

void QtMaterialToggleThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool enabled = m_toggle->isEnabled();
    painter.setBrush(enabled ? m_thumbColor : QColor(Qt::white));
    QRectF disc;
    if (m_toggle->orientation() == Qt::Horizontal) {
        const int d = int(kDiscShare * height());
        disc = QRectF(m_offset, kDiscMargin * height(), d, d);
    } else {
        const int d = int(kDiscShare * width());
        disc = QRectF(kDiscMargin * height(), m_offset, d, d);
    }
    painter.drawEllipse(disc);
    // The white disc drawn first is the ground for a translucent disabled colour; without it the
    // track would show through.
    if (!enabled) {
        painter.setBrush(m_toggle->disabledColor());
        painter.drawEllipse(disc);
    }
}
