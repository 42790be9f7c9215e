/*
 * Requests user profiles through a queue that stamps each ask with its time. An ask goes out at
 * once or waits; a reply or a failure ends the id in flight and sends the next. Only a fresh reply
 * holding a single readable contact is emitted.
 */
#include "webapi/handlers/OpenProfileApiHandler.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>

OpenProfileApiHandler::OpenProfileApiHandler(QObject *parent)
    : SingleApiStarter(ApiProcedure::UserOpenProfile, parent)
{
}

void OpenProfileApiHandler::setClock(StampedIdQueue::Clock clock)
{
    m_queue.setClock(std::move(clock));
}

void OpenProfileApiHandler::startApiRequest(const QString &userId)
{
    if (m_queue.ask(userId))
        startCurrent();
}

bool OpenProfileApiHandler::readSingleContact(const QJsonObject &reply, Contact &contact)
{
    QList<Contact> read;
    const QJsonArray members = reply.value(ApiKeys::Members).toArray();
    // Unreadable entries are skipped before counting: one good and one bad entry still give a
    // contact, while two good ones give none.
    for (const QJsonValue &member : members) {
        Contact candidate;
        if (member.isObject() && candidate.fromJson(member.toObject()))
            read.append(candidate);
    }
    if (read.size() != 1)
        return false;
    contact = read.first();
    return true;
}

void OpenProfileApiHandler::processSuccess(QJsonObject reply)
{
    // With no id in flight there is nothing to match the reply to, so it is ignored.
    if (!m_queue.isIdle()) {
        Contact contact;
        // A late answer is dropped without a trace: the user has moved on.
        const bool fresh = !m_queue.isExpired(m_queue.current());
        if (fresh && readSingleContact(reply, contact))
            emit openProfileContactReceived(contact);
        else if (fresh)
            ApiTrace::rejectedRecord(procedure(), "single Contact");
        // Done after the signal, so the id is still current while directly connected receivers
        // run.
        finishCurrent();
    }
    startNext();
}

void OpenProfileApiHandler::processFailure(int)
{
    finishCurrent();
    startNext();
}

void OpenProfileApiHandler::startCurrent()
{
    // The procedure takes a list of contacts, so the single id travels as a one-element array.
    emit start(procedure(), {{ApiKeys::ContactList, QJsonArray{m_queue.current()}}});
}

void OpenProfileApiHandler::finishCurrent()
{
    m_queue.finishCurrent();
}

void OpenProfileApiHandler::startNext()
{
    // A waiting id is sent even when its ask has grown stale; its reply is then dropped.
    if (m_queue.advance(StampedIdQueue::StaleWaiting::Send))
        startCurrent();
}
