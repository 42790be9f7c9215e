#include "runtime/SlicedWork.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The first step of a queue whose items' cost is not known yet.
constexpr int kFirstStepItems = 8;
// The largest step, however cheap its items.
constexpr int kMostStepItems = 1 << 20;

} // namespace

SlicedWork::SlicedWork(QObject *parent)
    : QObject(parent)
{
}

void SlicedWork::start(Step step, FirstSlice first)
{
    m_step = std::move(step);
    ++m_generation;
    m_nsPerItem = 0;
    m_lastLeft = -1;
    if (!m_step)
        return;
    if (first == AtOnce && !m_inStep)
        runSlice();
    else
        postSlice();
}

void SlicedWork::stop()
{
    m_step = nullptr;
    ++m_generation;
}

void SlicedWork::finish()
{
    // From within a step the queue is already being taken: its owner goes on after it.
    if (m_inStep)
        return;
    while (m_step) {
        if (runStep(kMostStepItems) <= 0)
            break;
    }
}

int SlicedWork::runStep(int count)
{
    // The step may start another queue here, or stop this one: only the queue it belongs
    // to ends with it.
    const Step step = m_step;
    const quint64 generation = m_generation;
    m_inStep = true;
    const int left = step(count);
    m_inStep = false;
    if (generation == m_generation && left <= 0)
        m_step = nullptr;
    return generation == m_generation ? left : 1;
}

void SlicedWork::postSlice()
{
    if (m_posted)
        return;
    m_posted = true;
    // Queued behind whatever has come meanwhile, which goes first.
    QMetaObject::invokeMethod(this, &SlicedWork::postedSlice, Qt::QueuedConnection);
}

void SlicedWork::postedSlice()
{
    m_posted = false;
    runSlice();
}

void SlicedWork::runSlice()
{
    if (!m_step || m_inStep)
        return;
    ++m_slices;
    QElapsedTimer clock;
    clock.start();
    do {
        const qint64 begin = clock.nsecsElapsed();
        int count = kFirstStepItems;
        if (m_nsPerItem > 0)
            count = int(std::clamp((m_sliceNs - begin) / m_nsPerItem, 1.0, double(kMostStepItems)));
        // A step of fewer items than asked for did the rest of its queue.
        const int done = m_lastLeft >= 0 ? std::min(count, m_lastLeft) : count;
        const quint64 generation = m_generation;
        const int left = runStep(count);
        if (generation == m_generation) {
            m_lastLeft = left;
            m_nsPerItem = double(clock.nsecsElapsed() - begin) / std::max(1, done);
        }
    } while (m_step && clock.nsecsElapsed() < m_sliceNs);
    if (m_step)
        postSlice();
}
