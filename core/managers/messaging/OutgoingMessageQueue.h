#pragma once

#include "model/message/Message.h"

#include <QString>
#include <QStringList>

class DataBase;

// The stored form of the outgoing queue in the messaging manager's database: the ids of
// the waiting messages, oldest first, the id of the current message (in flight, or next
// when the client refused it), and one record per queued or current message. Both ids
// are kept in memory as well; the list is written whole after every change. Owned by the messaging
// manager; core thread.
class OutgoingMessageQueue
{
public:
    explicit OutgoingMessageQueue(DataBase &database);

    // Reads the ids again from the database; call after it was opened.
    void reload();
    // Forgets the ids in memory (the database is being removed).
    void forget();

    QStringList readQueue() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // Each change writes the whole list; false, and the list in memory as it was, when the
    // write failed. An empty id, or one holding the list's separator ",", is refused.
    bool appendToQueue(const QString &id);
    bool removeFromQueue(const QString &id);
    // False on an empty list; otherwise the first id leaves the list, which is written at
    // once (even when that write fails, the id is handed out).
    bool takeFirstFromQueue(QString *id);

    // False when the key is absent; an empty id means there is no current message.
    bool readCurrentMessageId(QString *id) const;
    QString currentMessageId() const { return m_currentId; }
    bool writeCurrentMessageId(const QString &id);
    bool clearCurrentMessageId();

    // Lists again every stored message record that neither the list nor the current id
    // names, each at the place its send time gives it among the listed ones; the number
    // listed again (0 also when the list could not be written).
    int requeueUnlisted();

    bool storeMessage(const Message &message);
    // True when the record exists and reads as a message.
    bool loadMessage(const QString &id, Message *message) const;
    bool removeStoredMessage(const QString &id);

    // A message that was acknowledged or given up leaves the queue: its record goes, then
    // the current id when it names it. False when a write failed; the current id then
    // still names the message, in memory and stored, so that no start lists its record as
    // a waiting message again.
    bool finish(const QString &id);
    // Whether the database takes a write now.
    bool probeWrite();

private:
    bool writeQueue(const QStringList &ids);

    DataBase &m_database;
    QStringList m_ids;
    QString m_currentId;
    bool m_hasCurrent = false;
    quint64 m_probes = 0;
};
