/*
 * Converts a contact between its fields and a JSON object in which the registered flag travels as
 * text. A contact needs both a username and a number; fromJson fills all four fields first and
 * then reports whether those two are there.
 */
#include "model/control/CloudContact.h"

#include "model/JsonRead.h"

namespace {
const QString UsernameKey = QStringLiteral("Username");
const QString NumberKey = QStringLiteral("Number");
const QString NameKey = QStringLiteral("Name");
const QString IsRegisteredKey = QStringLiteral("IsRegistered");
}

void CloudContact::clear()
{
    m_username.clear();
    m_number.clear();
    m_name.clear();
    m_isRegistered = false;
}

bool CloudContact::isEmpty() const
{
    // A contact without a name is still complete.
    return m_username.isEmpty() || m_number.isEmpty();
}

QJsonObject CloudContact::toJson() const
{
    return QJsonObject{
        {NumberKey, m_number},
        {NameKey, m_name},
        {UsernameKey, m_username},
        {IsRegisteredKey, JsonRead::flagText(m_isRegistered)},
    };
}

bool CloudContact::fromJson(const QJsonObject &json)
{
    m_username = JsonRead::text(json, UsernameKey);
    m_number = JsonRead::text(json, NumberKey);
    m_name = JsonRead::text(json, NameKey);
    // Only the text "1" sets the flag; a missing key or a JSON boolean gives false.
    m_isRegistered = JsonRead::textFlag(json, IsRegisteredKey);
    return !isEmpty();
}
