/*
 * Moves a profile change between its fields and JSON, in which the profile is a string and not a
 * nested object. Both constructors read through fromJson but treat a failed read differently.
 */
#include "model/control/UserProfileChangeMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/Message.h"

#include <QJsonDocument>

namespace {
const QString SecondaryUsernameKey = QStringLiteral("SECONDARY_USERNAME");
const QString ChangeTimeKey = QStringLiteral("CHANGE_TIME");
const QString ProfileDataKey = QStringLiteral("PROFILE_DATA");
}

UserProfileChangeMessage::UserProfileChangeMessage(const QJsonObject &json)
{
    // The result is dropped, so an incomplete object leaves the fields that were read in place;
    // isEmpty tells whether the record is usable.
    fromJson(json);
}

UserProfileChangeMessage::UserProfileChangeMessage(const Message &message)
{
    // Reads into a separate record because fromJson can return false with some fields already
    // filled. A payload with a name but no profile would otherwise leave that name here.
    UserProfileChangeMessage read;
    if (read.fromJson(message.jsonObject()))
        *this = read;
}

void UserProfileChangeMessage::clear()
{
    m_secondaryUsername.clear();
    m_changeTime = 0;
    m_profileData = QJsonObject();
}

bool UserProfileChangeMessage::isEmpty() const
{
    // The change time is not tested, so a record with time 0 can still count as filled.
    return m_secondaryUsername.isEmpty() || m_profileData.isEmpty();
}

QJsonObject UserProfileChangeMessage::toJson() const
{
    // A profile whose key a holds 1 is written as the text {"a":1}, which readProfileData parses
    // back.
    return QJsonObject{
        {SecondaryUsernameKey, m_secondaryUsername},
        {ChangeTimeKey, ControlJson::numberText(m_changeTime)},
        {ProfileDataKey, QString::fromUtf8(QJsonDocument(m_profileData).toJson(QJsonDocument::Compact))},
    };
}

bool UserProfileChangeMessage::fromJson(const QJsonObject &json)
{
    setSecondaryUsername(json);
    setChangeTime(json);
    readProfileData(json);
    return !isEmpty();
}

void UserProfileChangeMessage::setSecondaryUsername(const QJsonObject &json)
{
    m_secondaryUsername = JsonRead::text(json, SecondaryUsernameKey);
}

void UserProfileChangeMessage::setChangeTime(const QJsonObject &json)
{
    m_changeTime = ControlJson::readNumber(json, ChangeTimeKey);
}

void UserProfileChangeMessage::readProfileData(const QJsonObject &json)
{
    m_profileData = ControlJson::readEmbeddedObject(json, ProfileDataKey);
}
