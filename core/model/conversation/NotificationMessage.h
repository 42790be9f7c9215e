#pragma once

#include "model/message/Message.h"

#include <QMetaType>
#include <QString>

// A desktop notification for a new message: the message, the sender's or conversation's
// avatar thumbnail and the name shown as title.
class NotificationMessage
{
public:
    NotificationMessage() = default;
    NotificationMessage(const Message &message, const QString &avatarURL, const QString &title)
        : m_message(message), m_avatarURL(avatarURL), m_title(title) {}

    void clear();
    // Empty without a title or without a message.
    bool isEmpty() const { return m_title.isEmpty() || m_message.isEmpty(); }
    bool isValid() const { return !isEmpty(); }

    Message message() const { return m_message; }
    void setMessage(const Message &message) { m_message = message; }
    QString avatarURL() const { return m_avatarURL; }
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

private:
    Message m_message;
    QString m_avatarURL;
    QString m_title;
};

Q_DECLARE_METATYPE(NotificationMessage)
