#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <memory>

class QtMaterialCheckablePrivate;

// The base of the kit's check box and radio button: a checkable button that draws its
// label and shows its state with a "checked" and an "unchecked" picture, which a state
// machine cross-fades, resizes and recolours. A press ripples under the picture and
// toggles at once; `mousepressed` then tells a user's choice from a change by code. The
// ripple layer lies beside it in its parent widget; GUI thread.
class QtMaterialCheckable : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QtMaterialCheckable(QWidget *parent = nullptr);
    ~QtMaterialCheckable() override;

    // 0: label left, picture at the right edge; 1: picture left, label right of it.
    void setLabelPosition(int position);
    int labelPosition() const;
    // The room the pictures take, in pixels square, and the size they draw at once checked.
    void setIconSize(double size);
    double iconSize() const;
    void setLabelSpacing(int spacing);
    int labelSpacing() const;

    // A custom colour turns the theme colours off; setUseThemeColors(true) brings them back.
    void setUseThemeColors(bool value);
    bool useThemeColors() const;
    void setCheckedColor(const QColor &color);
    QColor checkedColor() const;
    void setUncheckedColor(const QColor &color);
    QColor uncheckedColor() const;
    void setTextColor(const QColor &color);
    QColor textColor() const;
    void setDisabledColor(const QColor &color);
    QColor disabledColor() const;

    void setCheckedIcon(const QIcon &icon);
    QIcon checkedIcon() const;
    void setUncheckedIcon(const QIcon &icon);
    QIcon uncheckedIcon() const;

    QSize sizeHint() const override;

signals:
    // After a mouse press has toggled the button; never for keyboard or code changes.
    void mousepressed();

protected:
    QtMaterialCheckable(QtMaterialCheckablePrivate &d, QWidget *parent);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Gives the states the current colours and recolours the pictures shown.
    virtual void setupProperties();

    const std::unique_ptr<QtMaterialCheckablePrivate> d_ptr;

private:
    // A custom colour was stored: the theme colours go off and the states take it.
    void takeCustomColor();

    Q_DISABLE_COPY(QtMaterialCheckable)
    Q_DECLARE_PRIVATE(QtMaterialCheckable)
};
