/*
 * Answers a bot chat's first page request from the messages held locally and leaves later ones to
 * the server archive. Requests arrive as a command or directly from the manager's
 * `requestArchive`, and both ways share one set of answered chats.
 */
#include "managers/bots/BotMessageRequestController.h"

#include "managers/bots/Bot.h"
#include "model/message/MessageEnums.h"

BotMessageRequestController::BotMessageRequestController(QObject *parent)
    : BotDataControllerBase(parent)
{
}

void BotMessageRequestController::processCommand(Command command, QVariant input)
{
    if (command != CMD_GetMessages)
        return;
    processMessageRequest(qvariant_cast<MessageRequest>(input));
}

void BotMessageRequestController::processMessageRequest(const MessageRequest &request)
{
    if (request.type() != MessageMajorType::Bot || !bots())
        return;
    Bot *bot = bots()->value(request.conversationId());
    // The order matters: an unlisted bot returns before `markAnswered`, so a request made too
    // early does not use up the chat's one local answer. A listed bot is marked even if `getPage`
    // then gives nothing.
    if (!bot || markAnswered(request.conversationId()))
        return;
    MessageReply reply;
    if (!bot->getPage(request, reply))
        return;
    reply.setFromArchive(false);
    sendReply(reply);
}

void BotMessageRequestController::sendReply(const MessageReply &reply)
{
    emit commandResponse(CMD_GetMessages, QVariant::fromValue(reply));
}

bool BotMessageRequestController::markAnswered(const QString &chatId)
{
    if (m_answered.contains(chatId))
        return true;
    m_answered.insert(chatId);
    return false;
}
