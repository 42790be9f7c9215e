/*
 * Asks the Linux kernel anew at each call and keeps nothing in between.
 */
#include "platform/BootClock.h"

#include <QFile>

#include <time.h>

namespace BootClock {

qint64 msecsSinceBoot()
{
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QString bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The kernel ends the id with a newline, which would upset a comparison with a stored id.
    return QString::fromLatin1(file.readAll()).trimmed();
}

} // namespace BootClock
