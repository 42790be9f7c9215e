#include "webapi/handlers/GroupJoinByLinkApiHandler.h"

#include "webapi/ApiKeys.h"

GroupJoinByLinkApiHandler::GroupJoinByLinkApiHandler(QObject *parent)
    : SingleApiStarter(ApiProcedure::GroupJoinByLink, parent)
{
}

void GroupJoinByLinkApiHandler::startApiRequest(const GroupLookup &lookup)
{
    if (lookup.jid().isEmpty() || isPending(lookup))
        return;
    if (isBusy()) {
        queue.append(lookup);
        return;
    }
    current = lookup;
    startCurrent();
}

bool GroupJoinByLinkApiHandler::isPending(const GroupLookup &lookup) const
{
    // The request carries only the JID and the token, so those decide for the one in
    // flight; a waiting lookup is still a whole record.
    const bool inFlight = current.jid() == lookup.jid()
                          && current.joinToken() == lookup.joinToken();
    return inFlight || queue.contains(lookup);
}

void GroupJoinByLinkApiHandler::processSuccess(QJsonObject)
{
    if (isBusy()) {
        // Still in flight while the receiver runs: asking again for it is a duplicate.
        emit groupJoinedByLink(current.jid());
        current.setJid(QString());
    }
    startNext();
}

void GroupJoinByLinkApiHandler::processFailure(int)
{
    current.setJid(QString());
    startNext();
}

QHash<QString, QJsonValue> GroupJoinByLinkApiHandler::makeInputs(GroupLookup lookup)
{
    return {
        {ApiKeys::GroupJID, lookup.jid()},
        {ApiKeys::JoinToken, lookup.joinToken()},
    };
}

void GroupJoinByLinkApiHandler::startCurrent()
{
    emit start(procedure(), makeInputs(current));
}

void GroupJoinByLinkApiHandler::startNext()
{
    if (isBusy() || queue.isEmpty())
        return;
    current = queue.takeFirst();
    startCurrent();
}
