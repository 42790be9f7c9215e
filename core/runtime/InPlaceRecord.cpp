#include "runtime/InPlaceRecord.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes all of `bytes` at the file's start; false on any failure.
bool writeAt(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

InPlaceRecord::InPlaceRecord(const QString &path, int capacity)
    : m_path(path)
    , m_capacity(capacity)
{
}

bool InPlaceRecord::reserve()
{
    if (QFileInfo(m_path).size() == m_capacity)
        return true;
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Written out, not merely promised: the blocks are the file's from now on.
    const bool made = writeAt(fd, QByteArray(m_capacity, '\0')) && ::fsync(fd) == 0;
    ::close(fd);
    if (!made)
        ::unlink(name.constData());
    return made;
}

bool InPlaceRecord::write(const QByteArray &bytes)
{
    if (bytes.size() > m_capacity || QFileInfo(m_path).size() != m_capacity)
        return false;
    // Never truncated: the file keeps the blocks it was given.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAt(fd, bytes + QByteArray(m_capacity - bytes.size(), '\0'));
    ::close(fd);
    return written;
}

QByteArray InPlaceRecord::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != m_capacity)
        return QByteArray();
    return file.readAll();
}

void InPlaceRecord::remove()
{
    QFile::remove(m_path);
}
