/*
 * Holds the flat button's settings with their starting values, and plain pointers to the ripple
 * layer and the state machine, null at first.
 */
#pragma once

#include <QColor>

class QtMaterialFlatButton;
class QtMaterialFlatButtonStateMachine;
class QtMaterialRippleOverlay;

// The flat button's state; a subclass may bring a larger one through the protected
// constructor.
class QtMaterialFlatButtonPrivate
{
public:
    explicit QtMaterialFlatButtonPrivate(QtMaterialFlatButton *q);
    virtual ~QtMaterialFlatButtonPrivate();

    void init();

    QtMaterialFlatButton *const q_ptr;
    QtMaterialRippleOverlay *rippleOverlay = nullptr;
    QtMaterialFlatButtonStateMachine *stateMachine = nullptr;
    int role = 0;
    // These numbers are the button's enum values: 1 is PositionedRipple, and below, 0 is LeftIcon
    // and 2 is GrayOverlay.
    int rippleStyle = 1;
    int iconPlacement = 0;
    int overlayStyle = 2;
    Qt::BGMode bgMode = Qt::TransparentMode;
    Qt::Alignment textAlignment = Qt::AlignHCenter;
    // The colours start invalid, which is how an unset one can be told apart.
    QColor backgroundColor;
    QColor foregroundColor;
    QColor overlayColor;
    QColor disabledForegroundColor;
    QColor disabledBackgroundColor;
    double fixedRippleRadius = 64;
    double cornerRadius = 3;
    double baseOpacity = 0.13;
    double fontSize = 10;
    bool useThemeColors = true;
    bool useFixedRippleRadius = false;
    bool haloVisible = false;

private:
    Q_DECLARE_PUBLIC(QtMaterialFlatButton)
};
