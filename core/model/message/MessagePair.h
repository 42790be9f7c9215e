#pragma once

#include "model/message/Message.h"

#include <QMetaType>

// A message that was added to a chat together with the message it replies to, so the chat
// view can draw the quote at once. The replied message is empty when it was not found.
class MessagePair
{
public:
    MessagePair();

    Message message() const { return m_message; }
    void setMessage(const Message &message) { m_message = message; }
    Message repliedMessage() const { return m_repliedMessage; }
    const Message &repliedMessageRef() const { return m_repliedMessage; }
    void setRepliedMessage(const Message &message) { m_repliedMessage = message; }

    // The message replies to another and that one was found.
    bool hasRepliedMessage() const;
    bool isReply() const { return m_message.isReply(); }
    bool isMessageValid() const { return m_message.isValid(); }
    bool isRepliedMessageValid() const { return m_repliedMessage.isValid(); }
    // The chat the pair belongs to.
    QString from() const { return m_message.from(); }
    QString userId() const { return m_message.userId(); }
    int majorType() const { return m_message.majorType(); }
    qint64 sendTimeInGmt() const { return m_message.sendTimeInGmt(); }

private:
    Message m_message;
    Message m_repliedMessage;
};

Q_DECLARE_METATYPE(MessagePair)
