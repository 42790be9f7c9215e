#include "managers/contacts/ContactManager.h"

#include "webapi/ApiKeys.h"

#include <QJsonArray>

namespace {
const QString kDatabaseName = QStringLiteral("contactsDB");
}

ContactManager::ContactManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

void ContactManager::initUserProfile()
{
    emit start(ApiProcedure::UserProfile);
}

bool ContactManager::findContact(const QString &id, Contact *out) const
{
    Q_UNUSED(id);
    Q_UNUSED(out);
    return false;
}

void ContactManager::requestProfile(const QString &id)
{
    emit start(ApiProcedure::Profile, {{ApiKeys::ContactList, QJsonArray{id}}});
}

void ContactManager::requestSyncGet()
{
    emit start(ApiProcedure::SyncGet);
}

void ContactManager::setBlocked(const Contact &contact)
{
    Q_UNUSED(contact);
}

void ContactManager::requestForwardInfo(const MessageForwardInfo &info)
{
    Q_UNUSED(info);
}
