#pragma once

#include "model/file/FileServerUrl.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The user that a lookup found. The central manager fills the two local fields after the
// reply is read. A copy holds the file-server-rewritten avatar URLs.
class UserLookup
{
public:
    UserLookup() = default;

    // The found user's member id.
    QString userID() const { return m_userID; }
    void setUserID(const QString &userID) { m_userID = userID; }
    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &nickname) { m_nickname = nickname; }
    QString avatarURL() const;
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    QString avatarThumbnailURL() const;
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    QString motto() const { return m_motto; }
    void setMotto(const QString &motto) { m_motto = motto; }
    // Local only: the user is in the contact list.
    bool isMyContact() const { return m_isMyContact; }
    void setIsMyContact(bool isMyContact) { m_isMyContact = isMyContact; }
    bool officialUser() const { return m_officialUser; }
    void setOfficialUser(bool officialUser) { m_officialUser = officialUser; }
    // Local only: the contact's number when the user is a contact.
    QString number() const { return m_number; }
    void setNumber(const QString &number) { m_number = number; }

    static QStringList requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);

    // False, record unchanged, when one of the seven wire keys is missing.
    bool fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

private:
    QString m_userID;
    QString m_username;
    QString m_nickname;
    FileServerUrl m_avatarURL;
    FileServerUrl m_avatarThumbnailURL;
    QString m_motto;
    bool m_isMyContact = false;
    bool m_officialUser = false;
    QString m_number;
};

Q_DECLARE_METATYPE(UserLookup)
