#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>

class QState;
class QSignalTransition;
class QtMaterialCheckable;
class QtMaterialCheckableIcon;
class QtMaterialPresetStateMachine;
class QtMaterialRippleOverlay;

// The checkable's state; the check box and radio button bring their own through the
// protected constructor and finish it with their flavour's set-up.
class QtMaterialCheckablePrivate
{
public:
    explicit QtMaterialCheckablePrivate(QtMaterialCheckable *q);
    virtual ~QtMaterialCheckablePrivate();

    void init();
    // The colours each state gives the pictures; a flavour adds its own.
    virtual void assignStateColors();
    // Until the machine runs, the state it starts in follows the button.
    void followButtonState();
    // The ripple layer: the button's geometry grown by a quarter of the icon size.
    QRect rippleGeometry() const;
    // The custom colour while the theme colours are off, else the theme's colour under key.
    QColor colorInEffect(const QColor &custom, const char *key) const;

    QtMaterialCheckable *const q_ptr;
    // Lives in the button's parent widget, which may delete it first.
    QPointer<QtMaterialRippleOverlay> rippleOverlay;
    QtMaterialCheckableIcon *checkedIcon = nullptr;
    QtMaterialCheckableIcon *uncheckedIcon = nullptr;
    QtMaterialPresetStateMachine *stateMachine = nullptr;
    QState *uncheckedState = nullptr;
    QState *checkedState = nullptr;
    QState *disabledUncheckedState = nullptr;
    QState *disabledCheckedState = nullptr;
    QSignalTransition *uncheckedTransition = nullptr;
    QSignalTransition *checkedTransition = nullptr;
    int labelPosition = 1;
    QColor checkedColor;
    QColor uncheckedColor;
    QColor textColor;
    QColor disabledColor;
    bool useThemeColors = true;
    double iconSize = 40;
    int labelSpacing = 4;

private:
    Q_DECLARE_PUBLIC(QtMaterialCheckable)
};
