#pragma once

#include <QList>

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
        if (contains(item))
            return false;
        if (!isIdle()) {
            m_waiting.append(item);
            return false;
        }
        m_current = item;
        return true;
    }
    // Lets `item` wait without the duplicate check.
    void append(const T &item) { m_waiting.append(item); }
    void finishCurrent() { m_current = T(); }

    // Takes waiting items off the front until one is not `skip`ped; it becomes current.
    // False when none is left (the queue is then idle).
    template <typename Skip>
    bool advance(Skip skip)
    {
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
