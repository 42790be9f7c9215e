/*
 * Mounts a size-limited tmpfs over a folder and uses up its room with one filler file, so that
 * other writers in the folder run out of space. The constructor's mount decides what follows:
 * without it `fill` refuses to write, which keeps the real disk under the folder from being
 * filled, and the destructor unmounts nothing. `free` deletes the filler, after which `fill` can
 * run again.
 */
#include "support/FullDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString kFillerName = QStringLiteral(".filler");

// Writes `chunk` until the file system takes no more of it; false on an error other than a
// lack of space.
bool writeUntilFull(int fd, const QByteArray &chunk)
{
    for (;;) {
        const ssize_t wrote = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno == ENOSPC;
        // A short count means the room ran out partway through the chunk. A single byte cannot be
        // split, so the one-byte round ends on ENOSPC instead.
        if (wrote < chunk.size())
            return true;
    }
}

} // namespace

FullDisk::FullDisk(const QString &folder, qint64 bytes)
    : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot make ") + folder;
        return;
    }
    const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(bytes) + QByteArrayLiteral(",mode=0700");
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_error = QStringLiteral("cannot mount a file system over %1: %2 (the test needs root)")
                          .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    // MNT_DETACH takes the mount away even while files in it are still open, where a plain unmount
    // would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

QString FullDisk::fillerPath() const
{
    return m_folder + QLatin1Char('/') + kFillerName;
}

bool FullDisk::fill()
{
    if (!m_mounted)
        return false;
    // O_APPEND makes a repeated fill go on at the filler's end; writing from its start would only
    // overwrite pages it already holds.
    const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large pieces first, then ever smaller ones: the last page is taken too.
    bool full = true;
    for (const int size : {1 << 20, 1 << 16, 4096, 512, 1}) {
        if (!writeUntilFull(fd, QByteArray(size, 'x'))) {
            full = false;
            break;
        }
    }
    ::close(fd);
    m_filled = full;
    return full;
}

void FullDisk::free()
{
    QFile::remove(fillerPath());
    m_filled = false;
}
