#include "kit/material/QtMaterialRippleOverlay.h"

#include "kit/material/QtMaterialRipple.h"

#include <QPainter>
#include <QPropertyAnimation>

QtMaterialRippleOverlay::QtMaterialRippleOverlay(QWidget *parent)
    : QtMaterialOverlayWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QtMaterialRippleOverlay::~QtMaterialRippleOverlay()
{
    // A ripple still running outlives this layer only until the event loop deletes it; it
    // must neither paint nor report back here meanwhile.
    for (QtMaterialRipple *ripple : qAsConst(m_ripples)) {
        ripple->setOverlay(nullptr);
        ripple->stop();
        ripple->deleteLater();
    }
}

void QtMaterialRippleOverlay::addRipple(QtMaterialRipple *ripple)
{
    ripple->setOverlay(this);
    m_ripples.append(ripple);
    ripple->start();
}

void QtMaterialRippleOverlay::addRipple(const QPoint &position, double radius)
{
    auto *ripple = new QtMaterialRipple(position);
    ripple->setRadiusEndValue(radius);
    addRipple(ripple);
}

void QtMaterialRippleOverlay::addRowRipple(const QPoint &position)
{
    auto *ripple = new QtMaterialRipple(position);
    ripple->setRadiusStartValue(height());
    ripple->setRadiusEndValue(width() / 2.0);
    ripple->setOpacityStartValue(kRowRippleStartOpacity);
    ripple->setColor(Qt::black);
    ripple->radiusAnimation()->setDuration(kRowRippleRadiusDuration);
    ripple->opacityAnimation()->setDuration(kRowRippleOpacityDuration);
    addRipple(ripple);
}

void QtMaterialRippleOverlay::removeRipple(QtMaterialRipple *ripple)
{
    // The ripple is inside its own finished notification here, so it goes later.
    if (!m_ripples.removeOne(ripple))
        return;
    ripple->setOverlay(nullptr);
    ripple->deleteLater();
    update();
}

void QtMaterialRippleOverlay::setClipping(bool enable)
{
    m_useClip = enable;
    update();
}

void QtMaterialRippleOverlay::setClipPath(const QPainterPath &path)
{
    m_clipPath = path;
    update();
}

void QtMaterialRippleOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_useClip)
        painter.setClipPath(m_clipPath);
    for (const QtMaterialRipple *ripple : qAsConst(m_ripples)) {
        const double radius = ripple->radius();
        const QPointF center = ripple->center();
        painter.setOpacity(ripple->opacity());
        painter.setBrush(ripple->brush());
        painter.drawEllipse(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius));
    }
}
