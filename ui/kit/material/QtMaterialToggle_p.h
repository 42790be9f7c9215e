#pragma once

#include <QColor>
#include <QPointer>
#include <QSize>

class QState;
class QtMaterialPresetStateMachine;
class QtMaterialToggle;
class QtMaterialToggleRippleOverlay;
class QtMaterialToggleThumb;
class QtMaterialToggleTrack;

// The toggle's state.
class QtMaterialTogglePrivate
{
public:
    explicit QtMaterialTogglePrivate(QtMaterialToggle *q);

    void init();
    // Gives thumb and track the colours of a settled state and the states their colours.
    void setupProperties();
    // Stores a custom colour, turns the theme colours off and applies it.
    void setCustomColor(QColor &member, const QColor &color);
    // The states' colours.
    void assignStateColors();

    QtMaterialToggle *const q_ptr;
    QtMaterialToggleTrack *track = nullptr;
    QtMaterialToggleThumb *thumb = nullptr;
    // Lives in the toggle's parent widget, which may delete it first.
    QPointer<QtMaterialToggleRippleOverlay> rippleOverlay;
    QtMaterialPresetStateMachine *stateMachine = nullptr;
    QState *offState = nullptr;
    QState *onState = nullptr;
    Qt::Orientation orientation = Qt::Horizontal;
    QColor disabledColor;
    QColor activeColor;
    QColor inactiveColor;
    QColor trackColor;
    bool useThemeColors = true;
    QSize toggleSize{-1, -1};

private:
    Q_DECLARE_PUBLIC(QtMaterialToggle)
};
