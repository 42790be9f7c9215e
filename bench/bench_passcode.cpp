// The app lock's passcode check on the salted form a passcode is stored in now: the time
// one check takes (the lock screen's unlock, the popup's current-passcode test), the median
// of a few rounds. Aim: between 50 and 250 ms on a two-core machine, so an unlock feels
// immediate while each guess stays slow; the ratio is to the middle aim of 100 ms. The
// legacy digest's check is printed beside it for scale.
#include "runtime/Passcode.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kRounds = 7;
const double kAimMs = 100.0;
const double kLowestMs = 50.0;
const double kHighestMs = 250.0;

double medianCheckMs(const QString &stored, const QString &entered)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!Passcode::matchesStored(stored, entered))
            return -1;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString passcode = QStringLiteral("127");
    const double salted = medianCheckMs(Passcode::storedForm(passcode), passcode);
    const double legacy = medianCheckMs(Passcode::digestText(passcode), passcode);
    if (salted < 0 || legacy < 0) {
        std::printf("the passcode did not match its own stored form\n");
        return 1;
    }
    std::printf("passcode check, salted form (%d rounds): %.1f ms per check (aim %.0f to %.0f ms, ratio to %.0f ms: "
                "%.2f) %s\n",
                Passcode::kRounds, salted, kLowestMs, kHighestMs, kAimMs, salted / kAimMs,
                salted >= kLowestMs && salted <= kHighestMs ? "within the aim" : "OUTSIDE the aim");
    std::printf("passcode check, legacy digest: %.4f ms per check\n", legacy);
    return 0;
}
