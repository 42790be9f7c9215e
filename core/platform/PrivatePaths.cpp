#include "platform/PrivatePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QFileDevice::Permissions kOwnerOnlyFolder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOwnerOnlyPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr mode_t kOwnerOnlyFile = 0600;
constexpr mode_t kUsualUmask = 022;
// What a new file is made with before the umask takes its part.
constexpr mode_t kNewFileMode = 0666;

// The process's umask as the kernel reports it ("Umask:\t0022"); reading it never changes it,
// as umask(2) would for every thread at once.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return kUsualUmask;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("Umask:"))
            continue;
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        return ok ? mode_t(mask & 0777) : kUsualUmask;
    }
    return kUsualUmask;
}

// The Unix mode bits as Qt's permissions (owner bits counted for the user too).
QFileDevice::Permissions fromMode(mode_t mode)
{
    QFileDevice::Permissions permissions;
    const struct {
        mode_t bit;
        QFileDevice::Permissions permission;
    } bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser}, {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther},
    };
    for (const auto &entry : bits) {
        if (mode & entry.bit)
            permissions |= entry.permission;
    }
    return permissions;
}

} // namespace

bool PrivatePaths::makeFolder(const QString &path)
{
    QStringList missing;
    QFileInfo info(path);
    while (!info.exists()) {
        missing.prepend(info.absoluteFilePath());
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    // Each folder is made and narrowed before the next goes in it: nothing is ever created
    // inside a folder others can read.
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder) || !QFile::setPermissions(folder, kOwnerOnlyFolder))
            return false;
    }
    return QFileInfo(path).isDir();
}

bool PrivatePaths::makeFile(const QString &path)
{
    if (!makeFolder(QFileInfo(path).absolutePath()))
        return false;
    // The mode is given at creation, so the file is never open to others, not even briefly.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerOnlyFile);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

bool PrivatePaths::narrowToOwner(QFileDevice &file)
{
    // On an open file Qt changes the mode through its descriptor, not its name.
    return file.setPermissions(kOwnerOnlyPermissions);
}

QFileDevice::Permissions PrivatePaths::usualFilePermissions()
{
    return fromMode(kNewFileMode & ~currentUmask());
}
