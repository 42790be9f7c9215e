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
    // The press ripple of a list row: black, from the row's height to half its width in
    // 300 ms, fading from 0.2 in 450 ms. The layer must cover the row.
    void addRowRipple(const QPoint &position);

    static constexpr int kRowRippleRadiusDuration = 300;
    static constexpr int kRowRippleOpacityDuration = 450;
    static constexpr double kRowRippleStartOpacity = 0.2;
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
