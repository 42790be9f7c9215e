/*
 * Turns seconds into the bars' clock text and converts between seconds and slider steps, reading a
 * missing duration or an empty slider as 0.
 */
#include "media/PlayerTime.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole seconds, kept within what the text and a slider can hold.
qint64 wholeSeconds(double seconds)
{
    // The negated test also catches NaN, which would pass a plain check for seconds <= 0.
    if (!(seconds > 0))
        return 0;
    return qint64(std::min(seconds, 1e12));
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace PlayerTime {

QString text(double duration, double position)
{
    const qint64 at = wholeSeconds(position);
    const qint64 of = wholeSeconds(duration);
    return QStringLiteral("%1:%2 / %3:%4")
        .arg(twoDigits(at / 60), twoDigits(at % 60), twoDigits(of / 60), twoDigits(of % 60));
}

int sliderValue(int maximum, double position, double duration)
{
    if (!(duration > 0) || !(position > 0))
        return 0;
    // With 600 steps, 30 s of 120 s gives 150; a position past the end stays at the maximum.
    return int(std::min(double(maximum), maximum * position / duration));
}

double sliderPosition(int value, int maximum, double duration)
{
    if (maximum <= 0)
        return 0;
    return double(value) * duration / double(maximum);
}

} // namespace PlayerTime
