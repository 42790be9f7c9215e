#pragma once

#include "kit/material/QtMaterialRippleOverlay.h"

class QtMaterialToggle;
class QtMaterialToggleThumb;
class QtMaterialToggleTrack;

// The ripple layer of a kit toggle: lies over the toggle in the toggle's parent widget,
// shifted with the thumb, and starts a ripple in the track's colour on every change of an
// enabled toggle. GUI thread.
class QtMaterialToggleRippleOverlay : public QtMaterialRippleOverlay
{
    Q_OBJECT
public:
    QtMaterialToggleRippleOverlay(QtMaterialToggleThumb *thumb, QtMaterialToggleTrack *track,
                                  QtMaterialToggle *toggle, QWidget *parent = nullptr);

protected:
    QRect overlayGeometry() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void addToggleRipple();

private:
    QtMaterialToggle *const m_toggle;
    QtMaterialToggleThumb *const m_thumb;
    QtMaterialToggleTrack *const m_track;
};
