#pragma once

#include <QtGlobal>

#include <functional>

// A server-corrected clock that moves only when a test says, for the interface's time rules
// (paging guards, delays measured from a stamp). Header only.
class ManualServerClock
{
public:
    explicit ManualServerClock(qint64 start = 1700000000000) : m_now(start) {}

    qint64 now() const { return m_now; }
    void set(qint64 msecs) { m_now = msecs; }
    void advance(qint64 msecs) { m_now += msecs; }

    // The clock as the widgets take it; the function reads this object, which must outlive it.
    std::function<qint64()> function() const
    {
        return [this] { return m_now; };
    }

private:
    qint64 m_now;
};
