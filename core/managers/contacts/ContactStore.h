#pragma once

#include "model/entity/Contact.h"

#include <QSet>
#include <QString>
#include <QStringList>

class DataBase;

// The records of the contact manager's database: the own profile, the ids of the
// address-book contacts and of the other users' profiles, one record per user and the
// first-start flag. Names and texts are stored exactly as received. Owned by
// `ContactManager` over the database it opened; core thread.
class ContactStore
{
public:
    explicit ContactStore(DataBase &database);

    // Reads the two id sets; call after the database is opened.
    void readIds();

    // The loads fill `out`, a fresh record; false when the record is absent or unreadable,
    // and `out` is then not to be used.
    bool loadUserProfile(Contact *out) const;
    void saveUserProfile(const Contact &contact);

    QStringList contactIds() const { return m_contactIds.values(); }
    QStringList otherProfileIds() const { return m_otherProfileIds.values(); }
    // Each writes its set back only when it changed.
    void addContactId(const QString &id);
    void removeContactId(const QString &id);
    void addOtherProfileId(const QString &id);
    void removeOtherProfileId(const QString &id);

    bool loadContact(const QString &id, Contact *out) const;
    // Writes the user's record under its member id; refuses an id that names one of the
    // store's own records.
    bool storeContact(const Contact &contact);
    void removeContact(const QString &id);

    // Reads and turns the first-start flag: true only on the first load of a new store.
    bool checkFirstTimeLaunch();

private:
    static bool isReservedKey(const QString &id);
    void writeContactIds();
    void writeOtherProfileIds();

    DataBase &m_database;
    QSet<QString> m_contactIds;
    QSet<QString> m_otherProfileIds;
};
