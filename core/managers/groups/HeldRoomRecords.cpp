/*
 * Parks room records per group and remembers for a limited time which authors were refused.
 * Records wait in a queue that hold fills and take empties whole, while refusals sit in a separate
 * map under a joined group and author key. Refusals can therefore be dropped alone, and forget
 * drops both for one group.
 */
#include "managers/groups/HeldRoomRecords.h"

bool HeldRoomRecords::hold(const QString &jid, const Record &record)
{
    QList<Record> &waiting = m_records[jid];
    if (waiting.size() >= MaxPerGroup)
        return false;
    waiting.append(record);
    return true;
}

QList<HeldRoomRecords::Record> HeldRoomRecords::take(const QString &jid)
{
    return m_records.take(jid);
}

bool HeldRoomRecords::isConfirmed(const Record &record, bool memberInList)
{
    return record.awaits == Awaits::MemberOut ? !memberInList : memberInList;
}

void HeldRoomRecords::refuseAuthor(const QString &jid, const QString &author, qint64 nowMs)
{
    m_refusedAt.insert(authorKey(jid, author), nowMs);
}

bool HeldRoomRecords::isRefusedAuthor(const QString &jid, const QString &author, qint64 nowMs) const
{
    const auto refused = m_refusedAt.constFind(authorKey(jid, author));
    // An age of 59999 ms still refuses, 60000 no longer does.
    return refused != m_refusedAt.constEnd() && nowMs - refused.value() < RefusalMemoryMs;
}

void HeldRoomRecords::forget(const QString &jid)
{
    m_records.remove(jid);
    forgetRefusals(jid);
}

void HeldRoomRecords::forgetRefusals(const QString &jid)
{
    // The trailing slash keeps group "g1" from also clearing "g10/ann".
    const QString prefix = authorKey(jid, QString());
    for (auto it = m_refusedAt.begin(); it != m_refusedAt.end();)
        it = it.key().startsWith(prefix) ? m_refusedAt.erase(it) : std::next(it);
}

void HeldRoomRecords::clear()
{
    m_records.clear();
    m_refusedAt.clear();
}

QString HeldRoomRecords::authorKey(const QString &jid, const QString &author)
{
    return jid + QLatin1Char('/') + author;
}
