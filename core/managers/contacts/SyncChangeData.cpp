/*
 * Converts one address-book change to and from a three-field JSON object, and decides whether it
 * is worth sending. The round trip keeps the full name but not its parts: toJson() writes the
 * joined name(), and fromJson() puts that text back as the first name alone. Both directions share
 * the same action words.
 */
#include "managers/contacts/SyncChangeData.h"

#include "model/JsonRead.h"

namespace {

const QString kAction = QStringLiteral("Action");
const QString kNumber = QStringLiteral("Number");
const QString kName = QStringLiteral("Name");

const QString kAdd = QStringLiteral("Add");
const QString kUpdate = QStringLiteral("Update");
const QString kDelete = QStringLiteral("Delete");

} // namespace

SyncChangeData::SyncChangeData(Action action, const QString &number, const QString &firstName,
                               const QString &lastName)
    : m_action(action), m_number(number), m_firstName(firstName), m_lastName(lastName)
{
}

QString SyncChangeData::actionToString(int action)
{
    switch (action) {
    case Add:
        return kAdd;
    case Update:
        return kUpdate;
    case Delete:
        return kDelete;
    default:
        return QString();
    }
}

SyncChangeData::Action SyncChangeData::stringToAction(const QString &word)
{
    // Case matters: "add" becomes None, so isEmpty() is true and fromJson() answers false.
    if (word == kAdd)
        return Add;
    if (word == kUpdate)
        return Update;
    if (word == kDelete)
        return Delete;
    return None;
}

QString SyncChangeData::name() const
{
    // The blank goes in only between two set parts, so "Ann" with no last name stays "Ann".
    if (m_firstName.isEmpty())
        return m_lastName;
    if (m_lastName.isEmpty())
        return m_firstName;
    return m_firstName + QLatin1Char(' ') + m_lastName;
}

void SyncChangeData::clear()
{
    m_action = None;
    m_number.clear();
    m_firstName.clear();
    m_lastName.clear();
}

bool SyncChangeData::isEmpty() const
{
    if (m_action == None || m_number.isEmpty())
        return true;
    // A Delete needs the number alone.
    return m_action != Delete && name().isEmpty();
}

QJsonObject SyncChangeData::toJson() const
{
    return QJsonObject{
        {kAction, actionToString(m_action)},
        {kNumber, m_number},
        {kName, name()},
    };
}

bool SyncChangeData::fromJson(const QJsonObject &json)
{
    m_action = stringToAction(JsonRead::text(json, kAction));
    m_number = JsonRead::text(json, kNumber);
    m_firstName = JsonRead::text(json, kName);
    // A last name left from earlier use would otherwise be appended by name().
    m_lastName.clear();
    return !isEmpty();
}
