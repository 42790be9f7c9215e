#pragma once

#include <QStateMachine>
#include <QTimer>

class QState;
class QtMaterialScrollBar;

// The fading of a scroll bar: idle (invisible), active (after the watched content scrolled,
// showed or resized; back to idle 2 s after full opacity) and hover (while the pointer is on
// the bar). Child of its bar; GUI thread.
class QtMaterialScrollBarStateMachine : public QStateMachine
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    static constexpr int kFadeMs = 340;
    static constexpr int kShowMs = 2000;

    explicit QtMaterialScrollBarStateMachine(QtMaterialScrollBar *parent);
    ~QtMaterialScrollBarStateMachine() override;

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    void addWatchedWidget(QWidget *widget);

    QState *activeState() const { return m_activeState; }
    QState *idleState() const { return m_idleState; }
    QState *hoverState() const { return m_hoverState; }

private:
    QtMaterialScrollBar *const m_scrollBar;
    QState *const m_activeState;
    QState *const m_idleState;
    QState *const m_hoverState;
    double m_opacity = 0;
    QTimer m_hideTimer;
};
