/*
 * Gives this device a lasting id and the user agent text that carries it. The id is the SHA-1 of a
 * hardware address, or of a random seed when no network interface qualifies; once stored in the
 * settings it is returned as it is, so later changes of network hardware don't alter it. The seed
 * is kept encrypted in a QSettings store, under a key and IV that the settings may override.
 */
#include "runtime/DeviceInfoProvider.h"

#include "runtime/CryptoHelper.h"
#include "runtime/Globals.h"
#include "runtime/MachineGuidProvider.h"
#include "runtime/SettingsStore.h"

#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {

const char kClientTag[] = "dp";
const char kDeviceIdKey[] = "DeviceId";
const char kMachineGuidKey[] = "MachineGuid";
const char kSeedKey[] = "seed";
const char kSeedOrganisation[] = "Kelvani+";
const char kSeedApplication[] = "Kelvani+ Desktop";
const char *const kObsoleteSeedKeys[] = {"MAC_ADDRESS", "DEVICE_ID"};
const char kZeroAddress[] = "00:00:00:00:00:00";
const char *const kRejectedNameParts[] = {"vmware", "virtual"};
const char kSeedCipherKeySetting[] = "SeedCipherKey";
const char kSeedCipherIvSetting[] = "SeedCipherIv";
const char kDefaultSeedCipherKey[] = "31F7C9A0E5D24B86F03A7E1C95D8B642";
const char kDefaultSeedCipherIv[] = "A46E0D93B7F12C58E9A04D6B3F71C8E5";
const int kSeedCipherBytes = 16;

QMutex g_sourceLock;
std::function<QList<NetworkInterfaceInfo>()> g_interfaceSource;

QList<NetworkInterfaceInfo> systemInterfaces()
{
    QList<NetworkInterfaceInfo> interfaces;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        interfaces << NetworkInterfaceInfo::from(interface);
    return interfaces;
}

// The source is copied under the lock and called after it is released: a source that itself calls
// setInterfaceSource would otherwise deadlock on this non-recursive mutex.
QList<NetworkInterfaceInfo> machineInterfaces()
{
    QMutexLocker locker(&g_sourceLock);
    const auto source = g_interfaceSource;
    locker.unlock();
    return source ? source() : systemInterfaces();
}

QString setting(const char *key)
{
    QString value;
    SettingsStore::instance()->getSetting(QLatin1String(key), value);
    return value;
}

// A configured 16-byte value, or the built-in one when it is absent or malformed.
QByteArray cipherSetting(const char *key, const char *builtIn)
{
    const QByteArray configured = setting(key).toLatin1();
    // fromHex skips characters that are no hex digits, so a size check alone is not enough: 31
    // digits and one "g" still decode to 16 bytes, but encode back to a different text. Case is
    // ignored because toHex writes lower case.
    const bool wellFormed = configured.size() == 2 * kSeedCipherBytes
                            && QByteArray::fromHex(configured).toHex().compare(configured, Qt::CaseInsensitive) == 0;
    return QByteArray::fromHex(wellFormed ? configured : QByteArray(builtIn));
}

QSettings seedStore()
{
    // QSettings can't be copied; returning it by value relies on the object being built directly
    // in the caller's variable, so keep this a plain temporary.
    return QSettings(QLatin1String(kSeedOrganisation), QLatin1String(kSeedApplication));
}

} // namespace

bool DeviceInfoProvider::isNetworkConfigAccepted(const QNetworkInterface &interface)
{
    return isNetworkConfigAccepted(NetworkInterfaceInfo::from(interface));
}

bool DeviceInfoProvider::isNetworkConfigAccepted(const NetworkInterfaceInfo &interface)
{
    // Qt reports index 0 when an interface's index is unknown; such an interface could not be
    // ranked by filterMAC.
    if (!interface.valid || interface.loopBack || interface.hardwareAddress.isEmpty()
        || interface.name.isEmpty() || interface.index == 0
        || interface.hardwareAddress.contains(QLatin1String(kZeroAddress)))
        return false;
    const QString readable =
        (interface.humanReadableName.isEmpty() ? interface.name : interface.humanReadableName).toLower();
    for (const char *part : kRejectedNameParts) {
        if (readable.contains(QLatin1String(part)))
            return false;
    }
    return true;
}

QString DeviceInfoProvider::filterMAC(const QList<QNetworkInterface> &interfaces)
{
    QList<NetworkInterfaceInfo> infos;
    for (const QNetworkInterface &interface : interfaces)
        infos << NetworkInterfaceInfo::from(interface);
    return filterMAC(infos);
}

// The lowest index wins, so the order of the list doesn't matter: of accepted indexes 7, 3 and 12
// the one with 3 is taken. On equal indexes the earlier entry stays. Empty when none is accepted.
QString DeviceInfoProvider::filterMAC(const QList<NetworkInterfaceInfo> &interfaces)
{
    const NetworkInterfaceInfo *chosen = nullptr;
    // Must iterate by reference: chosen keeps the element's address beyond the loop step.
    for (const NetworkInterfaceInfo &interface : interfaces) {
        if (isNetworkConfigAccepted(interface) && (!chosen || interface.index < chosen->index))
            chosen = &interface;
    }
    return chosen ? chosen->hardwareAddress : QString();
}

