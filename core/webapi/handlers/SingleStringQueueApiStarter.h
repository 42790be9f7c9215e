#pragma once

#include "webapi/handlers/SingleApiStarter.h"
#include "webapi/handlers/StarterQueue.h"

// Runs its procedure once per id, one run at a time, in first-come order; an id already
// in flight or waiting is not asked again. Subclasses build the request fields of an id
// and hear its answer; a failed id is not retried here (the request machinery has).
class SingleStringQueueApiStarter : public SingleApiStarter
{
    Q_OBJECT

public:
    SingleStringQueueApiStarter(ApiProcedure::Type procedure, QObject *parent = nullptr);

    // Asks for one run for `id`; an empty id is ignored.
    void startApiRequest(const QString &id);
    // The id whose run is in flight; empty when idle.
    QString current() const { return m_queue.current(); }
    bool contains(const QString &id) const { return m_queue.contains(id); }
    // Forgets the run in flight and the waiting ids, without notifying anyone.
    void clear() { m_queue.clear(); }

protected:
    void processSuccess(QJsonObject reply) override;
    void processFailure(int outcome) override;

    // Called with `current()` still set to the id answered.
    virtual void notifySuccess(QJsonObject reply);
    // Called also when idle (another starter's run of the same procedure failed).
    virtual void notifyFailure(int outcome);
    virtual QHash<QString, QJsonValue> makeInputs(QString id);

private:
    void startCurrent();
    void startNext();

    StarterQueue<QString> m_queue;
};
