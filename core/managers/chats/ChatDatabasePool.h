#pragma once

#include <QHash>

#include <list>

class Chat;

// Bounds how many per-conversation databases are open at once: every open database holds
// several file descriptors, and a user with thousands of conversations would otherwise
// exhaust the process's limit. The least recently used chat is closed first; a closed chat
// reopens on its next operation. One per process, core thread only.
class ChatDatabasePool
{
public:
    // An open chat holds four descriptors and one per table file it has read (a long
    // history has a dozen), so 32 chats stay well inside the usual limit of 1,024.
    static constexpr int DefaultLimit = 32;

    static ChatDatabasePool &instance();

    // At least 1; lowering it closes the chats over the new limit at once.
    void setLimit(int limit);
    int limit() const { return m_limit; }
    int openCount() const { return int(m_order.size()); }

    // `chat` has its database open and is the most recently used; closes the least
    // recently used others while the pool is over its limit.
    void touch(Chat *chat);
    // `chat` closed its database itself or is going away.
    void forget(Chat *chat);

private:
    ChatDatabasePool() = default;
    void closeOverLimit(const Chat *keep);

    int m_limit = DefaultLimit;
    std::list<Chat *> m_order;   // most recently used first
    QHash<Chat *, std::list<Chat *>::iterator> m_positions;
};
