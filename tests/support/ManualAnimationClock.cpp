/*
 * Installs itself as Qt's animation driver and moves its time in small frames: `advanceBy(40)`
 * steps 16, 16 and 8 ms.
 */
#include "ManualAnimationClock.h"

#include <QCoreApplication>

namespace {

const int kFrame = 16;

} // namespace

ManualAnimationClock::ManualAnimationClock()
{
    install();
}

ManualAnimationClock::~ManualAnimationClock()
{
    uninstall();
}

void ManualAnimationClock::advanceBy(int milliseconds)
{
    QCoreApplication::processEvents();
    while (milliseconds > 0) {
        const int step = qMin(milliseconds, kFrame);
        // The time must move first, since `advanceAnimation` reads it through `elapsed()`.
        m_elapsed += step;
        milliseconds -= step;
        advanceAnimation();
        QCoreApplication::processEvents();
    }
}
