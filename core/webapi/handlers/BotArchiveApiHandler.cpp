/*
 * Binds the inherited archive-call queue to the bot chat history procedure and supplies the inputs
 * that each call is sent with.
 */
#include "webapi/handlers/BotArchiveApiHandler.h"

#include "webapi/ApiKeys.h"

BotArchiveApiHandler::BotArchiveApiHandler(QObject *parent)
    : SingleArchiveCallQueueApiStarter(ApiProcedure::BotChatArchive, parent)
{
}

QHash<QString, QJsonValue> BotArchiveApiHandler::makeInputs(ArchiveCall call)
{
    return {
        {ApiKeys::UserId, call.chatId()},
        {ApiKeys::MessageId, call.messageId()},
        {ApiKeys::Count, call.count()},
    };
}
