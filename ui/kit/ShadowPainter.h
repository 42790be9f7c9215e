#pragma once

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QString>

#include <functional>

class QEvent;
class QPainter;
class QRect;

// A soft shadow under a shape with rounded corners, painted by the widget that holds the shape
// in its own paintEvent, looking as Qt's drop-shadow effect does (the same blur, offset and
// colour). The blurred pieces are made once per shape, small size and device pixel ratio and
// kept for the run (nine pieces serve every larger size), so a paint costs a few image copies
// and never renders a widget again, as the effect did for every paint. GUI thread only.
class ShadowPainter
{
public:
    // Draws the shape filling `rect`; only its alpha casts the shadow.
    using ShapeDrawer = std::function<void(QPainter &painter, const QRect &rect)>;

    // cornerExtent: how far from each side the shape may differ from a straight edge (its
    // largest corner radius), in logical pixels.
    ShadowPainter(const QPointF &offset, qreal blurRadius, const QColor &color, int cornerExtent);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    // Paints the shadow of a shape filling shapeRect (the painter's logical coordinates).
    // Shapes of equal shapeKey must look the same: the key names the made pieces.
    void paint(QPainter &painter, const QRect &shapeRect, const QString &shapeKey,
               const ShapeDrawer &drawShape) const;

    // How far the shadow reaches beyond the shape on each side, in logical pixels.
    QMargins reach() const;

    // Whether an event of the shape's widget moves its shadow (a move, resize, show or hide):
    // the widget that paints the shadow then repaints.
    static bool movesShadow(const QEvent *event);

    // Forgets every made shadow, for when the shapes' look changed (another theme).
    static void clearCache();
    // How many shadow pictures are kept (for tests).
    static int cachedCount();

private:
    QPointF m_offset;
    qreal m_blurRadius = 0;
    QColor m_color;
    int m_cornerExtent = 0;
};
