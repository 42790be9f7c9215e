#pragma once

#include <QBrush>
#include <QColor>
#include <QParallelAnimationGroup>
#include <QPoint>

class QPropertyAnimation;
class QtMaterialRippleOverlay;

// One press ripple: a disc whose radius grows and whose opacity fades, driven by two
// animations (by default 0 to 300 pixels and 0.5 to 0, 800 ms, OutQuad, in the theme's
// "hover" colour). Created without parent and handed to an overlay, which paints it,
// owns it and deletes it when it has finished; GUI thread.
class QtMaterialRipple : public QParallelAnimationGroup
{
    Q_OBJECT
    Q_PROPERTY(double radius READ radius WRITE setRadius)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit QtMaterialRipple(const QPoint &center, QObject *parent = nullptr);
    QtMaterialRipple(const QPoint &center, QtMaterialRippleOverlay *overlay, QObject *parent = nullptr);

    void setOverlay(QtMaterialRippleOverlay *overlay) { m_overlay = overlay; }
    QtMaterialRippleOverlay *overlay() const { return m_overlay; }

    void setRadiusStartValue(double value);
    void setRadiusEndValue(double value);
    void setOpacityStartValue(double value);
    void setOpacityEndValue(double value);
    // Through these users change durations and easing curves.
    QPropertyAnimation *radiusAnimation() const { return m_radiusAnimation; }
    QPropertyAnimation *opacityAnimation() const { return m_opacityAnimation; }

    void setColor(const QColor &color);
    QColor color() const { return m_brush.color(); }
    void setBrush(const QBrush &brush);
    QBrush brush() const { return m_brush; }

    // Written by the animations; an equal value changes nothing.
    void setRadius(double radius);
    double radius() const { return m_radius; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    QPoint center() const { return m_center; }

protected slots:
    // Leaves the overlay, which deletes the ripple through the event loop.
    void destroy();

private:
    QPropertyAnimation *animate(const QByteArray &property);
    void repaintOverlay();

    QtMaterialRippleOverlay *m_overlay = nullptr;
    QPropertyAnimation *m_radiusAnimation = nullptr;
    QPropertyAnimation *m_opacityAnimation = nullptr;
    double m_radius = 0;
    double m_opacity = 0;
    QPoint m_center;
    QBrush m_brush;
};
