#pragma once

#include <QString>

class NotificationMessage;

// One notice of the in-app notification layer: heading, text, the sender's avatar and id,
// and the message's major type. A plain value.
class NotificationEntry
{
public:
    NotificationEntry() = default;
    NotificationEntry(const QString &heading, const QString &body, const QString &avatarUrl,
                      const QString &senderId, int majorType);
    // The notice of a new message: its title as heading, the text its bubble shows as body,
    // its conversation as sender.
    static NotificationEntry fromNotificationMessage(const NotificationMessage &message);

    QString heading() const { return m_heading; }
    QString body() const { return m_body; }
    QString avatarUrl() const { return m_avatarUrl; }
    QString senderId() const { return m_senderId; }
    int majorType() const { return m_majorType; }

private:
    QString m_heading;
    QString m_body;
    QString m_avatarUrl;
    QString m_senderId;
    int m_majorType = 0;
};
