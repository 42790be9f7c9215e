/*
 * Sends each group history call with one fixed page size and reports every answered call. The base
 * class queues the calls, reads the pages and calls the notify methods; `m_answered` records
 * whether it did.
 */
#include "webapi/handlers/GroupArchiveApiHandler.h"

#include "webapi/ApiKeys.h"

const QString GroupArchiveApiHandler::PageSize = QStringLiteral("20");

GroupArchiveApiHandler::GroupArchiveApiHandler(QObject *parent)
    : SingleArchiveCallQueueApiStarter(ApiProcedure::GroupArchive, parent)
{
}

QHash<QString, QJsonValue> GroupArchiveApiHandler::makeInputs(ArchiveCall call)
{
    return {
        {ApiKeys::GroupId, call.chatId()},
        {ApiKeys::MessageId, call.messageId()},
        {ApiKeys::Count, PageSize},
    };
}

void GroupArchiveApiHandler::processSuccess(QJsonObject reply)
{
    // Copied first, because the base ends this call and may start the next before it returns.
    const ArchiveCall answered = current();
    m_answered = false;
    SingleArchiveCallQueueApiStarter::processSuccess(reply);
    if (!m_answered && !answered.isEmpty())
        emit groupArchiveReceived(ArchiveCallResult(answered));
}

void GroupArchiveApiHandler::notifySuccess(ArchiveCallResult acr)
{
    m_answered = true;
    emit groupArchiveReceived(acr);
}

void GroupArchiveApiHandler::notifyFailure(ArchiveCallResult acr, int)
{
    emit groupArchiveReceived(acr);
}
