#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QImage>

#include <memory>

class QtMaterialIconButtonPrivate;

// The kit's borderless icon-only button: one picture (a resource path or file name) drawn
// at the icon size in one colour of the kit theme chosen by a role, with an optional hover
// overlay, an optional translucent round background and a ripple on press. The ripple layer
// lies beside it in its parent widget; GUI thread.
class QtMaterialIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QtMaterialIconButton(const QString &iconPath, QWidget *parent = nullptr);
    ~QtMaterialIconButton() override;

    void setIconPath(const QString &path);
    QString iconPath() const;
    // The size the picture is drawn at, and the size hint.
    void setIconSize(const QSize &size);

    // QtMaterialRole values; Warning and values outside the roles draw in "text".
    void setRole(int role);
    int role() const;

    // A custom colour turns the theme colours off; setUseThemeColors(true) brings them back
    // and keeps the custom colours for later.
    void setColor(const QColor &color);
    QColor color() const;
    void setDisabledColor(const QColor &color);
    QColor disabledColor() const;
    // Also switches to the opaque mode, which draws the round background; an icon colour
    // given with setColor is drawn as given over it.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    // How much of the round background shows: a light veil by default, 1 for a solid disc.
    void setBackgroundOpacity(double opacity);
    void setUseThemeColors(bool value);
    bool useThemeColors() const;

    // Hover overlay: 0 none, 1 tinted (the icon's colour, three times the opacity), 2 gray.
    void setOverlayStyle(int style);
    int overlayStyle() const;
    // Outline of the hover overlay: 1 the button's rectangle, any other value its ellipse.
    void setOverlayShape(int shape);
    int overlayShape() const;
    void setBackgroundMode(Qt::BGMode mode);
    Qt::BGMode backgroundMode() const;
    void setRippleEnabled(bool enable);
    bool isRippleEnabled() const;

    // The picture scaled to the icon size times the device pixel ratio; empty when the path
    // names no readable picture.
    QIcon scaledIcon() const;
    // The picture at path scaled to size at the pixel ratio and recoloured in color, as the
    // buttons paint their icons; null when the path names no readable picture. For widgets
    // that paint such an icon themselves instead of holding a button.
    static QImage tintedIcon(const QString &path, const QSize &size, qreal ratio, const QColor &color);
    QSize sizeHint() const override;

signals:
    void mouseEntered();

protected:
    QtMaterialIconButton(QtMaterialIconButtonPrivate &d, QWidget *parent);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    const std::unique_ptr<QtMaterialIconButtonPrivate> d_ptr;

private:
    Q_DISABLE_COPY(QtMaterialIconButton)
    Q_DECLARE_PRIVATE(QtMaterialIconButton)
};
