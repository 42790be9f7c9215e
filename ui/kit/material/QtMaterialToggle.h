#pragma once

#include <QAbstractButton>
#include <QColor>

#include <memory>

class QtMaterialTogglePrivate;

// The kit's on/off switch: a rounded track with a round thumb that slides to the right end
// when checked, both recoloured with the state, and a ripple spreading from the thumb on
// every change. It paints nothing itself: its track and thumb children and a ripple layer
// beside it in its parent widget do. Owned by its parent; GUI thread.
class QtMaterialToggle : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor disabledColor WRITE setDisabledColor READ disabledColor)
    Q_PROPERTY(QColor activeColor WRITE setActiveColor READ activeColor)
    Q_PROPERTY(QColor inactiveColor WRITE setInactiveColor READ inactiveColor)
    Q_PROPERTY(QColor trackColor WRITE setTrackColor READ trackColor)
public:
    explicit QtMaterialToggle(QWidget *parent = nullptr);
    ~QtMaterialToggle() override;

    // Fixes the widget's size; the size hint is four fifths of it.
    void setToggleSize(const QSize &size);
    QSize toggleSize() const;

    // A custom colour turns the theme colours off; setUseThemeColors(true) brings them back.
    void setUseThemeColors(bool value);
    bool useThemeColors() const;
    void setDisabledColor(const QColor &color);
    QColor disabledColor() const;
    void setActiveColor(const QColor &color);
    QColor activeColor() const;
    void setInactiveColor(const QColor &color);
    QColor inactiveColor() const;
    void setTrackColor(const QColor &color);
    QColor trackColor() const;

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    const std::unique_ptr<QtMaterialTogglePrivate> d_ptr;

private:
    Q_DISABLE_COPY(QtMaterialToggle)
    Q_DECLARE_PRIVATE(QtMaterialToggle)
};
