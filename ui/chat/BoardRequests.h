#pragma once

#include "model/message/Message.h"

#include <QList>
#include <QString>

class AvatarDownloader;
class QContextMenuEvent;

// What the chat board asks of the window that shows it: the senders it names, and what its
// bubbles ask for (a reply, an edit, a forward, a menu, a deletion...). Implemented by the
// chat window, which outlives its board; GUI thread.
class BoardRequests
{
public:
    virtual ~BoardRequests() = default;

    // The avatar and name of a user whose messages are shown, made on first use.
    virtual AvatarDownloader *getUserAvatar(const QString &userId) = 0;

    virtual void replyMessage(const Message &message) = 0;
    virtual void editMessage(const Message &message) = 0;
    virtual void removeCaption(const Message &message) = 0;
    virtual void setFilePath(const Message &message) = 0;
    virtual void forwardFromBoard(const QList<Message> &messages) = 0;
    virtual void openStickerPackage(const QString &packageId) = 0;
    virtual void contextMenuInitiated(QContextMenuEvent *event, const Message &message) = 0;
    // Asks to delete the selection, or `message` when nothing is selected.
    virtual void deleteMessageSLOT(const Message &message) = 0;
    // A message still waiting to go is taken back.
    virtual void cancelSendSlot(const Message &message) = 0;
};
