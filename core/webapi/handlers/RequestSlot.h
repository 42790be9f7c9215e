#pragma once

#include "webapi/handlers/StarterQueue.h"

#include <QtGlobal>

#include <functional>
#include <utility>

// One procedure's share of a handler that serves several procedures itself: at most one
// request in flight, later items waiting first in first out, and an item equal (by
// `Same`) to one in flight or waiting dropped. `T` is a value whose default form is
// empty (`isEmpty()`); an empty item is never sent. The owner says how an item's
// request goes out and ends the item in flight when its reply or failure has been
// handled. Core thread only.
template <typename T, typename Same = std::equal_to<T>>
class RequestSlot
{
public:
    using Send = std::function<void(const T &)>;

    explicit RequestSlot(Send send)
        : m_send(std::move(send))
    {
        Q_ASSERT(m_send);
    }

    // Sends `item` at once when the slot is idle, lets it wait when busy, and drops it
    // when it is empty or already asked for.
    void enter(const T &item)
    {
        if (item.isEmpty())
            return;
        if (m_queue.offer(Entry{item}))
            m_send(current());
    }

    bool isBusy() const { return !m_queue.isIdle(); }
    // The item in flight; empty when idle.
    const T &current() const { return m_queue.current().item; }

    // Ends the item in flight (if any) and sends the first waiting one.
    void finish()
    {
        m_queue.finishCurrent();
        if (m_queue.advance())
            m_send(current());
    }

    // Takes every waiting item that `match`es out of the slot, in order.
    template <typename Match>
    QList<T> takeWaiting(Match match)
    {
        QList<T> taken;
        for (const Entry &entry : m_queue.takeWaiting([&](const Entry &e) { return match(e.item); }))
            taken.append(entry.item);
        return taken;
    }

    void clear() { m_queue.clear(); }

private:
    struct Entry
    {
        T item{};
        bool isEmpty() const { return item.isEmpty(); }
        bool operator==(const Entry &other) const { return Same()(item, other.item); }
    };

    StarterQueue<Entry> m_queue;
    Send m_send;
};
