#pragma once

#include "runtime/AbstractJsonable.h"

#include <QJsonObject>
#include <QString>

class Message;

// A user's public profile changed (minor type USER_PROFILE_CHANGE); carries the changed
// profile, which travels as compact JSON text inside "PROFILE_DATA".
class UserProfileChangeMessage : public AbstractJsonable
{
public:
    UserProfileChangeMessage() = default;
    explicit UserProfileChangeMessage(const QJsonObject &json);
    // Reads the message's payload whatever its minor type; a record that does not read
    // gives the empty record.
    explicit UserProfileChangeMessage(const Message &message);

    void clear() override;
    // Empty when the user name is empty or the profile has no keys.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

    QString secondaryUsername() const { return m_secondaryUsername; }
    void setSecondaryUsername(const QString &secondaryUsername) { m_secondaryUsername = secondaryUsername; }
    void setSecondaryUsername(const QJsonObject &json);

    qint64 changeTime() const { return m_changeTime; }
    void setChangeTime(qint64 changeTime) { m_changeTime = changeTime; }
    void setChangeTime(const QJsonObject &json);

    QJsonObject profileData() const { return m_profileData; }
    void setProfileData(const QJsonObject &profileData) { m_profileData = profileData; }
    // The string under "PROFILE_DATA" parsed as a JSON object; anything else gives an
    // empty object. Named apart from the plain setter, which takes an object too.
    void readProfileData(const QJsonObject &json);

private:
    QString m_secondaryUsername;
    qint64 m_changeTime = 0;
    QJsonObject m_profileData;
};
