/*
 * Passes history requests for one-to-one chats to a single archive child and re-emits its results.
 */
#include "webapi/handlers/ChatApiHandler.h"

#include "webapi/handlers/ChatArchiveApiHandler.h"

ChatApiHandler::ChatApiHandler(QObject *parent)
    : ApiStarterBase(parent)
    , chatArchiveApiHandler(new ChatArchiveApiHandler(this))
{
    // Adoption is what gets the child its procedure's outcomes; the connection below only carries
    // its results further.
    addChildApiStarter(chatArchiveApiHandler);
    connect(chatArchiveApiHandler, &ChatArchiveApiHandler::chatArchiveReceived, this,
            &ChatApiHandler::chatArchiveReceived);
}

void ChatApiHandler::startGroupArchive(const QString &chatId, const QString &messageId, int count)
{
    chatArchiveApiHandler->startApiRequest(ArchiveCall(chatId, messageId, count));
}

void ChatApiHandler::clearArchiveReplacements()
{
    chatArchiveApiHandler->clearArchiveReplacements();
}
