#include "runtime/StorageHealth.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_full{false};
std::atomic<bool> g_historyDamaged{false};
thread_local quint64 t_failedWrites = 0;

const QString kProbeName = QStringLiteral(".space-probe");
// One page: a file system with less room than this cannot take a store's next record.
constexpr int kProbeBytes = 4096;

} // namespace

StorageHealth *StorageHealth::instance()
{
    static StorageHealth *health = new StorageHealth;
    return health;
}

bool StorageHealth::isNoSpaceError(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

void StorageHealth::setFull(bool full)
{
    if (g_full.exchange(full) != full)
        emit instance()->fullChanged(full);
}

void StorageHealth::noteWrite(bool written, bool noSpace)
{
    // A full disk still takes a small write into a page a file already has: only a probe
    // that finds a page of room ends the full state, so that it does not flicker.
    if (written)
        return;
    ++t_failedWrites;
    if (noSpace)
        setFull(true);
}

void StorageHealth::noteHistoryDamaged()
{
    if (!g_historyDamaged.exchange(true))
        emit instance()->historyDamaged();
}

bool StorageHealth::isHistoryDamaged()
{
    return g_historyDamaged.load();
}

bool StorageHealth::isFull()
{
    return g_full.load();
}

quint64 StorageHealth::failedWritesOnThisThread()
{
    return t_failedWrites;
}

bool StorageHealth::probe(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kProbeName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (isNoSpaceError(errno))
            setFull(true);
        return false;
    }
    const QByteArray page(kProbeBytes, '\0');
    qint64 done = 0;
    int failure = 0;
    while (done < page.size()) {
        const ssize_t wrote = ::write(fd, page.constData() + done, size_t(page.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            failure = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += wrote;
    }
    // Space the file system only promised shows as missing when the data reaches it.
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    ::close(fd);
    ::unlink(path.constData());
    if (failure != 0) {
        if (isNoSpaceError(failure))
            setFull(true);
        return false;
    }
    setFull(false);
    return true;
}
