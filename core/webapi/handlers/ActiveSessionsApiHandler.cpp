/*
 * Turns the session array of an "Active Sessions" reply into a sorted list and emits it as one
 * command response.
 */
#include "webapi/handlers/ActiveSessionsApiHandler.h"

#include "model/entity/Session.h"
#include "webapi/ApiKeys.h"

#include <QJsonArray>

#include <algorithm>

ActiveSessionsApiHandler::ActiveSessionsApiHandler(QObject *parent)
    : ApiStarterBase(parent)
{
}

void ActiveSessionsApiHandler::processReply(ApiProcedure::Type procedure, QJsonObject replyObject)
{
    // A reply without the key emits nothing, while an empty array still emits an empty list.
    if (procedure != ApiProcedure::ActiveSessions || !replyObject.contains(ApiKeys::Sessions))
        return;
    QList<Session> sessions;
    const QJsonArray entries = replyObject.value(ApiKeys::Sessions).toArray();
    for (const QJsonValue &entry : entries)
        sessions.append(Session(entry.toObject()));
    // Stable, so sessions that moreRecentlyOnline ranks as equal keep the reply's order.
    std::stable_sort(sessions.begin(), sessions.end(), moreRecentlyOnline);
    emit commandResponse(CMD_ActiveSessions, QVariant::fromValue(sessions));
}

void ActiveSessionsApiHandler::result(ApiProcedure::Type, int)
{
}
