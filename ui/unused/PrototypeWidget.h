#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

// The base of the kit's prototype widgets (rows and headers with sample content that no
// screen builds): paints the style sheet's background and lays the children out by hand
// on every resize, mirrored for right-to-left. GUI thread.
class PrototypeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PrototypeWidget(QWidget *parent = nullptr);

protected:
    // Places every child for the current size, through `place`.
    virtual void layoutChildren() = 0;
    // Puts `child` at `leftToRight`, mirrored inside this widget when it lays out right to
    // left.
    void place(QWidget *child, const QRect &leftToRight) const;
    // A filled circle of the sample colour, `side` pixels wide.
    static QPixmap sampleAvatar(int side);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
