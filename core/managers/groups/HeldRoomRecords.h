#pragma once

#include "model/message/Message.h"

#include <QHash>
#include <QList>
#include <QString>

// The room records the group manager waits with until the server's member list of their
// group comes ("Group Members Info"): a record whose author the stored list does not hold
// (a member added a moment ago, or an occupant who is none), or a membership notice that
// only the server's list can confirm. At most `MaxPerGroup` wait per group; an author the
// server's list did not hold is refused at once for `RefusalMemoryMs` after, or until the
// list is asked again. Owned by the group manager; core thread.
class HeldRoomRecords
{
public:
    static constexpr int MaxPerGroup = 100;
    static constexpr qint64 RefusalMemoryMs = 60000;

    // What the server's list must show for the record to go on.
    enum class Awaits {
        AuthorIn,  // its author is a member
        MemberIn,  // the member a notice names has joined
        MemberOut, // the member a notice names has left
    };
    struct Record {
        Message message;
        Awaits awaits = Awaits::AuthorIn;
        // The member the list is looked at for.
        QString member;
    };

    // False, nothing held, when `MaxPerGroup` records of the group wait already.
    bool hold(const QString &jid, const Record &record);
    // The group's waiting records, oldest first; none wait for it after.
    QList<Record> take(const QString &jid);
    bool isHolding(const QString &jid) const { return !m_records.value(jid).isEmpty(); }
    // Whether the server's list shows what the record waits for.
    static bool isConfirmed(const Record &record, bool memberInList);

    // The server's list of the group did not hold the author at `nowMs`.
    void refuseAuthor(const QString &jid, const QString &author, qint64 nowMs);
    bool isRefusedAuthor(const QString &jid, const QString &author, qint64 nowMs) const;
    // The group's list is asked again: no author is refused at once any more.
    void forgetRefusals(const QString &jid);

    void forget(const QString &jid);
    void clear();

private:
    static QString authorKey(const QString &jid, const QString &author);

    QHash<QString, QList<Record>> m_records;
    QHash<QString, qint64> m_refusedAt;
};
