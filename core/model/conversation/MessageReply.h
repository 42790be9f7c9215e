#pragma once

#include "model/conversation/MessageRequest.h"
#include "model/message/Message.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

// The page that answers a `MessageRequest` (copied into it), with the messages its
// replies answer when the chat's store holds them.
class MessageReply : public MessageRequest
{
public:
    MessageReply() = default;
    explicit MessageReply(const MessageRequest &request) : MessageRequest(request) {}

    QList<Message> messages() const { return m_messages; }
    // Stores the list as it is.
    void setMessageList(const QList<Message> &messages) { m_messages = messages; }
    // Orders the page newest first by send time and keeps the newest `count` of them; a
    // count of 0 becomes the number of messages.
    void setMessages(QList<Message> messages);
    // The id of the page's last (with `setMessages`, oldest) message; empty for no page.
    QString lastMessageId() const;

    QHash<QString, Message> repliedMessages() const { return m_repliedMessages; }
    void setRepliedMessages(const QHash<QString, Message> &messages) { m_repliedMessages = messages; }
    // Under its id, replacing an entry with that id.
    void insertRepliedMessage(const Message &message);
    // False, `out` untouched, when the table has no such message.
    bool findRepliedMessage(const QString &id, Message &out) const;

    // The request's answer for good, after which the view pages on from its last message:
    // the archive's page, or the device's where the archive is not needed or not reached.
    // False for the device's early answer to the newest page, which the archive's follows.
    bool fromArchive() const { return m_fromArchive; }
    void setFromArchive(bool fromArchive) { m_fromArchive = fromArchive; }
    // The server holds older messages beyond this archive page.
    bool moreMessagesExist() const { return m_moreMessagesExist; }
    void setMoreMessagesExist(bool more) { m_moreMessagesExist = more; }

private:
    QList<Message> m_messages;
    QHash<QString, Message> m_repliedMessages;
    bool m_fromArchive = true;
    bool m_moreMessagesExist = true;
};

Q_DECLARE_METATYPE(MessageReply)
