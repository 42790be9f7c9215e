#pragma once

#include "webapi/handlers/StarterQueue.h"

#include <QHash>
#include <QString>

#include <functional>

// The id queue of the starters whose answers are worth showing only while fresh: the id in
// flight and the ids waiting, each stamped with the time it was last asked for. One
// freshness rule for all of them (`isExpired`). Owned by its starter; core thread.
class StampedIdQueue
{
public:
    // Milliseconds since the epoch on the server-corrected clock.
    using Clock = std::function<qint64()>;

    explicit StampedIdQueue(qint64 freshnessLimitMs);

    // Replaces the clock (the server-corrected clock by default), for tests.
    void setClock(Clock clock);

    // Stamps `id` with now (also when it is in flight or waiting) and offers it to the
    // queue; true when it became the id in flight, which the caller then starts. An empty
    // id is ignored.
    bool ask(const QString &id);

    const QString &current() const { return m_queue.current(); }
    bool isIdle() const { return m_queue.isIdle(); }
    bool contains(const QString &id) const { return m_queue.contains(id); }

    // True when `id` was last asked for more than the limit ago, or at a time later than
    // now: a clock that stepped back since leaves the age of the ask unknown, so its
    // answer is not shown as fresh (asking again stamps it anew). False without a stamp.
    bool isExpired(const QString &id) const;

    // Drops the stamp of the id in flight and leaves the queue without one.
    void finishCurrent();

    // What happens to a waiting id whose stamp has expired by the time it is due.
    enum class StaleWaiting { Send, Drop };
    // Makes the next waiting id the one in flight (dropped ids keep their stamps until
    // asked again); false when none is left.
    bool advance(StaleWaiting stale);

private:
    StarterQueue<QString> m_queue;
    QHash<QString, qint64> m_requestTimes;
    Clock m_clock;
    qint64 m_freshnessLimitMs;
};
