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
constexpr mode_t kOwnerOnlyFile = 0600;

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
