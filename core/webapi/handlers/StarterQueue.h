#pragma once

#include <QList>
#include <QtGlobal>

// The one-run-at-a-time discipline of the queued starters: the item in flight and the
// items waiting, first in first out. `T` is a value type whose empty form (`isEmpty()`:
// an empty id, an empty call) means "nothing in flight". Core thread only.
template <typename T>
class StarterQueue
{
public:
    const T &current() const { return m_current; }
    bool isIdle() const { return m_current.isEmpty(); }
    bool isEmpty() const { return m_waiting.isEmpty(); }

    // True when `item` is in flight or waiting.
    bool contains(const T &item) const
    {
        return (!isIdle() && m_current == item) || m_waiting.contains(item);
    }

    // Takes `item` unless it is in flight or waiting already: an idle queue makes it the
    // item in flight and returns true (the caller starts its run), a busy one lets it
    // wait.
    bool offer(const T &item)
    {
        return !contains(item) && push(item);
    }
    // Takes every waiting item that `match`es off the queue and returns them in order.
    template <typename Match>
    QList<T> takeWaiting(Match match)
    {
        QList<T> taken;
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (match(*it)) {
                taken.append(*it);
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }
    // Lets `item` wait without the duplicate check.
    void append(const T &item)
    {
        // An empty item would read as "nothing in flight" once it came due.
        Q_ASSERT(!item.isEmpty());
        m_waiting.append(item);
    }
    // Makes `item` the item in flight when the queue is idle (true: the caller starts its
    // run), else lets it wait; no duplicate check.
    bool push(const T &item)
    {
        // An empty item in flight would leave the queue idle while its run goes on.
        Q_ASSERT(!item.isEmpty());
        if (!isIdle()) {
            m_waiting.append(item);
            return false;
        }
        m_current = item;
        return true;
    }
    // The first waiting item that `match`es, to change in place; null when none does.
    template <typename Match>
    T *findWaiting(Match match)
    {
        for (T &item : m_waiting) {
            if (match(item))
                return &item;
        }
        return nullptr;
    }
    void finishCurrent() { m_current = T(); }

    // Takes waiting items off the front until one is not `skip`ped; it becomes current.
    // False when none is left (the queue is then idle).
    template <typename Skip>
    bool advance(Skip skip)
    {
        // The item in flight is finished first: replacing it would match its answer to
        // the next one.
        Q_ASSERT(isIdle());
        while (!m_waiting.isEmpty()) {
            T next = m_waiting.takeFirst();
            if (!skip(next)) {
                m_current = next;
                return true;
            }
        }
        return false;
    }
    bool advance()
    {
        return advance([](const T &) { return false; });
    }

    void clear()
    {
        m_current = T();
        m_waiting.clear();
    }

private:
    T m_current{};
    QList<T> m_waiting;
};
