#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Notices jumps of the local wall clock: every second it compares the wall time passed
// since a reference with the monotonic time passed, and reports a difference beyond
// 10 ms. Idle until first started. Member of the time calibrator; core thread.
class DateTimeChangeDetector : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    explicit DateTimeChangeDetector(QObject *parent = nullptr);

    // Takes a new reference and (re)starts the checks every second.
    void start();
    bool isActive() const { return m_timer.isActive(); }

    // Test hook: the wall clock and the monotonic clock in milliseconds; empty functions
    // return to the real ones. Takes effect at the next `start`.
    void setClocksForTests(Clock wall, Clock monotonic);

signals:
    // The wall clock moved by -change ms against the monotonic one (forward gives a
    // negative change).
    void timeChanged(qlonglong change);

public slots:
    void check();

private:
    void takeReference();
    qint64 wallNow() const;
    qint64 monotonicNow() const;

    qint64 m_referenceWallTime = 0;
    qint64 m_referenceMonotonic = 0;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    Clock m_wallClock;
    Clock m_monotonicClock;
};
