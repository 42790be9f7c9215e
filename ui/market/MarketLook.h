#pragma once

#include <QPalette>
#include <QPoint>

class QMouseEvent;
class QtMaterialRippleOverlay;
class QWidget;

// What the clickable market pictures and tiles share in their look and feel: the
// transparent ground of their strips, the press ripple, the hover veil and the rule of a
// release that counts as a click. GUI thread.
namespace MarketLook {

// The widget's palette with a transparent window and base.
QPalette transparentPalette(const QWidget *widget);
// A press ripple at `at` in the theme's hover colour, fully opaque: its radius grows from
// startRadius to endRadius in 800 ms while it fades from 0.2 over 1350 ms.
void addPressRipple(QtMaterialRippleOverlay *overlay, const QPoint &at, double startRadius, double endRadius);
// The hover veil over the whole widget: a rounded rectangle in the theme's hover colour,
// fully opaque, painted at `opacity`.
void paintHoverVeil(QWidget *widget, double opacity, int radius);
// Whether a release happened on the widget, its edges included (the point rounded to
// whole pixels): a press dragged off it runs nothing.
bool releasedInside(const QWidget *widget, const QMouseEvent *event);

} // namespace MarketLook
