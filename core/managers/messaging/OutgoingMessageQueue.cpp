#include "managers/messaging/OutgoingMessageQueue.h"

#include "managers/messaging/MessagingKeys.h"
#include "platform/Logger.h"
#include "runtime/DataBase.h"

namespace {

const QChar kIdSeparator = QLatin1Char(',');

} // namespace

OutgoingMessageQueue::OutgoingMessageQueue(DataBase &database)
    : m_database(database)
{
}

void OutgoingMessageQueue::reload()
{
    QString text;
    m_ids = m_database.getString(MessagingKeys::QueueMessageIds, text)
                    ? text.split(kIdSeparator, Qt::SkipEmptyParts)
                    : QStringList();
    m_currentId.clear();
    m_hasCurrent = m_database.getString(MessagingKeys::CurrentMessageId, m_currentId);
}

void OutgoingMessageQueue::forget()
{
    m_ids.clear();
    m_currentId.clear();
    m_hasCurrent = false;
}

bool OutgoingMessageQueue::writeQueue(const QStringList &ids)
{
    if (!m_database.putString(MessagingKeys::QueueMessageIds, ids.join(kIdSeparator)))
        return false;
    m_ids = ids;
    return true;
}

bool OutgoingMessageQueue::appendToQueue(const QString &id)
{
    // An id holding the separator would come back as two ids.
    if (id.isEmpty() || id.contains(kIdSeparator))
        return false;
    return writeQueue(m_ids + QStringList{id});
}

bool OutgoingMessageQueue::removeFromQueue(const QString &id)
{
    QStringList ids = m_ids;
    if (!ids.removeOne(id))
        return true;
    return writeQueue(ids);
}

bool OutgoingMessageQueue::takeFirstFromQueue(QString *id)
{
    if (m_ids.isEmpty())
        return false;
    const QStringList rest = m_ids.mid(1);
    *id = m_ids.first();
    if (!writeQueue(rest)) {
        KLOG(Logger::Warning, QStringLiteral("OutgoingMessageQueue::takeFirstFromQueue | the waiting list was not written"));
        m_ids = rest;
    }
    return true;
}

bool OutgoingMessageQueue::readCurrentMessageId(QString *id) const
{
    *id = m_currentId;
    return m_hasCurrent;
}

bool OutgoingMessageQueue::writeCurrentMessageId(const QString &id)
{
    if (!m_database.putString(MessagingKeys::CurrentMessageId, id))
        return false;
    m_currentId = id;
    m_hasCurrent = true;
    return true;
}

bool OutgoingMessageQueue::clearCurrentMessageId()
{
    return writeCurrentMessageId(QString());
}

bool OutgoingMessageQueue::storeMessage(const Message &message)
{
    // Records live beside the manager's own keys: an id equal to one of them would
    // overwrite it.
    if (MessagingKeys::isReserved(message.messageId())) {
        KLOG(Logger::Warning, QStringLiteral("OutgoingMessageQueue::storeMessage | refused a message id that names a stored key"));
        return false;
    }
    return m_database.putJsonObject(message.messageId(), message.toDBJson());
}

bool OutgoingMessageQueue::loadMessage(const QString &id, Message *message) const
{
    QJsonObject json;
    if (MessagingKeys::isReserved(id) || !m_database.getJsonObject(id, json))
        return false;
    Message loaded;
    if (!loaded.fromDBJson(json) || !loaded.isValid())
        return false;
    *message = loaded;
    return true;
}

bool OutgoingMessageQueue::removeStoredMessage(const QString &id)
{
    return m_database.removeKey(id);
}
