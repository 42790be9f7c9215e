#pragma once

#include "runtime/DataBase.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>

// Every persistent setting: the sign-in and web-API values (one JSON object of texts, kept
// in memory and written on save) and the preferences record, in the encrypted database
// "settingsDataBase" bound to this machine; also migrates and deletes the older copy that
// was not bound to it. A process-wide singleton used from the GUI and the core thread:
// every operation runs under the store's lock.
class SettingsStore
{
public:
    static SettingsStore *instance();
    // Destroys the singleton (writing the settings object first); the next instance()
    // opens the store again as a new start would.
    static void deleteInstance();

    bool getSetting(const QString &key, QString &value) const;
    bool setSetting(const QString &key, const QString &value);
    bool removeSetting(const QString &key);
    void saveSettings();
    void reloadSettings();
    bool removeAll();

    bool loadMainSettings(QJsonObject &object);
    void saveMainSettings(const QJsonObject &object);

    void loadLegacySettings();
    bool transferLegacySetting(const QString &key, QString &value);
    void removeLegacyDataBase();
    // Moves "Username", "Token", "HashMethod", "PhoneNo" and "EncryptionMethod" from the
    // legacy database when it belongs to this machine and holds all five, saves them and
    // deletes the legacy database; otherwise the settings stay as they were. True when moved.
    bool migrateLegacySettings();

    QString hashMethod() const;
    QString encryptionMethod() const;

    // Whether the store found the sign-in record damaged when it opened (the record
    // unreadable, or the whole store): the user must sign in again, and is told so. A store
    // damaged as a whole is set aside (its folder kept, renamed "<folder>.damaged") and a new
    // one takes the next sign-in; every other store, the chats' history with them, stays.
    bool signInRecordDamaged() const;

private:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The *Locked helpers expect m_lock to be held.
    void openLocked();
    // Opens the store, setting a damaged one aside first.
    void openDatabaseLocked();
    void openIfClosedLocked();
    void readSettingsObjectLocked();
    void writeSettingsObjectLocked();
    void openLegacyIfClosedLocked();
    bool transferLegacySettingLocked(const QString &key, QString &value);
    void reloadSettingsLocked();

    mutable QMutex m_lock;
    DataBase m_database;
    DataBase m_legacyDatabase;
    QJsonObject m_settings;
    QJsonObject m_legacySettings;
    // Whether m_settings started from what is stored (read once, or emptied by removeAll).
    bool m_storedObjectRead = false;
    bool m_signInRecordDamaged = false;
};
