/*
 * Keeps the open chats in a list ordered by use, with a hash from chat to list position so that
 * touch and forget need no search. The two must change together.
 */
#include "managers/chats/ChatDatabasePool.h"

#include "managers/chats/Chat.h"

ChatDatabasePool &ChatDatabasePool::instance()
{
    static ChatDatabasePool pool;
    return pool;
}

void ChatDatabasePool::setLimit(int limit)
{
    m_limit = qMax(1, limit);
    closeOverLimit(nullptr);
}

void ChatDatabasePool::touch(Chat *chat)
{
    const auto found = m_positions.constFind(chat);
    if (found != m_positions.constEnd()) {
        // Splicing moves the node without invalidating its iterator, so the stored position stays
        // right.
        if (*found != m_order.begin())
            m_order.splice(m_order.begin(), m_order, *found);
        return;
    }
    m_order.push_front(chat);
    m_positions.insert(chat, m_order.begin());
    closeOverLimit(chat);
}

void ChatDatabasePool::forget(Chat *chat)
{
    const auto found = m_positions.find(chat);
    if (found == m_positions.end())
        return;
    m_order.erase(*found);
    m_positions.erase(found);
}

void ChatDatabasePool::closeOverLimit(const Chat *keep)
{
    auto it = m_order.end();
    while (int(m_order.size()) > m_limit && it != m_order.begin()) {
        --it;
        Chat *idle = *it;
        // Chats in use are passed over, so the pool can stay above its limit.
        if (idle == keep || idle->isInUse())
            continue;
        it = m_order.erase(it);
        m_positions.remove(idle);
        idle->closeDatabase();
    }
}
