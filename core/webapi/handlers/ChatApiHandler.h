#pragma once

#include "webapi/handlers/ApiStarterBase.h"
#include "webapi/handlers/ArchiveCallResult.h"

class ChatArchiveApiHandler;

// The chat manager's way to the web API for one-to-one chats: it pages their history in.
// Owned by `ChatManager`, which relays `start` and hands it the outcomes of "User Chat
// Archive". Core thread.
class ChatApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit ChatApiHandler(QObject *parent = nullptr);

    // Asks for `count` messages of the one-to-one chat `chatId` older than `messageId`
    // (the newest when empty). The name is historical: it serves one-to-one chats.
    void startGroupArchive(const QString &chatId, const QString &messageId, int count);
    // Forgets the recorded tops of the chats' histories (the messaging client connected).
    void clearArchiveReplacements();

signals:
    void chatArchiveReceived(ArchiveCallResult acr);

private:
    ChatArchiveApiHandler *chatArchiveApiHandler;
};
