#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QPointer>
#include <QString>

class QtMaterialIconButton;
class QtMaterialIconButtonStateMachine;
class QtMaterialRippleOverlay;

// The icon button's state; a subclass may bring a larger one through the protected
// constructor.
class QtMaterialIconButtonPrivate
{
public:
    explicit QtMaterialIconButtonPrivate(QtMaterialIconButton *q);
    virtual ~QtMaterialIconButtonPrivate();

    void init();
    // The hover machine, made when an overlay style first needs it.
    void ensureStateMachine();
    // The ripple layer covers twice the button's size around its centre.
    void updateRippleGeometry();
    QColor themeColor(const QString &key) const;

    QtMaterialIconButton *const q_ptr;
    // Lives in the button's parent widget, which may delete it first.
    QPointer<QtMaterialRippleOverlay> rippleOverlay;
    bool rippleEnabled = true;
    // Null until a hover overlay is set.
    QtMaterialIconButtonStateMachine *stateMachine = nullptr;
    int overlayStyle = 0;
    int overlayShape = 1;
    QColor color;
    int role = 0;
    QColor disabledColor;
    QColor backgroundColor;
    double backgroundOpacity;
    bool useThemeColors = true;
    Qt::BGMode bgMode = Qt::TransparentMode;
    QString iconPath;

private:
    Q_DECLARE_PUBLIC(QtMaterialIconButton)
};
