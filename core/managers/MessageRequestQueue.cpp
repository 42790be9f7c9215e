/*
 * Keeps one history request in flight and the others in arrival order. release() only frees the
 * slot, so the caller must then take the next waiting request and admit it.
 */
#include "managers/MessageRequestQueue.h"

bool MessageRequestQueue::contains(const MessageRequest &request) const
{
    // With the slot free the answer is false, even for a request still waiting.
    if (m_current.isEmpty())
        return false;
    return request == m_current || m_waiting.contains(request);
}

bool MessageRequestQueue::takeLocalTurn(const QString &conversationId)
{
    // The first call for an id gives true, later ones false until clear().
    if (m_servedLocally.contains(conversationId))
        return false;
    m_servedLocally.insert(conversationId);
    return true;
}

bool MessageRequestQueue::admit(const MessageRequest &request)
{
    if (m_current.isEmpty()) {
        m_current = request;
        return true;
    }
    m_waiting.append(request);
    return false;
}

bool MessageRequestQueue::release(const QString &conversationId)
{
    if (m_current.isEmpty() || m_current.conversationId() != conversationId)
        return false;
    m_current.clearConversationId();
    return true;
}

void MessageRequestQueue::clear()
{
    m_current = MessageRequest();
    m_waiting.clear();
    m_servedLocally.clear();
}
