// The app lock's passcode check on the salted form a passcode is stored in now: the time
// one check takes (the lock screen's unlock, the popup's current-passcode test), the median
// of a few rounds. Aim: between 50 and 250 ms on a two-core machine, so an unlock feels
// immediate while each guess stays slow; the ratio is to the middle aim of 100 ms. The
// legacy digest's check is printed beside it for scale. Processor time is printed beside the
// wall time, which a busy machine stretches.
#include "BenchSupport.h"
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

struct CheckTime {
    double wallMs = -1;
    double cpuMs = -1;
};

// The medians of kRounds checks.
CheckTime medianCheck(const QString &stored, const QString &entered)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer clock;
        const double cpuStart = processCpuSeconds();
        clock.start();
        if (!Passcode::matchesStored(stored, entered))
            return {};
        wall.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back((processCpuSeconds() - cpuStart) * 1000);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QString passcode = QStringLiteral("127");
    const CheckTime salted = medianCheck(Passcode::storedForm(passcode), passcode);
    const CheckTime legacy = medianCheck(Passcode::digestText(passcode), passcode);
    if (salted.wallMs < 0 || legacy.wallMs < 0) {
        std::printf("the passcode did not match its own stored form\n");
        return 1;
    }
    std::printf("passcode check, salted form (%d rounds): %.1f ms per check, %.1f ms of processor time (aim %.0f to "
                "%.0f ms, ratio to %.0f ms: %.2f wall, %.2f processor) %s\n",
                Passcode::kRounds, salted.wallMs, salted.cpuMs, kLowestMs, kHighestMs, kAimMs, salted.wallMs / kAimMs,
                salted.cpuMs / kAimMs,
                salted.wallMs >= kLowestMs && salted.wallMs <= kHighestMs ? "within the aim" : "OUTSIDE the aim");
    std::printf("passcode check, legacy digest: %.4f ms per check\n", legacy.wallMs);
    return 0;
}
