#pragma once

#include "conversationstore/ConversationOwnChanges.h"
#include "managers/CommandReceiver.h"
#include "model/conversation/Conversation.h"
#include "model/message/Message.h"

#include <QHash>
#include <QString>

class ConversationDataBase;

// The base of the controllers that each keep one aspect of the conversation list current:
// they change the store and the conversation data handler's working set, which they
// reach through pointers the handler sets before any call, and own neither. Takes no
// commands; the handler calls its operations and relays its signals. Core thread.
class ConversationDataControllerBase : public CommandReceiver
{
    Q_OBJECT

public:
    using ConversationMap = QHash<QString, Conversation>;

    explicit ConversationDataControllerBase(QObject *parent = nullptr);

    void setConversations(ConversationMap *conversations) { m_conversations = conversations; }
    ConversationMap *conversations() const { return m_conversations; }
    void setDataBase(ConversationDataBase *dataBase) { m_dataBase = dataBase; }
    ConversationDataBase *dataBase() const { return m_dataBase; }
    void setOwnChanges(ConversationOwnChanges *ownChanges) { m_ownChanges = ownChanges; }

signals:
    // A control message for the user's other devices.
    void sendMessage(Message msg);

protected:
    // The user changed `field` of the conversation on this device.
    void noteOwnChange(const QString &conversationId, ConversationOwnChanges::Field field);
    // A conversation the store has just written replaces the working set's entry only
    // when the set holds `key`; returns whether it did, that is whether to announce it.
    bool refresh(const QString &key, const Conversation &conversation);
    // The written conversation enters the working set whether or not it was there.
    void put(const Conversation &conversation);
    // A control message the user's own account wrote to itself: what the user's other
    // devices send. A peer's message is addressed from the peer, whatever its body claims.
    static bool isFromOwnAccount(const Message &message);
    static bool isControlOfType(const Message &message, int minorType);
    // A control message of that minor type from the user's own account; one of another
    // account is refused with a warning naming `operation`.
    static bool isOwnControlOfType(const Message &message, int minorType, const char *operation);

private:
    ConversationMap *m_conversations = nullptr;
    ConversationDataBase *m_dataBase = nullptr;
    ConversationOwnChanges *m_ownChanges = nullptr;
};
