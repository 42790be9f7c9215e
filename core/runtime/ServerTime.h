#pragma once

#include <QDateTime>

// The server-corrected clock: the local clock plus an offset (server minus local, in
// milliseconds) that the messaging layer's calibration sets. Safe on any thread; the
// local clock is read afresh on every call.
namespace ServerTime {

qint64 offset();
void setOffset(qint64 milliseconds);

qint64 currentMSecsSinceEpoch();
// Whole seconds, truncated toward zero; 64-bit so it never wraps.
qint64 currentSecsSinceEpoch();
QDateTime currentDateTime();

// The same arithmetic over a given local time, for callers (and tests) that hold one.
qint64 correctedMSecs(qint64 localMSecsSinceEpoch);
qint64 correctedSecs(qint64 localMSecsSinceEpoch);

} // namespace ServerTime
