#include "model/control/CloudContact.h"

#include "model/control/ControlJson.h"

namespace {
const QString UsernameKey = QStringLiteral("Username");
const QString NumberKey = QStringLiteral("Number");
const QString NameKey = QStringLiteral("Name");
const QString IsRegisteredKey = QStringLiteral("IsRegistered");
const QString TrueText = QStringLiteral("1");
const QString FalseText = QStringLiteral("0");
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
    return m_username.isEmpty() || m_number.isEmpty();
}

QJsonObject CloudContact::toJson() const
{
    return QJsonObject{
        {NumberKey, m_number},
        {NameKey, m_name},
        {UsernameKey, m_username},
        {IsRegisteredKey, m_isRegistered ? TrueText : FalseText},
    };
}

bool CloudContact::fromJson(const QJsonObject &json)
{
    m_username = ControlJson::readString(json, UsernameKey);
    m_number = ControlJson::readString(json, NumberKey);
    m_name = ControlJson::readString(json, NameKey);
    m_isRegistered = ControlJson::readWord(json, IsRegisteredKey, TrueText);
    return !isEmpty();
}
