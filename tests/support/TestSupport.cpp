/*
 * Gives tests control over state outside their own objects: files and their modes, the umask, the
 * single-instance lock, download timing and the process's memory figures. The memory part relies
 * on Linux's /proc and glibc's allocator. For a peak measurement, resetPeakResident comes before
 * the work and peakResidentBytes after it.
 */
#include "support/TestSupport.h"

#include "files/DownloadManager.h"
#include "platform/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>

#include <malloc.h>
#include <sys/stat.h>

namespace TestSupport {

void useQuickAvatarDownloads()
{
    DownloadTiming timing;
    timing.inactivityMs = 2000;
    timing.retryMs = 10;
    timing.maxRetries = 0;
    timing.networkRetryMs = 200;
    // Set on the shared instance, so the short times stay in force for later tests in the same
    // process.
    DownloadManager::avatarThumbnailInstance()->setTiming(timing);
}

QStringList openToOthers(const QString &root)
{
    QStringList open;
    const auto check = [&open](const QString &path) {
        // lstat looks at a link itself, not at its target, and Linux gives links mode 0777, so a
        // symbolic link is listed too. A file of mode 0640 leaves 040 under the mask and is listed
        // as "<path> 640"; 0600 leaves 0. A path that cannot be examined is passed over.
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 077) != 0)
            open << path + QLatin1Char(' ') + QString::number(info.st_mode & 0777, 8);
    };
    check(root);
    // Hidden adds dot files, and System adds sockets, pipes and broken links, which the walk would
    // otherwise miss.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    return open;
}

void useUsualUmask()
{
    ::umask(022);
}

QString sandboxHome()
{
    return QDir::homePath();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool leaveAbandonedInstanceLock(bool holderRuns)
{
    const QString lockPath = SingleInstanceGuard::socketPath() + QStringLiteral(".lock");
    // The lock as an instance writes it, with the process id replaced.
    QByteArray lock;
    {
        // The text is read while the lock is held, since QLockFile removes its file when it goes
        // out of scope; the altered copy is written only after that.
        QLockFile real(lockPath);
        if (!real.tryLock(0))
            return false;
        lock = readFile(lockPath);
    }
    qint64 pid = QCoreApplication::applicationPid();
    if (!holderRuns) {
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        if (!ended.waitForStarted())
            return false;
        // Read before waiting for the end, because QProcess reports 0 once the process has
        // finished.
        pid = ended.processId();
        ended.waitForFinished();
    }
    // The process id is the lock's first line, so everything from the first line break on is kept:
    // "123\napp\n" with id 456 becomes "456\napp\n".
    return lock.contains('\n') && writeFile(lockPath, QByteArray::number(pid) + lock.mid(lock.indexOf('\n')))
           && writeFile(SingleInstanceGuard::socketPath(), QByteArray());
}

bool resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 asks the kernel to set the peak back to the current resident size.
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
        // The colon keeps a field from matching a longer name. The kernel's kB are 1024 bytes, so
        // 123456 kB gives 126418944.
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

qint64 liveHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // mallinfo2 has size_t fields; the int fields of the older mallinfo wrap on large heaps.
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace TestSupport
