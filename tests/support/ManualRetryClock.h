#pragma once

#include "network/RetryClock.h"

#include <QList>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <utility>

// A retry clock that moves only when a test says: it keeps every wait asked of it, and runs
// the calls that have come due when the test moves it on. Header only; test thread.
class ManualRetryClock : public RetryClock
{
public:
    void callAfter(int ms, QObject *receiver, std::function<void()> call) override
    {
        m_asked.append(ms);
        m_pending.append(Pending{m_now + ms, QPointer<QObject>(receiver), std::move(call)});
    }

    // Every wait asked so far, in the order asked.
    QList<int> askedWaits() const { return m_asked; }
    int pendingCount() const { return m_pending.size(); }
    qint64 now() const { return m_now; }

    // Moves on to the earliest call waiting and runs every call due by then; false when
    // none waits.
    bool runNext()
    {
        if (m_pending.isEmpty())
            return false;
        const auto earliest = std::min_element(m_pending.cbegin(), m_pending.cend(),
                [](const Pending &a, const Pending &b) { return a.dueAt < b.dueAt; });
        advance(earliest->dueAt - m_now);
        return true;
    }

    // Moves the clock on by ms, running the calls due in the order they come due.
    void advance(qint64 ms)
    {
        m_now += ms;
        for (;;) {
            auto due = std::min_element(m_pending.begin(), m_pending.end(),
                    [](const Pending &a, const Pending &b) { return a.dueAt < b.dueAt; });
            if (due == m_pending.end() || due->dueAt > m_now)
                return;
            const Pending taken = *due;
            m_pending.erase(due);
            if (taken.receiver)
                taken.call();
        }
    }

private:
    struct Pending {
        qint64 dueAt;
        QPointer<QObject> receiver;
        std::function<void()> call;
    };
    qint64 m_now = 0;
    QList<int> m_asked;
    QList<Pending> m_pending;
};
