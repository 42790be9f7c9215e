#pragma once

#include "model/entity/Contact.h"
#include "model/message/Message.h"

#include <QMetaType>

// One row of the one-to-one chat list: the partner, the chat's newest message and its
// unread count. A plain value built by the central manager and sent to the interface.
class ChatRecipient
{
public:
    Contact contact() const { return m_contact; }
    void setContact(const Contact &contact) { m_contact = contact; }
    Message lastMessage() const { return m_lastMessage; }
    void setLastMessage(const Message &message) { m_lastMessage = message; }
    int unreadCount() const { return m_unreadCount; }
    void setUnreadCount(int count) { m_unreadCount = count; }

private:
    Contact m_contact;
    Message m_lastMessage;
    int m_unreadCount = 0;
};

Q_DECLARE_METATYPE(ChatRecipient)
