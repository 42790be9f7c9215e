#include "managers/contacts/ContactStore.h"

#include "platform/Logger.h"
#include "runtime/DataBase.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kUserProfileKey = QStringLiteral("userProfile");
const QString kContactIdsKey = QStringLiteral("contactNumbers");
const QString kOtherProfileIdsKey = QStringLiteral("otherProfileIds");
const QString kFirstTimeLaunchKey = QStringLiteral("FIRST_TIME_LAUNCH");
const QChar kIdSeparator = QLatin1Char(',');

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A user record in the wire form; false for a record that is missing, not an object or
// not a user (the last leaves a warning; the database reports damaged values itself).
bool readUser(const DataBase &database, const QString &key, Contact *out)
{
    // Parsed straight from the stored UTF-8: a large address book loads at every start.
    // Read in place: every copy of a record rewrites its file URLs.
    QJsonObject object;
    if (!database.getJsonObject(key, object))
        return false;
    if (!out->fromJson(object)) {
        KLOG(Logger::Warning, QStringLiteral("unreadable record of %1 skipped").arg(key));
        return false;
    }
    return true;
}

} // namespace

ContactStore::ContactStore(DataBase &database)
    : m_database(database)
{
}

void ContactStore::readIds()
{
    m_contactIds.clear();
    m_otherProfileIds.clear();
    QJsonArray ids;
    if (m_database.getJsonArray(kContactIdsKey, ids)) {
        for (const QJsonValue &id : qAsConst(ids)) {
            if (id.isString())
                m_contactIds.insert(id.toString());
        }
    }
    QString joined;
    if (m_database.getString(kOtherProfileIdsKey, joined)) {
        const QStringList others = joined.split(kIdSeparator, Qt::SkipEmptyParts);
        m_otherProfileIds = QSet<QString>(others.cbegin(), others.cend());
    }
}

bool ContactStore::loadUserProfile(Contact *out) const
{
    return readUser(m_database, kUserProfileKey, out);
}

void ContactStore::saveUserProfile(const Contact &contact)
{
    m_database.putString(kUserProfileKey, compactText(contact.toJson()));
}

void ContactStore::addContactId(const QString &id)
{
    if (m_contactIds.contains(id))
        return;
    m_contactIds.insert(id);
    writeContactIds();
}

void ContactStore::removeContactId(const QString &id)
{
    if (m_contactIds.remove(id))
        writeContactIds();
}

void ContactStore::addOtherProfileId(const QString &id)
{
    if (m_otherProfileIds.contains(id))
        return;
    m_otherProfileIds.insert(id);
    writeOtherProfileIds();
}

void ContactStore::removeOtherProfileId(const QString &id)
{
    if (m_otherProfileIds.remove(id))
        writeOtherProfileIds();
}

bool ContactStore::loadContact(const QString &id, Contact *out) const
{
    return !isReservedKey(id) && readUser(m_database, id, out);
}

bool ContactStore::storeContact(const Contact &contact)
{
    const QString id = contact.memberID();
    if (id.isEmpty() || isReservedKey(id)) {
        KLOG(Logger::Warning, QStringLiteral("refused member id \"%1\"").arg(id));
        return false;
    }
    return m_database.putString(id, compactText(contact.toJson()));
}

void ContactStore::removeContact(const QString &id)
{
    if (!isReservedKey(id))
        m_database.removeKey(id);
}

bool ContactStore::checkFirstTimeLaunch()
{
    QString text;
    m_database.getString(kFirstTimeLaunchKey, text);
    if (text == QLatin1String("false"))
        return false;
    if (text == QLatin1String("true")) {
        m_database.putBool(kFirstTimeLaunchKey, false);
        return false;
    }
    // Missing or unreadable: this is the first start of the store.
    m_database.putBool(kFirstTimeLaunchKey, true);
    return true;
}

bool ContactStore::isReservedKey(const QString &id)
{
    // Member ids share the key space with the store's own records.
    return id == kUserProfileKey || id == kContactIdsKey || id == kOtherProfileIdsKey
            || id == kFirstTimeLaunchKey || id == QLatin1String("index");
}

void ContactStore::writeContactIds()
{
    QJsonArray ids;
    for (const QString &id : qAsConst(m_contactIds))
        ids.append(id);
    m_database.putJsonArray(kContactIdsKey, ids);
}

void ContactStore::writeOtherProfileIds()
{
    m_database.putString(kOtherProfileIdsKey, QStringList(m_otherProfileIds.values()).join(kIdSeparator));
}
