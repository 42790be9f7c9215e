/*
 * Holds one process-wide atomic offset and adds it to local milliseconds; the other readings are
 * built on that one addition.
 */
#include "runtime/ServerTime.h"

#include <atomic>

namespace {

std::atomic<qint64> g_offset{0};

} // namespace

namespace ServerTime {

qint64 offset()
{
    // Relaxed order is enough: no other data is published through this value.
    return g_offset.load(std::memory_order_relaxed);
}

void setOffset(qint64 milliseconds)
{
    g_offset.store(milliseconds, std::memory_order_relaxed);
}

qint64 correctedMSecs(qint64 localMSecsSinceEpoch)
{
    return localMSecsSinceEpoch + offset();
}

qint64 correctedSecs(qint64 localMSecsSinceEpoch)
{
    // Adding comes before dividing: 1900 ms with an offset of 200 gives 2 seconds, not 1.
    return correctedMSecs(localMSecsSinceEpoch) / 1000;
}

qint64 currentMSecsSinceEpoch()
{
    return correctedMSecs(QDateTime::currentMSecsSinceEpoch());
}

qint64 currentSecsSinceEpoch()
{
    return correctedSecs(QDateTime::currentMSecsSinceEpoch());
}

QDateTime currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::LocalTime);
}

} // namespace ServerTime
