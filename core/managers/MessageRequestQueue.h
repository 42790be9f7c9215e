#pragma once

#include "model/conversation/MessageRequest.h"

#include <QList>
#include <QSet>
#include <QString>

// The history pages a manager serves one at a time: the request in flight, the ones that
// wait in arrival order, and the conversations whose first page of this run came from the
// local store. A plain value owned by a group or channel manager; core thread.
class MessageRequestQueue
{
public:
    // True when the request is the one in flight or waits already.
    bool contains(const MessageRequest &request) const;
    // True once per conversation and run: the first request may be answered locally.
    bool takeLocalTurn(const QString &conversationId);
    bool servedLocally(const QString &conversationId) const { return m_servedLocally.contains(conversationId); }
    // Makes the request the one in flight when none is (true); otherwise it waits (false).
    bool admit(const MessageRequest &request);
    MessageRequest current() const { return m_current; }
    // Frees the slot when the request in flight is of this conversation; true when it was.
    bool release(const QString &conversationId);
    bool hasWaiting() const { return !m_waiting.isEmpty(); }
    MessageRequest takeWaiting() { return m_waiting.takeFirst(); }
    // Forgets every request and every local turn (the stores are gone).
    void clear();

private:
    MessageRequest m_current;
    QList<MessageRequest> m_waiting;
    QSet<QString> m_servedLocally;
};
