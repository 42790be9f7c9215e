#include "managers/messaging/DateTimeChangeDetector.h"

#include "platform/Logger.h"

#include <QDateTime>

namespace {

constexpr int kCheckIntervalMs = 1000;
// Differences up to this size are the timers' own jitter, not a jump.
constexpr qint64 kToleranceMs = 10;

} // namespace

DateTimeChangeDetector::DateTimeChangeDetector(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &DateTimeChangeDetector::check);
}

void DateTimeChangeDetector::setClocksForTests(Clock wall, Clock monotonic)
{
    m_wallClock = std::move(wall);
    m_monotonicClock = std::move(monotonic);
}

void DateTimeChangeDetector::start()
{
    takeReference();
    m_timer.start(kCheckIntervalMs);
}

void DateTimeChangeDetector::takeReference()
{
    m_referenceWallTime = wallNow();
    m_elapsed.start();
    m_referenceMonotonic = monotonicNow();
}

qint64 DateTimeChangeDetector::wallNow() const
{
    return m_wallClock ? m_wallClock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 DateTimeChangeDetector::monotonicNow() const
{
    if (m_monotonicClock)
        return m_monotonicClock();
    return m_elapsed.isValid() ? m_elapsed.elapsed() : 0;
}

void DateTimeChangeDetector::check()
{
    const qint64 change = (monotonicNow() - m_referenceMonotonic) - (wallNow() - m_referenceWallTime);
    if (change >= -kToleranceMs && change <= kToleranceMs)
        return;
    KLOG(Logger::Debug, QStringLiteral("change: %1").arg(change));
    // The new reference first: a listener that looks at the clock again (to stamp the next
    // measurement) must not find the same jump a second time.
    takeReference();
    emit timeChanged(change);
}
