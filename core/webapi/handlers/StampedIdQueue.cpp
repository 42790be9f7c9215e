/*
 * Pairs a first-come queue with a table of ask times, so an id's age can be judged when its turn
 * or its answer comes.
 */
#include "webapi/handlers/StampedIdQueue.h"

#include "runtime/ServerTime.h"

StampedIdQueue::StampedIdQueue(qint64 freshnessLimitMs)
    : m_clock(&ServerTime::currentMSecsSinceEpoch)
    , m_freshnessLimitMs(freshnessLimitMs)
{
}

void StampedIdQueue::setClock(Clock clock)
{
    // Calling an empty std::function throws, so an empty clock restores the default.
    m_clock = clock ? std::move(clock) : Clock(&ServerTime::currentMSecsSinceEpoch);
}

bool StampedIdQueue::ask(const QString &id)
{
    if (id.isEmpty())
        return false;
    m_requestTimes.insert(id, m_clock());
    return m_queue.offer(id);
}

bool StampedIdQueue::isExpired(const QString &id) const
{
    // With a limit of 2000, an age of 2000 is fresh and 2001 expired; an age of -1 wraps to a huge
    // unsigned number.
    const auto stamp = m_requestTimes.constFind(id);
    if (stamp == m_requestTimes.constEnd())
        return false;
    // Unsigned, so that a stamp in the future counts as expired too.
    return quint64(m_clock() - *stamp) > quint64(m_freshnessLimitMs);
}

void StampedIdQueue::finishCurrent()
{
    // Must come first: finishCurrent() empties current(), which is the key here.
    m_requestTimes.remove(m_queue.current());
    m_queue.finishCurrent();
}

bool StampedIdQueue::advance(StaleWaiting stale)
{
    if (!m_queue.isIdle())
        return false;
    if (stale == StaleWaiting::Send)
        return m_queue.advance();
    return m_queue.advance([this](const QString &id) { return isExpired(id); });
}
