#pragma once

#include "model/message/Message.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Chat;
class MessageReply;

// A conversation object that owns its message store (`Chat`) and relays the store's
// change signals under its own name, so that its manager connects to it and never to the
// store. The base of the channel and group objects; lives on the core thread.
class ChatOwner : public QObject
{
    Q_OBJECT

public:
    ~ChatOwner() override;

    bool hasChat() const { return m_chat != nullptr; }

    // Newest first, from `start` positions below the newest.
    QList<Message> messages(int start, int count);
    int messageCount();
    int countMessages() { return messageCount(); }
    bool findMessage(const QString &id, Message *out);
    bool lastMessage(Message *out);
    // The newest message shown and not deleted; empty when none.
    Message newestShownMessage();
    bool messagesBefore(const QString &id, int count, QList<Message> *out);
    // Adds to the page's table the stored messages its messages reply to.
    void fillRepliedMessages(MessageReply &reply);
    // The stored copy takes the message's file part.
    void updateFileInfo(const Message &message);
    // The ids whose state changed (for seen also older messages).
    QStringList changeMessageState(const QString &id, int state);
    QStringList markSeen(const QStringList &ids);
    // Empties the store and deletes its database.
    void removeChat();

signals:
    void messageStateChanged(Message msg);
    void messageConditionChanged(Message msg);
    void messageEdited(Message msg);

protected:
    explicit ChatOwner(QObject *parent = nullptr);

    // Makes a new store for the conversation and relays its signals.
    void createChat(const QString &conversationId, int mode);
    // The store message operations use; null when there is none.
    virtual Chat *store() { return m_chat; }

private:
    Chat *m_chat = nullptr;
};
