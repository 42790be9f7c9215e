#pragma once

#include "model/message/MessageIdTime.h"
#include "model/message/Message.h"
#include "webapi/handlers/ArchiveCall.h"

#include <QHash>
#include <QList>
#include <QString>

// Per chat, the oldest message any history page has shown since the chat's entry was
// last dropped, so that a request for older messages goes on from the true top of the
// history whatever anchor the caller had. Held by the history pagers; core thread only,
// nothing is stored.
class TopMessageTable
{
public:
    // An anchored call continues from the chat's recorded top message (it keeps its own
    // anchor when there is none); a call for the newest page drops the chat's record.
    void replaceAnchor(ArchiveCall &call);
    // Records the oldest of `messages` as the chat's top message when it is older than
    // the record.
    void record(const QString &chatId, const QList<Message> &messages);
    void clear() { m_tops.clear(); }
    // The chat's record; empty when there is none.
    MessageIdTime top(const QString &chatId) const { return m_tops.value(chatId); }

    // The oldest message (the first of equal times); false when there is none with an id
    // and a time.
    static bool findTopMessage(const QList<Message> &messages, MessageIdTime &top);

private:
    QHash<QString, MessageIdTime> m_tops;
};
