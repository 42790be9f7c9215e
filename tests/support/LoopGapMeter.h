#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how freely the thread it is made on turns its event loop: a tick every 10 ms,
// and the longest time between two. A thread blocked on a reader shows as one long gap.
class LoopGapMeter
{
public:
    LoopGapMeter()
    {
        m_clock.start();
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longestGapMs = qMax(m_longestGapMs, now - m_lastTickMs);
            m_lastTickMs = now;
        });
        m_ticker.start(kTickMs);
    }

    // Counts the time since the last tick too, so a gap still running is not missed.
    qint64 longestGapMs() const { return qMax(m_longestGapMs, m_clock.elapsed() - m_lastTickMs); }

private:
    static constexpr int kTickMs = 10;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTickMs = 0;
    qint64 m_longestGapMs = 0;
};
