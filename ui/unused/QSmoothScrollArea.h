#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QQueue>
#include <QScrollArea>

class QTimer;

// A scroll area whose wheel scrolling glides: each wheel turn is spread over the ticks of a
// short run (60 a second for 150 ms) following a step profile, instead of one jump. With the
// profile off, the default, wheel events get the ordinary handling. Owned by its parent; GUI
// thread.
class QSmoothScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    enum SmoothMode { NoSmooth, Constant, Linear, Quadratic, Cosine };

    static constexpr int kStepsPerSecond = 60;
    static constexpr int kSmoothDurationMs = 150;
    static constexpr double kAccelerationRatio = 1.25;
    static constexpr int kAccelerationWindowMs = 500;
    static constexpr double kSmallStepRatio = 0.2;
    static constexpr double kBigStepRatio = 5.0;

    explicit QSmoothScrollArea(QWidget *parent = nullptr);

    void setSmoothMode(SmoothMode mode) { m_mode = mode; }
    SmoothMode smoothMode() const { return m_mode; }
    // Whether a glide is still being played out.
    bool isSmoothing() const;

    // The share of a wheel turn of delta given at step index of stepCount under a profile;
    // the shares of one turn add up to delta.
    static double stepShare(SmoothMode mode, double delta, int index, int stepCount);

protected:
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void slotSmoothMove();

private:
    struct Glide {
        double delta;
        int stepsLeft;
    };

    int stepCount() const;
    double accelerationFactor(qint64 now);

    SmoothMode m_mode = NoSmooth;
    QTimer *m_smoothMoveTimer;
    QList<Glide> m_vertical;
    QList<Glide> m_horizontal;
    // What is owed to each bar below one wheel unit, so rounding loses nothing over a glide.
    QPointF m_remainder;
    QPointF m_lastPosition;
    QPointF m_lastGlobalPosition;
    Qt::KeyboardModifiers m_lastModifiers;
    QQueue<qint64> m_wheelTimes;
    QElapsedTimer m_clock;
};
