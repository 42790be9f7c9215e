#pragma once

#include <QByteArray>
#include <QString>

// The machine GUID: the SHA-1 (lower-case hex) of the operating system's machine
// identifier. It binds the encrypted databases and the sign-in to this machine. Computed
// once per process under a lock and cached.
class MachineGuidProvider
{
public:
    static QString getMachineGuid();
    // The whole file, trailing line break included; "OS_LINUX_GUID" when the file is
    // missing, unreadable or empty.
    static QByteArray readMachineId();
    static QString hashMachineId(const QByteArray &machineId);

    // Where the identifier is read from ("/etc/machine-id" unless changed). Changing it
    // forgets the cached GUID, so the next call reads the new file.
    static QString machineIdPath();
    static void setMachineIdPath(const QString &path);
};
