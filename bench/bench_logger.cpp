// What a log line costs in a normal run, where the log is silent: a debug line with a
// formatted text (a number put into it), as the managers' hot paths write them, through
// `KLOG`, beside the same text built and handed to the logger, which is what every silent
// line cost while the level was checked under the logger's lock after the text was made.
// Aim: a silent line costs at most 2 ns (one load and one branch, about nothing beside
// the work around it); the ratio is to that aim. The median of a few rounds.
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 10000000;
constexpr int kBuiltLines = 200000;
constexpr int kRounds = 5;
constexpr double kAimNs = 2.0;

template <typename Body>
double medianNsPerLine(int lines, Body body)
{
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < lines; ++i)
            body(i);
        rounds.push_back(double(clock.nsecsElapsed()) / lines);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Logger::instance().configureSilent(QString());

    const double silent = medianNsPerLine(kLines, [](int i) {
        KLOG(Logger::Debug, QStringLiteral("Manager::respondSendMessage | parts: %1").arg(i));
    });
    const double built = medianNsPerLine(kBuiltLines, [](int i) {
        Logger::instance().log(Logger::Debug, QStringLiteral("Manager::respondSendMessage | parts: %1").arg(i),
                               Q_FUNC_INFO, __FILE__, __LINE__);
    });

    std::printf("silent KLOG, a debug line with a formatted text: %.2f ns per line (aim at most %.1f ns, "
                "ratio %.2f) %s\n",
                silent, kAimNs, silent / kAimNs, silent <= kAimNs ? "within the aim" : "OUTSIDE the aim");
    std::printf("the same text built and handed to the silent logger: %.1f ns per line (%.0f times the "
                "silent KLOG)\n",
                built, built / std::max(silent, 0.01));
    return 0;
}
