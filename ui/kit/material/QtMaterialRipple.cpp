/*
 * Runs a press ripple as two parallel animations that write this object's own radius and opacity
 * properties. Each changed value asks the overlay for a repaint, and the group's finished signal
 * has the overlay remove the ripple. Without an overlay the values still change, but nothing is
 * repainted or removed.
 */
#include "kit/material/QtMaterialRipple.h"

#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialStyle.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

namespace {

const int kDuration = 800;
const double kOpacityStart = 0.5;
const double kRadiusEnd = 300;

} // namespace

QtMaterialRipple::QtMaterialRipple(const QPoint &center, QObject *parent)
    : QtMaterialRipple(center, nullptr, parent)
{
}

// animate() can run in the initialiser list because the group base is already built; the setters
// below need both pointers.
QtMaterialRipple::QtMaterialRipple(const QPoint &center, QtMaterialRippleOverlay *overlay, QObject *parent)
    : QParallelAnimationGroup(parent)
    , m_overlay(overlay)
    , m_radiusAnimation(animate("radius"))
    , m_opacityAnimation(animate("opacity"))
    , m_center(center)
{
    setOpacityStartValue(kOpacityStart);
    setOpacityEndValue(0);
    setRadiusStartValue(0);
    setRadiusEndValue(kRadiusEnd);
    QColor color = QtMaterialStyle::instance().themeColor(QStringLiteral("hover"));
    // The theme colour's own alpha is dropped, which leaves the fade to the opacity property.
    color.setAlpha(255);
    m_brush.setColor(color);
    m_brush.setStyle(Qt::SolidPattern);
    connect(this, &QAbstractAnimation::finished, this, &QtMaterialRipple::destroy);
}

// The name must be one of this class's Q_PROPERTY names, and addAnimation() gives the animation to
// the group. With OutQuad, 75% of the way is covered at half time: after 400 ms the default radius
// is 225 and the opacity 0.125.
QPropertyAnimation *QtMaterialRipple::animate(const QByteArray &property)
{
    auto *animation = new QPropertyAnimation;
    animation->setTargetObject(this);
    animation->setPropertyName(property);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setDuration(kDuration);
    addAnimation(animation);
    return animation;
}

void QtMaterialRipple::setRadiusStartValue(double value)
{
    m_radiusAnimation->setStartValue(value);
}

void QtMaterialRipple::setRadiusEndValue(double value)
{
    m_radiusAnimation->setEndValue(value);
}

void QtMaterialRipple::setOpacityStartValue(double value)
{
    m_opacityAnimation->setStartValue(value);
}

void QtMaterialRipple::setOpacityEndValue(double value)
{
    m_opacityAnimation->setEndValue(value);
}

void QtMaterialRipple::setColor(const QColor &color)
{
    if (m_brush.color() == color)
        return;
    m_brush.setColor(color);
    repaintOverlay();
}

void QtMaterialRipple::setBrush(const QBrush &brush)
{
    m_brush = brush;
    repaintOverlay();
}

void QtMaterialRipple::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    repaintOverlay();
}

void QtMaterialRipple::setOpacity(double opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    repaintOverlay();
}

void QtMaterialRipple::destroy()
{
    if (m_overlay)
        m_overlay->removeRipple(this);
}

// update() only schedules a paint, so a radius and an opacity change in one animation step share
// it. m_overlay is a plain pointer, so the overlay must outlive its use here.
void QtMaterialRipple::repaintOverlay()
{
    if (m_overlay)
        m_overlay->update();
}
