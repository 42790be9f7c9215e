/*
 * Copies the parts of a chat message that a notice shows into a plain value, so a queued notice no
 * longer needs the message it came from.
 */
#include "unused/NotificationEntry.h"

#include "model/conversation/NotificationMessage.h"

NotificationEntry::NotificationEntry(const QString &heading, const QString &body, const QString &avatarUrl,
                                     const QString &senderId, int majorType)
    : m_heading(heading)
    , m_body(body)
    , m_avatarUrl(avatarUrl)
    , m_senderId(senderId)
    , m_majorType(majorType)
{
}

NotificationEntry NotificationEntry::fromNotificationMessage(const NotificationMessage &message)
{
    // Fetched once into a local, since three of the five fields are read from it.
    const Message msg = message.message();
    return NotificationEntry(message.title(), msg.botText(), message.avatarURL(), msg.from(), msg.majorType());
}
