#include "webapi/handlers/OpenProfileApiHandler.h"

#include "runtime/ServerTime.h"
#include "webapi/ApiKeys.h"

#include <QJsonArray>

OpenProfileApiHandler::OpenProfileApiHandler(QObject *parent)
    : SingleApiStarter(ApiProcedure::UserOpenProfile, parent)
    , m_clock(&ServerTime::currentMSecsSinceEpoch)
{
}

void OpenProfileApiHandler::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&ServerTime::currentMSecsSinceEpoch);
}

void OpenProfileApiHandler::startApiRequest(const QString &userId)
{
    if (userId.isEmpty())
        return;
    requestTimes.insert(userId, m_clock());
    if (m_queue.offer(userId))
        startCurrent();
}

bool OpenProfileApiHandler::hasTimedOut(const QString &userId) const
{
    const auto stamp = requestTimes.constFind(userId);
    return stamp != requestTimes.constEnd() && m_clock() - *stamp > FreshnessLimitMs;
}

bool OpenProfileApiHandler::readSingleContact(const QJsonObject &reply, Contact &contact)
{
    QList<Contact> read;
    const QJsonArray members = reply.value(ApiKeys::Members).toArray();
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
    if (!m_queue.isIdle()) {
        Contact contact;
        if (!hasTimedOut(m_queue.current()) && readSingleContact(reply, contact))
            emit openProfileContactReceived(contact);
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
    emit start(procedure(), {{ApiKeys::ContactList, QJsonArray{m_queue.current()}}});
}

void OpenProfileApiHandler::finishCurrent()
{
    requestTimes.remove(m_queue.current());
    m_queue.finishCurrent();
}

void OpenProfileApiHandler::startNext()
{
    // A waiting id is sent even when its ask has grown stale; its reply is then dropped.
    if (m_queue.isIdle() && m_queue.advance())
        startCurrent();
}
