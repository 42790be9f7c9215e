/*
 * Paints the toggle's track and keeps it the size of the toggle, whose move and resize events it
 * watches through an event filter. The enabled state and orientation are read from the toggle at
 * each paint, so only the colour is stored here.
 */
#include "kit/material/QtMaterialToggleTrack.h"

#include "kit/material/QtMaterialToggle.h"

#include <QEvent>
#include <QPainter>

namespace {

const double kEnabledOpacity = 0.8;
const double kDisabledOpacity = 0.6;

} // namespace

QtMaterialToggleTrack::QtMaterialToggleTrack(QtMaterialToggle *parent)
    : QWidget(parent)
    , m_toggle(parent)
{
    parent->installEventFilter(this);
}

void QtMaterialToggleTrack::setTrackColor(const QColor &color)
{
    m_trackColor = color;
    update();
}

bool QtMaterialToggleTrack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toggle && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        setGeometry(m_toggle->rect());
    return QWidget::eventFilter(watched, event);
}

void QtMaterialToggleTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_toggle->isEnabled()) {
        painter.setBrush(m_trackColor);
        // The opacity multiplies the colour's own alpha, so the track looks paler than the value
        // trackColor() returns.
        painter.setOpacity(kEnabledOpacity);
    } else {
        painter.setBrush(m_toggle->disabledColor());
        painter.setOpacity(kDisabledOpacity);
    }
    const int w = width();
    const int h = height();
    if (m_toggle->orientation() == Qt::Horizontal) {
        const int left = int(0.1 * w);
        // The radius is half the bar's height of 0.6 h, which makes the ends half circles: a
        // height of 40 gives a bar 24 high with radius 12.
        const double radius = 0.3 * h;
        painter.drawRoundedRect(QRect(left, int(0.2 * h), int(0.8 * w) - 2 * left, int(0.6 * h)), radius, radius);
    } else {
        const int across = int(0.2 * w);
        painter.drawRoundedRect(QRect(0, across, across, h), across / 2, across / 2);
    }
}
