/*
 * Keeps the settings object in memory with an encrypted database behind it. Getters and setters
 * touch only the copy in memory, which is written by a save, a removeAll, a successful migration
 * or the destructor. The preferences record has no such copy and goes straight to and from the
 * database. A database that is closed, by removeAll or because it would not open, is opened again
 * when an operation next needs it. Legacy values are loaded into a second object and copied across
 * key by key.
 */
#include "runtime/SettingsStore.h"

#include "platform/Logger.h"
#include "runtime/MachineGuidProvider.h"

#include <QDir>
#include <QMutexLocker>

namespace {

// Shared by the current and the legacy database; the flag passed with it tells the two folders
// apart.
const char kDatabaseName[] = "settingsDataBase";
const char kSettingsObjectKey[] = "settingsObject";
const char kMainSettingsKey[] = "_mainSettings";
const char kHashMethodKey[] = "HashMethod";
const char kEncryptionMethodKey[] = "EncryptionMethod";
const char kMachineGuidKey[] = "MachineGuid";
// The name a damaged store's folder is kept under.
const char kDamagedSuffix[] = ".damaged";
// What a signed-in legacy installation must hold to be migrated.
const char *const kLegacySignInKeys[] = {"Username", "Token", "HashMethod", "PhoneNo", "EncryptionMethod"};

// Guards only the making and deleting of the singleton; its contents are under m_lock.
QMutex g_instanceLock;
SettingsStore *g_instance = nullptr;

} // namespace

SettingsStore *SettingsStore::instance()
{
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance)
        g_instance = new SettingsStore;
    return g_instance;
}

// Pointers obtained from instance() earlier dangle after this, so no other thread may still be
// using the store.
void SettingsStore::deleteInstance()
{
    QMutexLocker locker(&g_instanceLock);
    // The destructor runs under g_instanceLock, so nothing it calls may reach instance(): that
    // would deadlock.
    delete g_instance;
    g_instance = nullptr;
}

SettingsStore::SettingsStore()
{
    QMutexLocker locker(&m_lock);
    openLocked();
}

SettingsStore::~SettingsStore()
{
    QMutexLocker locker(&m_lock);
    // Settings set after removeAll are still in memory only; the database must be open again for
    // the write below to keep them.
    openIfClosedLocked();
    writeSettingsObjectLocked();
}

void SettingsStore::openLocked()
{
    openDatabaseLocked();
    readSettingsObjectLocked();
}

void SettingsStore::openDatabaseLocked()
{
    m_database.setDBName(QLatin1String(kDatabaseName), true);
    if (!m_database.isDamaged())
        return;
    // Left closed it would take no sign-in ever again: the damaged folder is kept aside (only
    // the newest), and a new store takes its place.
    m_signInRecordDamaged = true;
    const QString path = DataBase::databasePath(QLatin1String(kDatabaseName), true);
    const QString aside = path + QLatin1String(kDamagedSuffix);
    // The target name has to be free, or the rename below would fail while an earlier damaged copy
    // exists.
    QDir(aside).removeRecursively();
    if (!QDir().rename(path, aside))
        KLOG(Logger::Warning, QStringLiteral("the damaged settings store could not be set aside"));
    KLOG(Logger::Warning, QStringLiteral("the settings store was damaged: a new one takes its place"));
    m_database.setDBName(QLatin1String(kDatabaseName), true);
}

bool SettingsStore::signInRecordDamaged() const
{
    QMutexLocker locker(&m_lock);
    return m_signInRecordDamaged;
}

void SettingsStore::openIfClosedLocked()
{
    // After removeAll the object in memory is the truth: reading the stored (emptied)
    // object back would drop what was set since.
    if (m_database.isOpened())
        return;
    openDatabaseLocked();
    if (m_database.isOpened() && !m_storedObjectRead) {
        // The database would not open at start (another process still held it): the
        // stored settings were never read, and a save must not write over them with the
        // few set since. Those few go on top of the stored ones.
        const QJsonObject setSince = m_settings;
        // Reading replaces m_settings as a whole, hence the copy taken first. With A=1, B=2 stored
        // and B=3 set since, the result is A=1, B=3.
        readSettingsObjectLocked();
        for (auto it = setSince.constBegin(); it != setSince.constEnd(); ++it)
            m_settings.insert(it.key(), it.value());
    }
}

void SettingsStore::readSettingsObjectLocked()
{
    // Returning before m_storedObjectRead is set lets openIfClosedLocked merge the stored object
    // in later.
    if (!m_database.isOpened())
        return;
    // Three outcomes: a readable object replaces the one in memory, one that is present but
    // unreadable raises the damage flag, and an absent one changes nothing. All three count as
    // read, so no later merge is tried.
    QJsonObject stored;
    if (m_database.getJsonObject(QLatin1String(kSettingsObjectKey), stored))
        m_settings = stored;
    else if (m_database.contains(QLatin1String(kSettingsObjectKey)))
        m_signInRecordDamaged = true;
    m_storedObjectRead = true;
}

void SettingsStore::writeSettingsObjectLocked()
{
    m_database.putJsonObject(QLatin1String(kSettingsObjectKey), m_settings);
}

