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

void GroupArchiveApiHandler::notifySuccess(ArchiveCallResult acr)
{
    emit groupArchiveReceived(acr);
}

void GroupArchiveApiHandler::notifyFailure(ArchiveCallResult acr, int)
{
    emit groupArchiveReceived(acr);
}
