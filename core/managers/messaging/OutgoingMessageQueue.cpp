#include "managers/messaging/OutgoingMessageQueue.h"

#include "managers/messaging/MessagingKeys.h"
#include "model/JsonRead.h"
#include "model/message/MessageKeys.h"
#include "platform/Logger.h"
#include "runtime/DataBase.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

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
        KLOG(Logger::Warning, QStringLiteral("the waiting list was not written"));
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

int OutgoingMessageQueue::requeueUnlisted()
{
    QList<Message> unlisted;
    const QStringList texts = m_database.allStrings();
    for (const QString &text : texts) {
        Message message;
        const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
        if (json.isEmpty() || !message.fromDBJson(json))
            continue;
        const QString id = message.messageId();
        if (id.isEmpty() || id.contains(kIdSeparator) || id == m_currentId || m_ids.contains(id))
            continue;
        // Only a record under its own id is a queued message; another value may merely read as one.
        Message stored;
        if (loadMessage(id, &stored))
            unlisted.append(stored);
    }
    if (unlisted.isEmpty())
        return 0;
    std::stable_sort(unlisted.begin(), unlisted.end(), [](const Message &a, const Message &b) {
        return a.sendTimeInGmt() < b.sendTimeInGmt();
    });
    QStringList ids = m_ids;
    QList<qint64> times;
    for (const QString &id : qAsConst(ids)) {
        Message listed;
        // An entry without a readable record is dropped at its turn: it holds nothing back.
        times.append(loadMessage(id, &listed) ? listed.sendTimeInGmt() : std::numeric_limits<qint64>::min());
    }
    for (const Message &message : qAsConst(unlisted)) {
        int at = 0;
        while (at < ids.size() && times.at(at) <= message.sendTimeInGmt())
            ++at;
        ids.insert(at, message.messageId());
        times.insert(at, message.sendTimeInGmt());
        KLOG(Logger::Warning, QStringLiteral("queued again ") + message.messageId());
    }
    if (!writeQueue(ids)) {
        KLOG(Logger::Warning, QStringLiteral("the waiting list was not written"));
        return 0;
    }
    return unlisted.size();
}

bool OutgoingMessageQueue::storeMessage(const Message &message)
{
    // Records live beside the manager's own keys: an id equal to one of them would
    // overwrite it.
    if (MessagingKeys::isReserved(message.messageId())) {
        KLOG(Logger::Warning, QStringLiteral("refused a message id that names a stored key"));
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
    // What waits here is this client's own to send, and leaves as it was queued: a stored
    // body read back is cut to the longest a message holds, which would send a peer a text
    // cut short with nothing to say so.
    if (loaded.cutBodyLength() > 0)
        loaded.setMessageBody(JsonRead::text(json, MessageKeys::kMessageBody));
    *message = loaded;
    return true;
}

bool OutgoingMessageQueue::removeStoredMessage(const QString &id)
{
    return m_database.removeKey(id);
}

bool OutgoingMessageQueue::finish(const QString &id)
{
    // The record goes before the current id: ended between the two, the process leaves an
    // id without its record, which the next start clears, not a record sent once more.
    if (!removeStoredMessage(id))
        return false;
    return m_currentId != id || clearCurrentMessageId();
}

bool OutgoingMessageQueue::probeWrite()
{
    // A value unlike any stored before: a write of the same text would not reach the disk.
    const QString value = QStringLiteral("%1.%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++m_probes);
    return m_database.putString(MessagingKeys::StoreProbe, value);
}
