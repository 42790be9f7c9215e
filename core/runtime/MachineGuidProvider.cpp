/*
 * Reads the machine-id file, hashes its bytes and keeps the resulting GUID text for later calls.
 * The path and the cached GUID share one mutex, so they change together. An empty GUID means "not
 * computed yet": getMachineGuid fills it and setMachineIdPath empties it.
 */
#include "runtime/MachineGuidProvider.h"

#include "runtime/CryptoHelper.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

const char kDefaultMachineIdPath[] = "/etc/machine-id";
const char kFallbackMachineId[] = "OS_LINUX_GUID";

struct MachineGuidCache {
    QMutex lock;
    QString path = QLatin1String(kDefaultMachineIdPath);
    QString guid;
};

MachineGuidCache &cache()
{
    static MachineGuidCache value;
    return value;
}

QByteArray readMachineIdFile(const QString &path)
{
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    // A failed open and an empty file both end here, and getMachineGuid hashes the fallback text
    // like a real identifier.
    return content.isEmpty() ? QByteArray(kFallbackMachineId) : content;
}

} // namespace

QString MachineGuidProvider::getMachineGuid()
{
    MachineGuidCache &state = cache();
    // The small file is read under the lock: read outside it, a path changed meanwhile
    // would leave the old file's GUID cached after the change had cleared the cache.
    QMutexLocker locker(&state.lock);
    // state.path is used directly, since machineIdPath() would lock the same non-recursive mutex
    // again and deadlock.
    if (state.guid.isEmpty())
        state.guid = hashMachineId(readMachineIdFile(state.path));
    return state.guid;
}

QByteArray MachineGuidProvider::readMachineId()
{
    return readMachineIdFile(machineIdPath());
}

QString MachineGuidProvider::hashMachineId(const QByteArray &machineId)
{
    return QString::fromLatin1(CryptoHelper::hash(machineId, CryptoHelper::SHA1).toHex());
}

QString MachineGuidProvider::machineIdPath()
{
    MachineGuidCache &state = cache();
    QMutexLocker locker(&state.lock);
    return state.path;
}

void MachineGuidProvider::setMachineIdPath(const QString &path)
{
    MachineGuidCache &state = cache();
    QMutexLocker locker(&state.lock);
    state.path = path;
    state.guid.clear();
}
