#pragma once

#include <QColor>

class QtMaterialScrollBar;
class QtMaterialScrollBarStateMachine;

// The scroll bar's state.
class QtMaterialScrollBarPrivate
{
public:
    explicit QtMaterialScrollBarPrivate(QtMaterialScrollBar *q);

    QtMaterialScrollBar *const q_ptr;
    QtMaterialScrollBarStateMachine *stateMachine = nullptr;
    QColor backgroundColor;
    QColor sliderColor;
    QColor canvasColor;
    bool hideOnMouseOut = true;
    bool useThemeColors = true;
    double barWidth = 10;
    double minimumHandleLength = 20;

private:
    Q_DECLARE_PUBLIC(QtMaterialScrollBar)
};
