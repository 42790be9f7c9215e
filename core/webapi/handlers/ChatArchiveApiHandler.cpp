/*
 * Turns an `ArchiveCall` into the inputs of a history request and sends both outcomes out through
 * one signal.
 */
#include "webapi/handlers/ChatArchiveApiHandler.h"

#include "webapi/ApiKeys.h"

ChatArchiveApiHandler::ChatArchiveApiHandler(QObject *parent)
    : SingleArchiveCallQueueApiStarter(ApiProcedure::UserChatArchive, parent)
{
}

QHash<QString, QJsonValue> ChatArchiveApiHandler::makeInputs(ArchiveCall call)
{
    // A one-to-one chat is asked for by user, so the chat id goes under the user id key.
    return {
        {ApiKeys::UserId, call.chatId()},
        {ApiKeys::MessageId, call.messageId()},
        {ApiKeys::Count, call.count()},
    };
}

void ChatArchiveApiHandler::notifySuccess(ArchiveCallResult acr)
{
    emit chatArchiveReceived(acr);
}

void ChatArchiveApiHandler::notifyFailure(ArchiveCallResult acr, int)
{
    // The receiver tells a failure by `successful` being false.
    emit chatArchiveReceived(acr);
}
