#pragma once

#include "runtime/CryptoHelper.h"
#include "runtime/DataBaseBatch.h"
#include "runtime/LevelDbStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One named, encrypted key-value database: a leveldb folder under "Data/" in the data
// folder, bound to this machine. Values are AES-128-CBC under a key derived from the
// database's own random "index" record (and the machine GUID); record keys are SHA-512
// digests unless the plain key mode is chosen. No lock of its own: each object is used
// from its owner's thread.
class DataBase
{
public:
    enum KeyMode { PlainKeys = 0, HashedKeys = 1 };

    DataBase();

    // Opens (creating, or repairing when its files are damaged) the named database and derives
    // its key material; also sets the hashed key mode. A database whose "index" record is
    // missing or not 32 bytes while it holds other records is damaged and stays closed.
    void setDBName(const QString &name, bool withMachineGuid = true);
    bool isOpened() const;
    // Whether the last setDBName found the database damaged (files that a repair could not
    // open, or an index record missing or malformed beside other records): it stays closed.
    // A database another process holds is not damaged.
    bool isDamaged() const { return m_damaged; }
    // Whether the last setDBName found damaged files and opened them repaired: records in
    // the damaged parts may be gone.
    bool wasRepaired() const { return m_repaired; }
    // The path and key material stay.
    void close();
    void setKeyMode(int mode);
    int keyMode() const;
    // For a database an older version kept in the plain key mode: copies its records under
    // their hashed keys (the values stay as they are) into fresh files that take the old
    // ones' place, and sets the hashed key mode; a database whose keys an older version moved
    // in place is copied likewise, as its files may still name plain keys. Done once: a record
    // of its own says so, and a later call only checks it. False when closed or the copy
    // failed while the keys were still plain; the records then stay where they were,
    // readable in the plain key mode.
    bool hashPlainKeys();

    // The first location Qt reports for application data.
    static QString dataFolder();
    static QString databasePath(const QString &name, bool withMachineGuid);

    // Puts return true when written, and also when the record already holds the same text
    // (then nothing is written: records rewritten with the values they hold, as the settings
    // and a message's state often are, cost the log nothing); false when closed, refused by
    // leveldb, or (plain key mode) addressed at "index".
    bool putString(const QString &key, const QString &value);
    bool putBool(const QString &key, bool value);
    bool putInt(const QString &key, int value);
    bool putDouble(const QString &key, double value);
    bool putFloat(const QString &key, float value);
    bool putLong(const QString &key, long value);
    bool putLongLong(const QString &key, qint64 value);
    bool putByteArray(const QString &key, const QByteArray &value);
    bool putJsonObject(const QString &key, const QJsonObject &value);
    bool putJsonArray(const QString &key, const QJsonArray &value);
    // Many objects in one atomic write, each encrypted side by side with the others: all are
    // stored, or none when the write fails (or one is addressed at "index").
    bool putJsonObjects(const QVector<QPair<QString, QJsonObject>> &records);
    // The batch's puts and removals in one atomic write: all are stored, or none when the
    // write fails (or one is addressed at "index"). Each is written, the same text or not.
    bool write(const DataBaseBatch &batch);

    // Gets return false, leaving value alone, when no non-empty record exists or the record
    // is damaged (a cipher text of broken blocks, a plain text that is no UTF-8); the index
    // record, reachable by name in plain key mode, counts as none (for contains too); a text
    // that does not convert sets the type's default (the JSON gets fail instead).
    bool getString(const QString &key, QString &value) const;
    bool getBool(const QString &key, bool &value) const;
    bool getInt(const QString &key, int &value) const;
    bool getDouble(const QString &key, double &value) const;
    bool getFloat(const QString &key, float &value) const;
    bool getLong(const QString &key, long &value) const;
    bool getLongLong(const QString &key, qint64 &value) const;
    bool getByteArray(const QString &key, QByteArray &value) const;
    bool getJsonObject(const QString &key, QJsonObject &value) const;
    bool getJsonArray(const QString &key, QJsonArray &value) const;

    bool contains(const QString &key) const;
    // Whether the database holds any record besides its index, readable or not (a listing
    // that meets a damaged block counts as holding some).
    bool holdsRecords() const;
    // The text of every record but the index, damaged ones left out; in no order that
    // means anything, as record keys are digests in the hashed key mode.
    QStringList allStrings() const;
    bool removeKey(const QString &key);
    // A text in the form a value is stored in (its cipher text under this database's key, in
    // Base64), for a record kept outside the database, and that form read back; false when
    // closed or the form is damaged.
    QByteArray sealed(const QString &text) const;
    bool unsealed(const QByteArray &stored, QString &text) const;
    // Deletes a whole database: this object's own when name is empty, else the
    // machine-bound database of that name. Closes this object's database first.
    void remove(const QString &name = QString());

private:
    QByteArray hashKey(const QString &key) const;
    // A record key of the hashed mode: the Base64 text of a SHA-512 digest.
    static bool isHashedKey(const QByteArray &recordKey);
    // Encrypts and stores UTF-8 text as it stands.
    bool putText(const QString &key, const QByteArray &utf8);
    // What the store keeps for UTF-8 text: its cipher text, in Base64.
    QByteArray storedForm(const QByteArray &utf8) const;
    // The decrypted UTF-8 text of a record, cut at its first zero byte.
    bool getText(const QString &key, QByteArray &utf8) const;
    // The same from a record's stored form; `name` names it in a warning.
    bool decryptText(const QByteArray &stored, const QString &name, QByteArray &utf8) const;
    bool isReservedKey(const QByteArray &recordKey) const;
    void loadIndex(bool withMachineGuid);
    void createIndex(bool withMachineGuid);
    void deriveKeys(const QByteArray &index, bool withMachineGuid);
    template <typename T, typename Convert>
    bool getConverted(const QString &key, T &value, Convert convert) const;
    bool getJson(const QString &key, QJsonDocument &document) const;

    LevelDbStore m_database;
    int m_keyMode = HashedKeys;
    bool m_damaged = false;
    bool m_repaired = false;
    QByteArray m_key;
    QByteArray m_iv;
};
