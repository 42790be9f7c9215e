#pragma once

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// What the soaks share: their environment (KELVANI_SOAK_SEED, KELVANI_SOAK_SECONDS,
// KELVANI_SOAK_VERBOSE, KELVANI_SOAK_REPORT) and their random moments.
namespace SoakSupport {

// The faults' seed: the environment's, or one from the clock (printed by the soak either way).
inline quint32 chosenSeed()
{
    return qEnvironmentVariableIsSet("KELVANI_SOAK_SEED") ? quint32(qEnvironmentVariable("KELVANI_SOAK_SEED").toUInt())
                                                          : quint32(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff);
}

// The faults' duration: the environment's when set, else `seconds`.
inline int chosenSeconds(int seconds)
{
    const int set = qEnvironmentVariableIntValue("KELVANI_SOAK_SECONDS");
    return set > 0 ? set : seconds;
}

// A whole number from low to high, both included.
inline int between(QRandomGenerator &random, int low, int high)
{
    return low >= high ? low : int(random.bounded(low, high + 1));
}

// KELVANI_SOAK_VERBOSE=1 prints each step.
inline bool verbose()
{
    static const bool on = qEnvironmentVariableIntValue("KELVANI_SOAK_VERBOSE") == 1;
    return on;
}

// The figures, one a line, into the file KELVANI_SOAK_REPORT names, when it names one.
inline void writeReport(const QStringList &figures)
{
    const QString path = qEnvironmentVariable("KELVANI_SOAK_REPORT");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((figures.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace SoakSupport
