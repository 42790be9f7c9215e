/*
 * Turns each wheel turn into a glide, a scaled delta with a number of steps left, and plays all
 * running glides from one timer. On each tick the shares due are summed per axis, and the whole
 * units are sent to the scroll bar as a small wheel event while the fraction is carried over.
 * Turns that arrive during a glide add their own, so they overlap instead of replacing each other.
 * The timer stops itself once both lists are empty.
 */
#include "unused/QSmoothScrollArea.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtMath>

namespace {

// Quick wheel turns beyond this many in the window do not speed the glide up further.
constexpr int kAccelerationCeiling = 4;

} // namespace

QSmoothScrollArea::QSmoothScrollArea(QWidget *parent)
    : QScrollArea(parent), m_smoothMoveTimer(new QTimer(this))
{
    // Integer division gives 16 ms, so the 9 steps of a glide take about 144 ms.
    m_smoothMoveTimer->setInterval(1000 / kStepsPerSecond);
    connect(m_smoothMoveTimer, &QTimer::timeout, this, &QSmoothScrollArea::slotSmoothMove);
    m_clock.start();
}

bool QSmoothScrollArea::isSmoothing() const
{
    return m_smoothMoveTimer->isActive();
}

int QSmoothScrollArea::stepCount() const
{
    // 60 * 150 / 1000 = 9 steps.
    return kStepsPerSecond * kSmoothDurationMs / 1000;
}

double QSmoothScrollArea::stepShare(SmoothMode mode, double delta, int index, int stepCount)
{
    // An index outside the run has no share, which also keeps a step count of zero away from the
    // divisions below.
    if (stepCount <= 0 || index < 0 || index >= stepCount)
        return 0;
    if (mode == NoSmooth)
        return index == 0 ? delta : 0;
    // Each profile is sampled at the middle of its step and normalised over the steps, so a
    // turn always adds up to exactly its delta whatever the step count.
    auto weight = [mode, stepCount](int i) {
        // With Linear and 9 steps the weights are 1, 3, 5, 7, 9, 7, 5, 3 and 1 ninths. A delta of
        // 120 then gives 120 * 1 / 41 = 2.9 at the first step and 120 * 9 / 41 = 26.3 in the
        // middle. Step middles never reach distance 1, so the total stays above zero.
        const double half = stepCount / 2.0;
        const double distance = qAbs(i + 0.5 - half) / half; // 0 at the middle, 1 at the ends
        switch (mode) {
        case Linear:
            return 1.0 - distance;
        case Quadratic:
            return 1.0 - distance * distance;
        case Cosine:
            return (qCos(distance * M_PI) + 1.0) / 2.0;
        default:
            return 1.0;
        }
    };
    double total = 0;
    for (int i = 0; i < stepCount; ++i)
        total += weight(i);
    return delta * weight(index) / total;
}

double QSmoothScrollArea::accelerationFactor(qint64 now)
{
    // Times are queued in rising order, so dropping from the head until one is recent enough
    // clears all the old ones.
    while (!m_wheelTimes.isEmpty() && now - m_wheelTimes.head() > kAccelerationWindowMs)
        m_wheelTimes.dequeue();
    m_wheelTimes.enqueue(now);
    // Every turn still in the window adds the ratio's share once more.
    const int earlier = qMin(int(m_wheelTimes.size()) - 1, kAccelerationCeiling);
    // A lone turn gives 1.0, the second within 500 ms 1.25, and the fifth and later ones 2.0.
    return 1.0 + (kAccelerationRatio - 1.0) * earlier;
}

void QSmoothScrollArea::wheelEvent(QWheelEvent *event)
{
    if (m_mode == NoSmooth) {
        QScrollArea::wheelEvent(event);
        return;
    }
    QPointF delta(event->angleDelta());
    // Shift is tested first and wins when both keys are held: a delta of 120 becomes 24 with Shift
    // and 600 with Alt.
    if (event->modifiers() & Qt::ShiftModifier)
        delta *= kSmallStepRatio;
    else if (event->modifiers() & Qt::AltModifier)
        delta *= kBigStepRatio;
    delta *= accelerationFactor(m_clock.elapsed());
    m_lastPosition = event->position();
    m_lastGlobalPosition = event->globalPosition();
    m_lastModifiers = event->modifiers();
    if (delta.y() != 0)
        m_vertical.append({delta.y(), stepCount()});
    if (delta.x() != 0)
        m_horizontal.append({delta.x(), stepCount()});
    // A running timer is left alone, as restarting it would put off the next tick with every quick
    // turn.
    if (!m_smoothMoveTimer->isActive())
        m_smoothMoveTimer->start();
    event->accept();
}

void QSmoothScrollArea::slotSmoothMove()
{
    const int steps = stepCount();
    auto take = [this, steps](QList<Glide> &glides) {
        double sum = 0;
        for (auto it = glides.begin(); it != glides.end();) {
            // Steps left count down from 9 to 1, so the index runs from 0 to 8 before the glide is
            // erased.
            sum += stepShare(m_mode, it->delta, steps - it->stepsLeft, steps);
            if (--it->stepsLeft <= 0)
                it = glides.erase(it);
            else
                ++it;
        }
        return sum;
    };
    // The modifiers already scaled the steps; the bars must not scale them again.
    const Qt::KeyboardModifiers modifiers = m_lastModifiers & ~(Qt::ShiftModifier | Qt::AltModifier);
    auto send = [&](QScrollBar *bar, double share, double &remainder, Qt::Orientation orientation) {
        remainder += share;
        // Truncates towards zero, so both directions work alike: -2.9 sends -2 and keeps -0.9.
        const int whole = int(remainder);
        if (whole == 0 || !bar)
            return;
        remainder -= whole;
        const QPoint angle = orientation == Qt::Vertical ? QPoint(0, whole) : QPoint(whole, 0);
        QWheelEvent wheel(m_lastPosition, m_lastGlobalPosition, QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Goes straight to the bar; sent to the viewport, it would come back to wheelEvent and
        // start another glide.
        QApplication::sendEvent(bar, &wheel);
    };
    double vertical = m_remainder.y();
    double horizontal = m_remainder.x();
    send(verticalScrollBar(), take(m_vertical), vertical, Qt::Vertical);
    send(horizontalScrollBar(), take(m_horizontal), horizontal, Qt::Horizontal);
    m_remainder = QPointF(horizontal, vertical);
    if (m_vertical.isEmpty() && m_horizontal.isEmpty()) {
        m_smoothMoveTimer->stop();
        m_remainder = QPointF();
    }
}
