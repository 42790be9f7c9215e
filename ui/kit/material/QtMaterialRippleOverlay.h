#pragma once

#include "kit/material/QtMaterialOverlayWidget.h"

#include <QList>
#include <QPainterPath>

class QtMaterialRipple;

// The transparent layer that paints the running ripples over a widget, optionally clipped
// to a path; it takes no click and paints no background. It owns the ripples added to it
// and deletes each when it has finished, or all when the layer goes. A child of the widget
// it lies over (or of that widget's parent); GUI thread.
class QtMaterialRippleOverlay : public QtMaterialOverlayWidget
{
    Q_OBJECT
public:
    explicit QtMaterialRippleOverlay(QWidget *parent = nullptr);
    ~QtMaterialRippleOverlay() override;

    // Takes the ripple and starts it.
    void addRipple(QtMaterialRipple *ripple);
    // A ripple with the defaults, centred at position, growing to radius.
    void addRipple(const QPoint &position, double radius);
    // The press of a row or key of `size`: a black ripple at position whose radius grows from
    // the height to half the width in 300 ms while it fades from 0.2 in 450 ms.
    void addPressRipple(const QPoint &position, const QSize &size);
    // Takes a finished ripple out and deletes it through the event loop; a ripple that is
    // not here is left alone.
    void removeRipple(QtMaterialRipple *ripple);

    void setClipping(bool enable);
    bool hasClipping() const { return m_useClip; }
    void setClipPath(const QPainterPath &path);
    QPainterPath clipPath() const { return m_clipPath; }
    QList<QtMaterialRipple *> ripples() const { return m_ripples; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QtMaterialRipple *> m_ripples;
    QPainterPath m_clipPath;
    bool m_useClip = false;
};
