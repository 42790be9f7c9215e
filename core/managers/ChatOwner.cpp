/*
 * Owns one Chat store and answers message queries from it, giving an empty value when there is no
 * store. The operations ask the virtual store() and not m_chat, so a subclass can serve them from
 * another store, while createChat and removeChat work on m_chat alone.
 */
#include "managers/ChatOwner.h"

#include "managers/chats/Chat.h"
#include "model/conversation/MessageReply.h"

ChatOwner::ChatOwner(QObject *parent)
    : QObject(parent)
{
}

ChatOwner::~ChatOwner()
{
    // The store is created without a Qt parent, so nothing else deletes it with this object.
    delete m_chat;
}

void ChatOwner::createChat(const QString &conversationId, int mode)
{
    // Deleting the old store also ends its signal links, so only the new one is relayed. Its
    // remove() is not called here, unlike in removeChat.
    delete m_chat;
    m_chat = new Chat;
    m_chat->setChatId(conversationId, mode);
    connect(m_chat, &Chat::messageStateChanged, this, &ChatOwner::messageStateChanged);
    connect(m_chat, &Chat::messageConditionChanged, this, &ChatOwner::messageConditionChanged);
    connect(m_chat, &Chat::messageEdited, this, &ChatOwner::messageEdited);
}

void ChatOwner::removeChat()
{
    if (!m_chat)
        return;
    m_chat->remove();
    delete m_chat;
    // Nulled so that hasChat() turns false and the destructor does not delete the store a second
    // time.
    m_chat = nullptr;
}

QList<Message> ChatOwner::messages(int start, int count)
{
    Chat *chat = store();
    return chat ? chat->newestMessages(start, count) : QList<Message>();
}

int ChatOwner::messageCount()
{
    Chat *chat = store();
    return chat ? chat->messageCount() : 0;
}

bool ChatOwner::findMessage(const QString &id, Message *out)
{
    Chat *chat = store();
    return chat && out && chat->getMessage(id, *out);
}

Message ChatOwner::newestShownMessage()
{
    Chat *chat = store();
    return chat ? chat->newestShownMessage() : Message();
}

bool ChatOwner::lastMessage(Message *out)
{
    Chat *chat = store();
    return chat && out && chat->lastMessage(*out);
}

bool ChatOwner::messagesBefore(const QString &id, int count, QList<Message> *out)
{
    Chat *chat = store();
    return chat && out && chat->messagesBefore(id, count, *out);
}

void ChatOwner::fillRepliedMessages(MessageReply &reply)
{
    // The loop runs over its own copy of the list because insertRepliedMessage changes reply
    // meanwhile.
    const QList<Message> page = reply.messages();
    for (const Message &message : page) {
        const QString repliedId = message.replyOnMessageId();
        Message replied;
        // An id already in the table is skipped, so two answers to one message look it up once. A
        // message that is not stored is simply left out.
        if (repliedId.isEmpty() || reply.repliedMessages().contains(repliedId))
            continue;
        if (findMessage(repliedId, &replied))
            reply.insertRepliedMessage(replied);
    }
}

void ChatOwner::updateFileInfo(const Message &message)
{
    if (Chat *chat = store())
        chat->setFilePath(message);
}

QStringList ChatOwner::changeMessageState(const QString &id, int state)
{
    Chat *chat = store();
    return chat ? chat->getMessageIds(id, state) : QStringList();
}

QStringList ChatOwner::markSeen(const QStringList &ids)
{
    Chat *chat = store();
    return chat ? chat->markMessagesSeen(ids) : QStringList();
}
