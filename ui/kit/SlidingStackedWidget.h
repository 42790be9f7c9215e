#pragma once

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

// A stacked widget that changes page by sliding the old page out and the new one in,
// sideways or vertically; a request during a slide is dropped. Owned by its parent; GUI
// thread.
class SlidingStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    enum t_direction { LeftToRight, RightToLeft, TopToBottom, BottomToTop, Automatic };
    static constexpr int kDefaultSpeedMs = 500;

    explicit SlidingStackedWidget(QWidget *parent);

    bool isSliding() const { return m_active; }

signals:
    void animationFinished();

public slots:
    void setSpeed(int speed);
    void setAnimation(QEasingCurve::Type animationType);
    void setVerticalMode(bool vertical = true);
    void setWrap(bool wrap);
    void slideInNext();
    void slideInPrev();
    void slideInIdx(int idx, SlidingStackedWidget::t_direction direction = Automatic);

protected slots:
    void animationDoneSlot();

private:
    void slideInWidget(QWidget *widget, t_direction direction);

    int m_speed = kDefaultSpeedMs;
    QEasingCurve::Type m_animationType = QEasingCurve::OutBack;
    bool m_vertical = false;
    int m_now = 0;
    int m_next = 0;
    bool m_wrap = false;
    QPoint m_pnow;
    bool m_active = false;
};
