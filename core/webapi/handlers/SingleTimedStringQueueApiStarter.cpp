#include "webapi/handlers/SingleTimedStringQueueApiStarter.h"

#include "runtime/ServerTime.h"

SingleTimedStringQueueApiStarter::SingleTimedStringQueueApiStarter(ApiProcedure::Type procedure,
                                                                   QObject *parent)
    : SingleApiStarter(procedure, parent)
    , m_clock(&ServerTime::currentMSecsSinceEpoch)
{
}

void SingleTimedStringQueueApiStarter::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&ServerTime::currentMSecsSinceEpoch);
}

void SingleTimedStringQueueApiStarter::startApiRequest(const QString &id)
{
    if (id.isEmpty())
        return;
    requestTimes.insert(id, m_clock());
    if (m_queue.offer(id))
        startCurrent();
}

bool SingleTimedStringQueueApiStarter::isExpired(const QString &id) const
{
    const auto stamp = requestTimes.constFind(id);
    if (stamp == requestTimes.constEnd())
        return false;
    // Unsigned, so that a stamp in the future counts as expired too.
    return quint64(m_clock() - *stamp) > quint64(FreshnessLimitMs);
}

void SingleTimedStringQueueApiStarter::processSuccess(QJsonObject reply)
{
    if (!m_queue.isIdle()) {
        if (!isExpired(m_queue.current()))
            notifySuccess(reply);
        finishCurrent();
    }
    startNext();
}

void SingleTimedStringQueueApiStarter::processFailure(int outcome)
{
    notifyFailure(outcome);
    finishCurrent();
    startNext();
}

QHash<QString, QJsonValue> SingleTimedStringQueueApiStarter::makeInputs(QString)
{
    return {};
}

void SingleTimedStringQueueApiStarter::notifySuccess(QJsonObject)
{
}

void SingleTimedStringQueueApiStarter::notifyFailure(int)
{
}

void SingleTimedStringQueueApiStarter::startCurrent()
{
    emit start(procedure(), makeInputs(m_queue.current()));
}

void SingleTimedStringQueueApiStarter::finishCurrent()
{
    requestTimes.remove(m_queue.current());
    m_queue.finishCurrent();
}

void SingleTimedStringQueueApiStarter::startNext()
{
    if (!m_queue.isIdle())
        return;
    // Expired ids are dropped without a request; their stamps stay until asked again.
    if (m_queue.advance([this](const QString &id) { return isExpired(id); }))
        startCurrent();
}
