#pragma once

#include <QColor>
#include <QPushButton>

#include <memory>

class QPainter;
class QtMaterialFlatButtonPrivate;

// The kit's text push button: a flat or filled rectangle with rounded corners, a
// translucent overlay while hovered or pressed, an optional focus halo and checked fill, a
// ripple from the press, and its text (upper case by default) with an optional icon, in
// colours of the kit theme chosen by a role. GUI thread.
class QtMaterialFlatButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor foregroundColor WRITE setForegroundColor READ foregroundColor)
    Q_PROPERTY(QColor backgroundColor WRITE setBackgroundColor READ backgroundColor)
    Q_PROPERTY(QColor overlayColor WRITE setOverlayColor READ overlayColor)
    Q_PROPERTY(QColor disabledForegroundColor WRITE setDisabledForegroundColor READ disabledForegroundColor)
    Q_PROPERTY(QColor disabledBackgroundColor WRITE setDisabledBackgroundColor READ disabledBackgroundColor)
    Q_PROPERTY(double fontSize WRITE setFontSize READ fontSize)
public:
    // 0 flat (gray overlay); 1 checkable (gray overlay, checkable, no halo).
    enum Preset { FlatPreset = 0, CheckablePreset = 1 };
    enum RippleStyle { CenteredRipple = 0, PositionedRipple = 1, NoRipple = 2 };
    enum OverlayStyle { NoOverlay = 0, TintedOverlay = 1, GrayOverlay = 2 };
    enum IconPlacement { LeftIcon = 0, RightIcon = 1 };

    explicit QtMaterialFlatButton(QWidget *parent = nullptr, int preset = FlatPreset);
    explicit QtMaterialFlatButton(const QString &text, QWidget *parent = nullptr, int preset = FlatPreset);
    QtMaterialFlatButton(const QString &text, int role, QWidget *parent = nullptr, int preset = FlatPreset);
    ~QtMaterialFlatButton() override;

    void applyPreset(int preset);

    // QtMaterialRole values; the foreground honours primary to Warning, the background
    // gray too; other values are text.
    void setRole(int role);
    int role() const;
    void setOverlayStyle(int style);
    int overlayStyle() const;
    // Opaque fills the button with its background colour and writes in "opqtxt".
    void setBackgroundMode(Qt::BGMode mode);
    Qt::BGMode backgroundMode() const;
    // Opacity of the hover and press overlay and of the halo.
    void setBaseOpacity(double opacity);
    double baseOpacity() const;

    // A custom colour turns the theme colours off; setUseThemeColors(true) brings them
    // back. The getters give the colours in effect.
    void setUseThemeColors(bool value);
    bool useThemeColors() const;
    void setForegroundColor(const QColor &color);
    QColor foregroundColor() const;
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    // Also switches to the tinted overlay.
    void setOverlayColor(const QColor &color);
    QColor overlayColor() const;
    void setDisabledForegroundColor(const QColor &color);
    QColor disabledForegroundColor() const;
    void setDisabledBackgroundColor(const QColor &color);
    QColor disabledBackgroundColor() const;

    void setHaloVisible(bool visible);
    bool isHaloVisible() const;
    void setRippleStyle(int style);
    int rippleStyle() const;
    void setIconPlacement(int placement);
    int iconPlacement() const;
    void setCornerRadius(double radius);
    double cornerRadius() const;
    // Only exactly Qt::AlignLeft moves the content to the left edge; anything else centres.
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const;
    // The ripple grows to this radius instead of 0.8 times the width.
    void setFixedRippleRadius(double radius);
    void setHasFixedRippleRadius(bool value);
    bool hasFixedRippleRadius() const;
    void setFontSize(double size);
    double fontSize() const;
    void setCheckable(bool value);

    QSize sizeHint() const override;

protected:
    QtMaterialFlatButton(QtMaterialFlatButtonPrivate &d, QWidget *parent, int preset = FlatPreset);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void checkStateSet() override;

    virtual void paintBackground(QPainter *painter);
    virtual void paintHalo(QPainter *painter);
    virtual void paintForeground(QPainter *painter);
    // The rounded rectangle the ripples are clipped to.
    virtual void updateClipPath();

    const std::unique_ptr<QtMaterialFlatButtonPrivate> d_ptr;

private:
    Q_DISABLE_COPY(QtMaterialFlatButton)
    Q_DECLARE_PRIVATE(QtMaterialFlatButton)
};
