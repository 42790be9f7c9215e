/*
 * Each ask goes to the queue and starts at once if nothing runs; an answer, good or bad, frees the
 * slot and then starts the next waiting id.
 */
#include "webapi/handlers/SingleStringQueueApiStarter.h"

SingleStringQueueApiStarter::SingleStringQueueApiStarter(ApiProcedure::Type procedure,
                                                         QObject *parent)
    : SingleApiStarter(procedure, parent)
{
}

void SingleStringQueueApiStarter::startApiRequest(const QString &id)
{
    if (!id.isEmpty() && m_queue.offer(id))
        startCurrent();
}

void SingleStringQueueApiStarter::processSuccess(QJsonObject reply)
{
    if (!m_queue.isIdle()) {
        // The hook runs before the id is released, so asking for the same id again inside it is
        // ignored as a duplicate.
        notifySuccess(reply);
        m_queue.finishCurrent();
    }
    startNext();
}

void SingleStringQueueApiStarter::processFailure(int outcome)
{
    notifyFailure(outcome);
    m_queue.finishCurrent();
    startNext();
}

void SingleStringQueueApiStarter::notifySuccess(QJsonObject)
{
}

void SingleStringQueueApiStarter::notifyFailure(int)
{
}

QHash<QString, QJsonValue> SingleStringQueueApiStarter::makeInputs(QString)
{
    return {};
}

void SingleStringQueueApiStarter::startCurrent()
{
    emit start(procedure(), makeInputs(m_queue.current()));
}

void SingleStringQueueApiStarter::startNext()
{
    // advance() asserts that nothing is in flight, so idleness is checked first.
    if (m_queue.isIdle() && m_queue.advance())
        startCurrent();
}
