#include "model/entity/UserLookup.h"

#include "model/file/FileServerHostTable.h"
#include "model/JsonRead.h"

namespace {

const QString kUserID = QStringLiteral("UserID");
const QString kUsername = QStringLiteral("Username");
const QString kNickname = QStringLiteral("Nickname");
const QString kAvatarURL = QStringLiteral("AvatarURL");
const QString kAvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
const QString kOfficialUser = QStringLiteral("OfficialUser");
const QString kMotto = QStringLiteral("Motto");

} // namespace

UserLookup &UserLookup::operator=(const UserLookup &other)
{
    m_userID = other.m_userID;
    m_username = other.m_username;
    m_nickname = other.m_nickname;
    m_avatarURL = other.avatarURL();
    m_avatarThumbnailURL = other.avatarThumbnailURL();
    m_motto = other.m_motto;
    m_isMyContact = other.m_isMyContact;
    m_officialUser = other.m_officialUser;
    m_number = other.m_number;
    return *this;
}

QString UserLookup::avatarURL() const
{
    return rewriteFileServerUrl(m_avatarURL);
}

QString UserLookup::avatarThumbnailURL() const
{
    return rewriteFileServerUrl(m_avatarThumbnailURL);
}

QStringList UserLookup::requiredKeys()
{
    return {kUserID, kUsername, kNickname, kAvatarURL, kAvatarThumbnailURL, kOfficialUser,
            kMotto};
}

bool UserLookup::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

bool UserLookup::fromJson(const QJsonObject &json)
{
    if (!hasRequiredKeys(json))
        return false;
    JsonRead::readTexts(json,
                        {
                            {kUserID, &UserLookup::m_userID},
                            {kUsername, &UserLookup::m_username},
                            {kNickname, &UserLookup::m_nickname},
                            {kAvatarURL, &UserLookup::m_avatarURL},
                            {kAvatarThumbnailURL, &UserLookup::m_avatarThumbnailURL},
                            {kMotto, &UserLookup::m_motto},
                        },
                        this);
    m_officialUser = JsonRead::isTrue(json, kOfficialUser);
    return true;
}

QJsonObject UserLookup::toJson() const
{
    return QJsonObject{
        {kUserID, m_userID},
        {kUsername, m_username},
        {kNickname, m_nickname},
        {kAvatarURL, avatarURL()},
        {kAvatarThumbnailURL, avatarThumbnailURL()},
        {kOfficialUser, m_officialUser},
        {kMotto, m_motto},
    };
}
