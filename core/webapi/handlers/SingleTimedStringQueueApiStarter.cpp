/*
 * Runs one request at a time for stamped ids and passes a reply to notifySuccess() only while its
 * id is fresh, then moves on to the next waiting id.
 */
#include "webapi/handlers/SingleTimedStringQueueApiStarter.h"

SingleTimedStringQueueApiStarter::SingleTimedStringQueueApiStarter(ApiProcedure::Type procedure,
                                                                   QObject *parent)
    : SingleApiStarter(procedure, parent)
{
}

void SingleTimedStringQueueApiStarter::setClock(Clock clock)
{
    m_queue.setClock(std::move(clock));
}

void SingleTimedStringQueueApiStarter::startApiRequest(const QString &id)
{
    // Asking again for the id in flight returns false but renews its stamp, so a reply up to 2000
    // ms after the second ask still counts as fresh.
    if (m_queue.ask(id))
        startCurrent();
}

void SingleTimedStringQueueApiStarter::processSuccess(QJsonObject reply)
{
    if (!m_queue.isIdle()) {
        // Checked before finishCurrent(), which removes the stamp that isExpired() reads.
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
    m_queue.finishCurrent();
}

void SingleTimedStringQueueApiStarter::startNext()
{
    // Expired ids are dropped without a request.
    if (m_queue.advance(StampedIdQueue::StaleWaiting::Drop))
        startCurrent();
}
