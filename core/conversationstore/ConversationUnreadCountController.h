#pragma once

#include "conversationstore/ConversationDataControllerBase.h"

// Keeps each conversation's read position and unread count: seen receipts, reads on the
// user's other devices, reading here (told to those devices) and the resets the chat,
// group and bot managers ask for. Owned by the conversation data handler; core thread.
class ConversationUnreadCountController : public ConversationDataControllerBase
{
    Q_OBJECT

public:
    explicit ConversationUnreadCountController(QObject *parent = nullptr);

    // A SEEN receipt the user sent from another device; a partner's receipt changes no
    // conversation.
    void processSeenMessage(const Message &message);
    // A SELF_SEEN of the user's other devices; any other account's is refused.
    void processSelfSeenMessage(const Message &message);
    // The user read a group, channel or bot here: the other devices are told when the
    // conversation changed.
    void sendSelfSeenMessage(const QString &id);
    void resetUnreadCount(const QString &id);
    void setConversationUnreadCountTo1(const QString &id);

    static Message createSelfSeenMessage(const QString &id, int type, qint64 time);

signals:
    void unreadCountChanged(Conversation conv);
    // The messages of that group or channel are all read now.
    void setMessageSeenStates(QString chatId);

private:
    using IdRule = bool (ConversationDataBase::*)(const QString &, Conversation *);
    void applyToConversation(const QString &id, IdRule rule);
    void announce(const Conversation &conversation);
};
