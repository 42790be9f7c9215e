#pragma once

#include "managers/StoredManager.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/Message.h"

#include <QMap>
#include <QStringList>

// Keeps the one-to-one chats in "chatManagerDB". Created and owned by the central
// manager; core thread. For now it takes its turn in loading, reset and logout and
// answers for an empty chat list.
class ChatManager : public StoredManager
{
    Q_OBJECT

public:
    explicit ChatManager(QObject *parent = nullptr);

    // Conversation data still kept here from older versions, to hand to the conversation
    // store at loading.
    QMap<QString, QString> getConversationDBData() const;
    // The ids of every one-to-one chat.
    QStringList recipients() const;
    // True when the conversation is a one-to-one chat and its seen notice went out.
    bool respondSendSeen(const QString &conversationId);
    void respondGetChatMessages(const MessageRequest &request);
    void removeSimpleChat(const QString &userId);
    void setFilePath(const Message &message);
    // True when the chat holds the message the draft replies to; it goes to `out`.
    bool draftReplyMessage(const DraftMessage &draft, Message *out);
};
