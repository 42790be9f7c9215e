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

qint64 peakResidentBytes()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // "VmHWM:    123456 kB"
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace TestSupport
