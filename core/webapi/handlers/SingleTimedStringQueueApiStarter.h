#pragma once

#include "webapi/handlers/SingleApiStarter.h"
#include "webapi/handlers/StampedIdQueue.h"

// The id queue of `SingleStringQueueApiStarter` for answers that are only worth showing
// while fresh: every id is stamped each time it is asked for, and an answer, or a waiting
// id, older than the freshness limit is dropped (the freshness rule of `StampedIdQueue`).
// There is no timer; ages are checked when an answer arrives and when the next id is due.
class SingleTimedStringQueueApiStarter : public SingleApiStarter
{
    Q_OBJECT

public:
    using Clock = StampedIdQueue::Clock;
    static constexpr qint64 FreshnessLimitMs = 2000;

    SingleTimedStringQueueApiStarter(ApiProcedure::Type procedure, QObject *parent = nullptr);

    // Asks for one run for `id` and refreshes its stamp; an empty id is ignored.
    void startApiRequest(const QString &id);
    QString current() const { return m_queue.current(); }
    bool contains(const QString &id) const { return m_queue.contains(id); }
    // True when `id` was last asked for more than the freshness limit ago, or at a time
    // later than now (the server offset moved back); false when it has no stamp.
    bool isExpired(const QString &id) const { return m_queue.isExpired(id); }

    // Replaces the clock (the server-corrected clock by default), for tests.
    void setClock(Clock clock);

protected:
    void processSuccess(QJsonObject reply) override;
    void processFailure(int outcome) override;

    virtual QHash<QString, QJsonValue> makeInputs(QString id);
    // Called with `current()` still set, only while its answer is fresh.
    virtual void notifySuccess(QJsonObject reply);
    // Called for every failure of the procedure, also when idle.
    virtual void notifyFailure(int outcome);

private:
    void startCurrent();
    void finishCurrent();
    void startNext();

    StampedIdQueue m_queue{FreshnessLimitMs};
};
