#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

class QtMaterialCheckable;

// One picture of a kit check box or radio button, drawn in one colour at the size and
// opacity its button's state machine animates. Covers the button as its child and lets
// the mouse through; GUI thread.
class QtMaterialCheckableIcon : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(double iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    QtMaterialCheckableIcon(const QIcon &icon, QtMaterialCheckable *parent);

    void setIcon(const QIcon &icon);
    QIcon icon() const { return m_icon; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setIconSize(double size);
    double iconSize() const { return m_iconSize; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QtMaterialCheckable *const m_checkable;
    QColor m_color = Qt::black;
    QIcon m_icon;
    double m_iconSize = 24;
    double m_opacity = 1;
};
