#pragma once

#include "runtime/NetworkInterfaceInfo.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// The installation's identity: the device id (SHA-1 of one accepted network hardware
// address, or of a random seed kept encrypted in the user's Qt settings, plus "dp"), the
// User-Agent text and the recorded machine GUID. Static and stateless; safe on any thread
// because it keeps its values in the settings store.
class DeviceInfoProvider
{
public:
    static bool isNetworkConfigAccepted(const QNetworkInterface &interface);
    static bool isNetworkConfigAccepted(const NetworkInterfaceInfo &interface);
    static QString filterMAC(const QList<QNetworkInterface> &interfaces);
    static QString filterMAC(const QList<NetworkInterfaceInfo> &interfaces);
    static QString findMAC();
    static QString generateDeviceIdFromFoundMAC();
    static QString getDeviceId();
    static QString userAgent();

    static QString storedDeviceId();
    static void setStoredDeviceId(const QString &deviceId);
    static QString storedMachineGuid();
    static void setStoredMachineGuid(const QString &machineGuid);
    static QString legacyMachineGuid();
    static void storeCurrentMachineGuid();

    static QJsonObject readSeedJson();
    static void writeSeed(const QString &seed);
    static QString storedSeed();
    static QString setAndGenerateSeed();
    static QString seedOrNew();
    static void removeObsoleteKeys();

    // The seed cipher's key and IV (16 bytes each): the settings "SeedCipherKey" and
    // "SeedCipherIv" as 32 hex digits, or the built-in values when absent or malformed.
    static QByteArray seedKey();
    static QByteArray seedIv();

    // Where findMAC gets the machine's interfaces; an empty function restores the system's.
    static void setInterfaceSource(const std::function<QList<NetworkInterfaceInfo>()> &source);
};
