/*
 * Joins a public profile with address-book data and the user's own choices, picks the name to
 * show, and converts the whole to and from JSON. The member id and the my-contact mark live in the
 * embedded profile, so both JSON directions pass through it. The stored form is the wire form plus
 * that mark, and reading either form starts with a check for the required keys.
 */
#include "model/entity/Contact.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"
#include "runtime/Globals.h"

using namespace EntityKeys;

namespace {

const QString kNumber = QStringLiteral("Number");
const QString kFirstName = QStringLiteral("FirstName");
const QString kLastName = QStringLiteral("LastName");
const QString kBlocked = QStringLiteral("Blocked");
const QString kIsMyContact = QStringLiteral("_isMyContact");

// "You", the name the signed-in user sees for themselves.
const QString kOwnName = QStringLiteral("\u0634\u0645\u0627");

} // namespace

Contact::Contact(const QString &memberID, const QString &number, const QString &firstName,
                 const QString &lastName)
    : m_number(number), m_firstName(firstName), m_lastName(lastName)
{
    m_profile.setMemberID(memberID);
}

Contact::Contact(const QJsonObject &json)
{
    // The result is dropped, so an object without the required keys leaves a default-constructed
    // contact.
    fromJson(json);
}

void Contact::setName(const QString &firstName, const QString &lastName)
{
    m_firstName = firstName;
    m_lastName = lastName;
}

void Contact::setDetails(const QString &number, const QString &firstName,
                         const QString &lastName, bool mute, bool blocked)
{
    m_number = number;
    setName(firstName, lastName);
    m_mute = mute;
    m_blocked = blocked;
}

void Contact::clearAddressBookFields()
{
    // The profile, with its my-contact mark, is not touched. With both names empty, displayName
    // falls back to the nickname or member id even while the mark is still set.
    m_number.clear();
    m_firstName.clear();
    m_lastName.clear();
}

// The own name comes first, then the address-book name, then the nickname, then the member id. A
// contact marked as mine with first name "Sara" and no last name shows "Sara"; without the mark
// the same record shows its nickname, because address-book names count only for the user's
// contacts.
QString Contact::displayName() const
{
    // Before sign-in the own name is empty; an empty contact is nobody, not the user.
    if (!memberID().isEmpty() && memberID() == Globals::userName())
        return kOwnName;
    if (!isMyContact() || (m_firstName.isEmpty() && m_lastName.isEmpty()))
        // Someone the web API has no profile for yet is named by their address's user
        // part, never by nothing.
        return nickname().isEmpty() ? memberID() : nickname();
    if (m_firstName.isEmpty())
        return m_lastName;
    if (m_lastName.isEmpty())
        return m_firstName;
    return m_firstName + QLatin1Char(' ') + m_lastName;
}

QString Contact::displayNumber() const
{
    return m_number.isEmpty() ? QString() : QLatin1Char('+') + m_number;
}

QStringList Contact::requiredKeys()
{
    // Number, names, mute and blocked are not listed, so a record without them is still read.
    return {kMemberID, kNickname, kCanReply, kAvatarThumbnailURL, kAvatarURL, kMotto};
}

bool Contact::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

QJsonObject Contact::toJson() const
{
    QJsonObject json = m_profile.toJson();
    json.insert(kNumber, m_number);
    json.insert(kFirstName, m_firstName);
    json.insert(kLastName, m_lastName);
    json.insert(kMute, m_mute);
    json.insert(kBlocked, m_blocked);
    return json;
}

bool Contact::fromJson(const QJsonObject &json)
{
    if (!hasRequiredKeys(json))
        return false;
    JsonRead::readTexts(json,
                        {
                            {kNumber, &Contact::m_number},
                            {kFirstName, &Contact::m_firstName},
                            {kLastName, &Contact::m_lastName},
                        },
                        this);
    // Number and names are already replaced when this fails, while mute and blocked keep their old
    // values.
    if (!m_profile.fromJson(json))
        return false;
    m_mute = JsonRead::isTrue(json, kMute);
    m_blocked = JsonRead::isTrue(json, kBlocked);
    return true;
}

QJsonObject Contact::toDBJson() const
{
    QJsonObject json = toJson();
    json.insert(kIsMyContact, isMyContact());
    return json;
}

bool Contact::fromDBJson(const QJsonObject &json)
{
    // A stored contact that cannot be read must not half-change the one in memory.
    if (!json.contains(kIsMyContact) || !hasRequiredKeys(json))
        return false;
    // Both key checks have passed before this first write. fromJson does not read the mark itself,
    // and it can still return false for an empty member id.
    setIsMyContact(JsonRead::isTrue(json, kIsMyContact));
    return fromJson(json);
}
