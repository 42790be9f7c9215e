/*
 * Shows a pixmap in a label and swaps it while the pointer is inside. enterEvent keeps the shown
 * picture in m_normalPixmap, paints the hover picture over a copy and shows the result; leaveEvent
 * puts the kept one back. Both go through setPixmap, so the device pixel ratio is applied each
 * time.
 */
#include "kit/IconButton.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kHoverDisc(160, 160, 160, 200);

} // namespace

IconButton::IconButton(QWidget *parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_Hover);
}

IconButton::IconButton(const QSize &size, QWidget *parent)
    : IconButton(parent)
{
    setFixedSize(size);
}

IconButton::IconButton(const QSize &size, const QString &imagePath, QWidget *parent)
    : IconButton(size, parent)
{
    setPixmap(QIcon(imagePath).pixmap(size, QIcon::Normal, QIcon::Off));
}

void IconButton::setPixmap(QPixmap pixmap)
{
    // The metric is an integer. At a ratio of 2, a pixmap 64 pixels wide shows 32 logical pixels
    // wide.
    const int ratio = metric(QPaintDevice::PdmDevicePixelRatio);
    if (ratio > 1)
        pixmap.setDevicePixelRatio(ratio);
    QLabel::setPixmap(pixmap);
}

void IconButton::setHoverPixmap(const QPixmap &pixmap)
{
    m_hoverPixmap = pixmap;
    m_hoverEnabled = true;
}

void IconButton::setHoverEnabled(bool enabled)
{
    m_hoverEnabled = enabled;
}

void IconButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has since left
    // it, so a drag off the button must be filtered out here.
    const QPoint point = event->localPos().toPoint();
    if (point.x() >= 0 && point.x() <= width() && point.y() >= 0 && point.y() <= height())
        emit clicked();
}

void IconButton::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
    if (!m_hoverEnabled || m_hoverPixmap.isNull())
        return;
    m_normalPixmap = pixmap(Qt::ReturnByValue);
    if (m_normalPixmap.isNull())
        return;

    const int w = width();
    const int h = height();
    // The copy detaches when painting starts, so m_normalPixmap stays unpainted for leaveEvent.
    QPixmap hovered = m_normalPixmap;
    QPainter painter(&hovered);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, w, h));
    painter.setClipPath(disc);
    painter.fillRect(QRect(0, 0, w, h), kHoverDisc);
    // In a 40 by 40 button the hover picture goes into the 20 by 20 square at (10, 10), within the
    // disc.
    const QPixmap half = m_hoverPixmap.scaled(QSize(w / 2, h / 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap(QRect(w / 4, h / 4, w / 2, h / 2), half);
    painter.end();
    setPixmap(hovered);
}

void IconButton::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
    if (m_hoverEnabled && !m_hoverPixmap.isNull() && !m_normalPixmap.isNull())
        setPixmap(m_normalPixmap);
}
