#pragma once

#include <QString>

// The machine's clock since its start (suspended time included), which no setting of the
// wall clock moves, and the id of the start: together they tell how far the wall clock was
// moved while the program was not running, as long as the machine was not started again.
namespace BootClock {

// Milliseconds since the machine started; 0 where the system cannot tell.
qint64 msecsSinceBoot();
// The id of this start of the machine; empty where the system cannot tell.
QString bootId();

} // namespace BootClock
