/*
 * Keeps one process-wide count of wrong passcode tries and turns it into a deadline, which waitMs
 * measures against a steady clock or one set through setClock.
 */
#include "appearance/PasscodeTries.h"

#include <QElapsedTimer>

namespace {

constexpr qint64 kMsPerSecond = 1000;
// Doublings past this would overflow long before the longest wait stops them.
constexpr int kMostDoublings = 16;

qint64 steadyClock()
{
    static QElapsedTimer started;
    if (!started.isValid())
        started.start();
    return started.elapsed();
}

} // namespace

PasscodeTries &PasscodeTries::shared()
{
    static PasscodeTries tries;
    return tries;
}

void PasscodeTries::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 PasscodeTries::now() const
{
    return m_clock ? m_clock() : steadyClock();
}

qint64 PasscodeTries::waitMs() const
{
    return qMax<qint64>(0, m_nextTryAt - now());
}

int PasscodeTries::waitSeconds() const
{
    // One millisecond left gives (1 + 999) / 1000 = 1, so a running wait is not told as 0 seconds.
    return int((waitMs() + kMsPerSecond - 1) / kMsPerSecond);
}

void PasscodeTries::wrongTry()
{
    ++m_wrongTries;
    if (m_wrongTries >= kFreeTries) {
        // The third wrong try waits 1000 ms, the fifth 1000 << 2 = 4000; the ninth's 64000 is cut
        // to 60000.
        const int doublings = qMin(m_wrongTries - kFreeTries, kMostDoublings);
        m_nextTryAt = now() + qMin(kFirstDelayMs << doublings, kLongestDelayMs);
    }
}

void PasscodeTries::rightTry()
{
    m_wrongTries = 0;
    m_nextTryAt = 0;
}

void PasscodeTries::reset()
{
    rightTry();
    m_clock = {};
}