bool SettingsStore::getSetting(const QString &key, QString &value) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_settings.constFind(key);
    // A missing key leaves `value` untouched; hashMethod and encryptionMethod rely on this to
    // return an empty text.
    if (it == m_settings.constEnd())
        return false;
    value = it->toString();
    return true;
}

bool SettingsStore::setSetting(const QString &key, const QString &value)
{
    QMutexLocker locker(&m_lock);
    m_settings.insert(key, value);
    return true;
}

bool SettingsStore::removeSetting(const QString &key)
{
    QMutexLocker locker(&m_lock);
    m_settings.remove(key);
    return true;
}

void SettingsStore::saveSettings()
{
    QMutexLocker locker(&m_lock);
    openIfClosedLocked();
    writeSettingsObjectLocked();
}

void SettingsStore::reloadSettingsLocked()
{
    // Emptied first because the read leaves m_settings alone when nothing is stored. Changes not
    // yet saved are dropped.
    m_settings = QJsonObject();
    readSettingsObjectLocked();
}

void SettingsStore::reloadSettings()
{
    QMutexLocker locker(&m_lock);
    reloadSettingsLocked();
}

bool SettingsStore::removeAll()
{
    QMutexLocker locker(&m_lock);
    m_settings = QJsonObject();
    // Must come before the close. Only the settings object is emptied; the preferences record has
    // its own key and is not touched here.
    writeSettingsObjectLocked();
    m_database.close();
    // Counts as read even if it never was, so that reopening does not merge old stored values into
    // the emptied object.
    m_storedObjectRead = true;
    return true;
}

bool SettingsStore::loadMainSettings(QJsonObject &object)
{
    QMutexLocker locker(&m_lock);
    openIfClosedLocked();
    return m_database.getJsonObject(QLatin1String(kMainSettingsKey), object);
}

void SettingsStore::saveMainSettings(const QJsonObject &object)
{
    QMutexLocker locker(&m_lock);
    openIfClosedLocked();
    m_database.putJsonObject(QLatin1String(kMainSettingsKey), object);
}

void SettingsStore::openLegacyIfClosedLocked()
{
    if (!m_legacyDatabase.isOpened())
        m_legacyDatabase.setDBName(QLatin1String(kDatabaseName), false);
}

void SettingsStore::loadLegacySettings()
{
    QMutexLocker locker(&m_lock);
    openLegacyIfClosedLocked();
    m_legacyDatabase.getJsonObject(QLatin1String(kSettingsObjectKey), m_legacySettings);
}

bool SettingsStore::transferLegacySettingLocked(const QString &key, QString &value)
{
    const auto it = m_legacySettings.constFind(key);
    if (it == m_legacySettings.constEnd())
        return false;
    value = it->toString();
    // An empty text counts as missing: it does not overwrite a current setting, and it makes a
    // migration fail.
    if (value.isEmpty())
        return false;
    m_settings.insert(key, value);
    return true;
}

bool SettingsStore::transferLegacySetting(const QString &key, QString &value)
{
    QMutexLocker locker(&m_lock);
    return transferLegacySettingLocked(key, value);
}

void SettingsStore::removeLegacyDataBase()
{
    QMutexLocker locker(&m_lock);
    openLegacyIfClosedLocked();
    m_legacyDatabase.close();
    m_legacySettings = QJsonObject();
    // The legacy object's own folder: naming the database here would address the
    // machine-bound folder, which is the current settings database.
    m_legacyDatabase.remove();
}

bool SettingsStore::migrateLegacySettings()
{
    // Takes m_lock itself, so it must run before the locker below: the mutex is not recursive.
    loadLegacySettings();
    QMutexLocker locker(&m_lock);
    QString legacyGuid;
    transferLegacySettingLocked(QLatin1String(kMachineGuidKey), legacyGuid);
    // Without a stored guid legacyGuid stays empty, which differs from any real machine guid and
    // ends the migration here.
    if (legacyGuid != MachineGuidProvider::getMachineGuid()) {
        // The guid may already have been copied into m_settings; going back to the stored object
        // takes it out again.
        reloadSettingsLocked();
        return false;
    }
    bool allMoved = true;
    for (const char *key : kLegacySignInKeys) {
        QString value;
        // The call stands left of && so that it runs for each key even after a miss. If only
        // "Token" is missing, the other four are still copied, allMoved ends false, and the reload
        // below drops them.
        allMoved = transferLegacySettingLocked(QLatin1String(key), value) && allMoved;
    }
    if (!allMoved) {
        reloadSettingsLocked();
        return false;
    }
    openIfClosedLocked();
    // Written before the legacy copy is deleted, so the sign-in values are handed to the new
    // database first.
    writeSettingsObjectLocked();
    // removeLegacyDataBase locks m_lock again and would deadlock if it were still held.
    locker.unlock();
    removeLegacyDataBase();
    return true;
}

QString SettingsStore::hashMethod() const
{
    // No lock is taken here, since getSetting takes it.
    QString value;
    getSetting(QLatin1String(kHashMethodKey), value);
    return value;
}

QString SettingsStore::encryptionMethod() const
{
    QString value;
    getSetting(QLatin1String(kEncryptionMethodKey), value);
    return value;
}
