#include "support/TestSupport.h"

#include "files/DownloadManager.h"

#include <QDir>
#include <QFile>

namespace TestSupport {

void useQuickAvatarDownloads()
{
    DownloadTiming timing;
    timing.inactivityMs = 2000;
    timing.retryMs = 10;
    timing.maxRetries = 0;
    timing.networkRetryMs = 200;
    DownloadManager::avatarThumbnailInstance()->setTiming(timing);
}

QString sandboxHome()
{
    return QDir::homePath();
}

bool resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

namespace {

// A size line of /proc/self/status ("VmHWM:    123456 kB") in bytes; -1 when unreadable.
qint64 statusBytes(const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 peakResidentBytes()
{
    return statusBytes("VmHWM");
}

qint64 residentBytes()
{
    return statusBytes("VmRSS");
}

} // namespace TestSupport
