#include "media/AudioClock.h"

#include <algorithm>

namespace {

double seconds(qint64 nanos)
{
    return double(nanos) / 1e9;
}

} // namespace

void AudioClock::reset(double clock, qint64 nowNanos)
{
    QMutexLocker lock(&m_lock);
    m_reports[0] = Report{clock - seconds(nowNanos), nowNanos, clock};
    m_newest = 0;
    m_count = 1;
    m_newTimeLine = false;
}

void AudioClock::expectNewTimeLine()
{
    QMutexLocker lock(&m_lock);
    m_newTimeLine = true;
}

void AudioClock::report(double clock, qint64 atNanos)
{
    QMutexLocker lock(&m_lock);
    const Report next{clock - seconds(atNanos), atNanos, clock};
    // A clock that went back is a new position (a seek, a new file); one far behind the best
    // report means the sound stalled and goes on from later: either way a new time line.
    if (m_newTimeLine || (m_count > 0 && (clock < m_reports[m_newest].clock ||
                                          bestLead() - next.lead > seconds(kHoldNanos))))
        m_count = 0;
    m_newTimeLine = false;
    m_newest = (m_newest + 1) % kReports;
    m_reports[m_newest] = next;
    m_count = std::min(m_count + 1, kReports);
}

double AudioClock::at(qint64 nowNanos) const
{
    QMutexLocker lock(&m_lock);
    if (m_count == 0)
        return 0;
    const qint64 heldUntil = m_reports[m_newest].at + kHoldNanos;
    return bestLead() + seconds(std::min(nowNanos, heldUntil));
}

double AudioClock::bestLead() const
{
    const Report &newest = m_reports[m_newest];
    double best = newest.lead;
    for (int i = 1; i < m_count; ++i) {
        const Report &older = m_reports[(m_newest - i + kReports) % kReports];
        if (newest.at - older.at > kWindowNanos)
            break;
        best = std::max(best, older.lead);
    }
    return best;
}
