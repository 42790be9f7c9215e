#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <type_traits>
#include <utility>

namespace StarterQueueDetail {

template <typename T, typename = void>
struct Hashable : std::false_type {
};
template <typename T>
struct Hashable<T, std::void_t<decltype(qHash(std::declval<const T &>()))>> : std::true_type {
};

} // namespace StarterQueueDetail

// The one-run-at-a-time discipline of the queued starters: the item in flight and the
// items waiting, first in first out. `T` is a value type whose empty form (`isEmpty()`:
// an empty id, an empty call) means "nothing in flight". Items with a `qHash` (ids,
// archive calls) are also counted in a table, so that the duplicate check of an offer
// stays one look-up however many wait: a sign-in that asks for thousands of chats' pages
// would otherwise compare each new item with every waiting one. Core thread only.
template <typename T>
class StarterQueue
{
    static constexpr bool kIndexed = StarterQueueDetail::Hashable<T>::value;

public:
    const T &current() const { return m_current; }
    bool isIdle() const { return m_current.isEmpty(); }
    bool isEmpty() const { return m_waiting.isEmpty(); }

    // True when `item` is in flight or waiting.
    bool contains(const T &item) const
    {
        if (!isIdle() && m_current == item)
            return true;
        if constexpr (kIndexed)
            return m_counts.contains(item);
        else
            return m_waiting.contains(item);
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
                uncount(*it);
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
        count(item);
    }
    // Makes `item` the item in flight when the queue is idle (true: the caller starts its
    // run), else lets it wait; no duplicate check.
    bool push(const T &item)
    {
        // An empty item in flight would leave the queue idle while its run goes on.
        Q_ASSERT(!item.isEmpty());
        if (!isIdle()) {
            append(item);
            return false;
        }
        m_current = item;
        return true;
    }
    // The first waiting item that `match`es, to change in place; null when none does.
    // Not for counted items: a change would leave the table behind.
    template <typename Match>
    T *findWaiting(Match match)
    {
        static_assert(!kIndexed, "a counted item changed in place would leave its count behind");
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
            uncount(next);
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
        if constexpr (kIndexed)
            m_counts.clear();
    }

private:
    void count([[maybe_unused]] const T &item)
    {
        if constexpr (kIndexed)
            ++m_counts[item];
    }
    void uncount([[maybe_unused]] const T &item)
    {
        if constexpr (kIndexed) {
            const auto found = m_counts.find(item);
            if (found != m_counts.end() && --found.value() == 0)
                m_counts.erase(found);
        }
    }

    struct NoCounts {
    };

    T m_current{};
    QList<T> m_waiting;
    // How many times each waiting item waits (append lets one wait twice).
    std::conditional_t<kIndexed, QHash<T, int>, NoCounts> m_counts;
};
