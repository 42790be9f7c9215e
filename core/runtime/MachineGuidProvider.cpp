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

} // namespace

QString MachineGuidProvider::getMachineGuid()
{
    MachineGuidCache &state = cache();
    QMutexLocker locker(&state.lock);
    if (state.guid.isEmpty()) {
        locker.unlock();
        const QString guid = hashMachineId(readMachineId());
        locker.relock();
        if (state.guid.isEmpty())
            state.guid = guid;
    }
    return state.guid;
}

QByteArray MachineGuidProvider::readMachineId()
{
    QFile file(machineIdPath());
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    return content.isEmpty() ? QByteArray(kFallbackMachineId) : content;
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
