#pragma once

#include <QColor>
#include <QScrollBar>

#include <memory>

class QtMaterialScrollBarPrivate;
class QtMaterialScrollBarStateMachine;

// The kit's thin scroll bar: a translucent rounded groove and handle over a transparent
// background, invisible until the content scrolls, shows or resizes or the pointer comes
// onto it, fading out 2 s after it became fully visible. Owned by its parent (the scroll
// area); GUI thread.
class QtMaterialScrollBar : public QScrollBar
{
    Q_OBJECT
    Q_PROPERTY(QColor canvasColor READ canvasColor WRITE setCanvasColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor sliderColor READ sliderColor WRITE setSliderColor)
public:
    explicit QtMaterialScrollBar(QWidget *parent = nullptr);
    ~QtMaterialScrollBar() override;

    QSize sizeHint() const override;

    // A custom colour turns the theme colours off.
    void setUseThemeColors(bool value);
    bool useThemeColors() const;
    void setCanvasColor(const QColor &color);
    QColor canvasColor() const;
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    void setSliderColor(const QColor &color);
    QColor sliderColor() const;

    // When true the bar is drawn with the fading opacity; when false always fully.
    void setHideOnMouseOut(bool value);
    bool hideOnMouseOut() const;
    void setBarWidth(double width);
    double barWidth() const;
    void setMinimumHandleLength(double length);
    double minimumHandleLength() const;

    // The wheel, show and resize events of the widget reveal the bar.
    void watchWidget(QWidget *widget);
    QtMaterialScrollBarStateMachine *stateMachine() const;

    // The handle's rectangle for the bar's current range, page step and position; empty
    // when there is nothing to scroll.
    QRect handleRect() const;

signals:
    void focused();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<QtMaterialScrollBarPrivate> d_ptr;
    Q_DECLARE_PRIVATE(QtMaterialScrollBar)
};
