#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

// Helpers the benchmarks share.

// The processor time, user and system, this process has used so far, in seconds.
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time, user and system, the calling thread has used so far, in seconds: what
// the interface thread itself spent, however long a busy machine kept it waiting.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Before the application object: the data folder becomes `data`, and the interface draws
// offscreen unless a platform was chosen.
inline void useOwnDataFolder(const QTemporaryDir &data)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Before the application object: the home, data, settings, cache and runtime folders all
// below `home`, so the whole program run here touches nothing of the user's (nor of another
// run's), and the interface draws offscreen unless a platform was chosen.
inline void useOwnHome(const QTemporaryDir &home)
{
    const QString root = home.path();
    for (const char *folder : {"data", "config", "cache", "runtime"})
        QDir(root).mkpath(QLatin1String(folder));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                 | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the ffmpeg command with `arguments` writing `path`; whether it succeeded.
inline bool makeWithFfmpeg(const QStringList &arguments, const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"}
                                                   << arguments << path);
    return ffmpeg.waitForFinished(1200000) && ffmpeg.exitCode() == 0;
}

// The resident size of this process in kilobytes, from /proc; -1 when unreadable.
inline qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The bytes the allocator has handed out and not taken back, its own mappings included, in
// megabytes: the live heap, whatever of it the system has been given back.
inline double liveHeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Says why the bench stopped, as "name: what", and gives its exit code.
inline int benchFailed(const char *name, const QString &what)
{
    QTextStream(stdout) << name << ": " << what << "\n";
    return 1;
}

// One figure against its aim: "what: 1.234 ms (aim 16 ms, ratio 0.077)".
inline void reportAgainstAim(QTextStream &out, const QString &what, double ms, double aim)
{
    out << what << ": " << QString::number(ms, 'f', 3) << " ms (aim " << aim << " ms, ratio "
        << QString::number(ms / aim, 'f', 3) << ")\n";
}

// The value below which the given share of the times lie (0.5 the median).
inline double percentile(std::vector<double> times, double share)
{
    std::sort(times.begin(), times.end());
    return times.at(std::min(times.size() - 1, size_t(share * times.size())));
}

// Runs the event loop until `done` holds; false at the time-out. Unlike the test library's
// wait it never sleeps between events, which would stretch every round trip.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