// The result is a seed, not an address, when no interface is accepted; the first such call also
// writes that seed to the store.
QString DeviceInfoProvider::findMAC()
{
    const QString mac = filterMAC(machineInterfaces());
    return mac.isEmpty() ? seedOrNew() : mac;
}

QString DeviceInfoProvider::generateDeviceIdFromFoundMAC()
{
    const QString mac = findMAC();
    if (mac.isEmpty())
        return QString();
    // The tag is part of the hashed text, so changing it changes each newly generated id, while
    // stored ones stay. The result has 40 hex digits.
    const QByteArray digest = CryptoHelper::hash((mac + QLatin1String(kClientTag)).toUtf8(), CryptoHelper::SHA1);
    return QString::fromLatin1(digest.toHex());
}

QString DeviceInfoProvider::getDeviceId()
{
    const QString stored = storedDeviceId();
    if (!stored.isEmpty())
        return stored;
    const QString generated = generateDeviceIdFromFoundMAC();
    setStoredDeviceId(generated);
    return generated;
}

QString DeviceInfoProvider::userAgent()
{
    // Qt reads the system's name and version from files on every ask, and every request
    // carries this text; they cannot change while the program runs.
    static const QString system = QSysInfo::productType();
    static const QString systemVersion = QSysInfo::productVersion();
    // The device id is asked for each time, unlike the two cached values; the first call may
    // therefore generate and save it.
    const QStringList parts{QLatin1String(kClientTag), Globals::appVersion(), system, systemVersion,
                            getDeviceId()};
    return parts.join(QLatin1Char('_'));
}

QString DeviceInfoProvider::storedDeviceId()
{
    return setting(kDeviceIdKey);
}

void DeviceInfoProvider::setStoredDeviceId(const QString &deviceId)
{
    SettingsStore *store = SettingsStore::instance();
    store->setSetting(QLatin1String(kDeviceIdKey), deviceId);
    store->saveSettings();
}

QString DeviceInfoProvider::storedMachineGuid()
{
    return setting(kMachineGuidKey);
}

// Calls no saveSettings, unlike setStoredDeviceId.
void DeviceInfoProvider::setStoredMachineGuid(const QString &machineGuid)
{
    SettingsStore::instance()->setSetting(QLatin1String(kMachineGuidKey), machineGuid);
}

QString DeviceInfoProvider::legacyMachineGuid()
{
    QString value;
    SettingsStore::instance()->transferLegacySetting(QLatin1String(kMachineGuidKey), value);
    return value;
}

void DeviceInfoProvider::storeCurrentMachineGuid()
{
    setStoredMachineGuid(MachineGuidProvider::getMachineGuid());
}

QByteArray DeviceInfoProvider::seedKey()
{
    return cipherSetting(kSeedCipherKeySetting, kDefaultSeedCipherKey);
}

QByteArray DeviceInfoProvider::seedIv()
{
    return cipherSetting(kSeedCipherIvSetting, kDefaultSeedCipherIv);
}

// The stored value is the hex text of an encrypted JSON object, which holds the seed under the
// same key name again. A missing value, or one that doesn't decrypt to a JSON object, gives an
// empty object, so seedOrNew then makes a new seed.
QJsonObject DeviceInfoProvider::readSeedJson()
{
    const QSettings store = seedStore();
    if (!store.contains(QLatin1String(kSeedKey)))
        return QJsonObject();
    const QByteArray cipher = QByteArray::fromHex(store.value(QLatin1String(kSeedKey)).toString().toLatin1());
    const QByteArray plain = CryptoHelper::decrypt(cipher, seedKey(), seedIv(), CryptoHelper::AES128CBC);
    return QJsonDocument::fromJson(plain).object();
}

void DeviceInfoProvider::writeSeed(const QString &seed)
{
    // Read first, so that other members of the object survive the rewrite.
    QJsonObject object = readSeedJson();
    object.insert(QLatin1String(kSeedKey), seed);
    const QByteArray cipher = CryptoHelper::encrypt(QJsonDocument(object).toJson(QJsonDocument::Indented),
                                                    seedKey(), seedIv(), CryptoHelper::AES128CBC);
    QSettings store = seedStore();
    store.setValue(QLatin1String(kSeedKey), QString::fromLatin1(cipher.toHex()));
    store.sync();
}

QString DeviceInfoProvider::storedSeed()
{
    return readSeedJson().value(QLatin1String(kSeedKey)).toString();
}

QString DeviceInfoProvider::setAndGenerateSeed()
{
    // toString keeps the braces around the UUID; they are hashed into the device id too, so
    // dropping them would give another id.
    const QString seed = QUuid::createUuid().toString();
    writeSeed(seed);
    return seed;
}

QString DeviceInfoProvider::seedOrNew()
{
    const QString seed = storedSeed();
    return seed.isEmpty() ? setAndGenerateSeed() : seed;
}

void DeviceInfoProvider::removeObsoleteKeys()
{
    // No sync is needed: the QSettings destructor writes pending changes.
    QSettings store = seedStore();
    for (const char *key : kObsoleteSeedKeys) {
        if (store.contains(QLatin1String(key)))
            store.remove(QLatin1String(key));
    }
}

// An empty function brings back the system's own interfaces. A lookup that has already copied the
// former source still finishes with it.
void DeviceInfoProvider::setInterfaceSource(const std::function<QList<NetworkInterfaceInfo>()> &source)
{
    QMutexLocker locker(&g_sourceLock);
    g_interfaceSource = source;
}
