/*
 * Gives market widgets a shared palette, press ripple, hover veil and release test, as functions
 * that keep no state. Ripple and veil read the theme's colour at each call, so a new theme shows
 * from the next one on.
 */
#include "market/MarketLook.h"

#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

const QString kHoverColor = QStringLiteral("recycler_item_hover");
constexpr int kRippleGrowMs = 800;
constexpr int kRippleFadeMs = 1350;
constexpr double kRippleOpacity = 0.2;

QColor opaqueHoverColor()
{
    QColor color = ThemeHandler::instance()->getColor(kHoverColor);
    // The strength of a ripple or veil comes from its opacity alone; an alpha left in the theme's
    // colour would weaken it a second time.
    color.setAlpha(255);
    return color;
}

} // namespace

namespace MarketLook {

QPalette transparentPalette(const QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    return palette;
}

void addPressRipple(QtMaterialRippleOverlay *overlay, const QPoint &at, double startRadius, double endRadius)
{
    auto *ripple = new QtMaterialRipple(at);
    ripple->setRadiusStartValue(startRadius);
    ripple->setRadiusEndValue(endRadius);
    ripple->radiusAnimation()->setDuration(kRippleGrowMs);
    ripple->setOpacityStartValue(kRippleOpacity);
    ripple->opacityAnimation()->setDuration(kRippleFadeMs);
    ripple->setColor(opaqueHoverColor());
    overlay->addRipple(ripple);
}

void paintHoverVeil(QWidget *widget, double opacity, int radius)
{
    QPainter painter(widget);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, widget->width(), widget->height()), radius, radius);
    painter.fillPath(path, opaqueHoverColor());
}

bool releasedInside(const QWidget *widget, const QMouseEvent *event)
{
    // Both limits are inclusive after rounding: on a widget 200 wide, x from 0 to 200 counts,
    // although its last pixel column is 199.
    const QPoint position = event->localPos().toPoint();
    return position.x() >= 0 && position.x() <= widget->width() && position.y() >= 0
        && position.y() <= widget->height();
}

} // namespace MarketLook
