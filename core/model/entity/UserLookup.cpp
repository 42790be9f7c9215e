/*
 * Maps a found user to and from JSON. Reading tests for the required keys before it touches a
 * field, so a refused reply cannot leave a half-filled record. The avatar URLs are rewritten in
 * the getters, and toJson goes through those, so the written record holds the rewritten URLs.
 */
#include "model/entity/UserLookup.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

namespace {

const QString kUserID = QStringLiteral("UserID");

} // namespace

QString UserLookup::avatarURL() const
{
    return m_avatarURL.rewritten();
}

QString UserLookup::avatarThumbnailURL() const
{
    return m_avatarThumbnailURL.rewritten();
}

QStringList UserLookup::requiredKeys()
{
    // These are the keys fromJson reads; adding one here makes it mandatory in replies.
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
                            {kMotto, &UserLookup::m_motto},
                        },
                        this);
    m_avatarURL = JsonRead::text(json, kAvatarURL);
    m_avatarThumbnailURL = JsonRead::text(json, kAvatarThumbnailURL);
    m_officialUser = JsonRead::isTrue(json, kOfficialUser);
    return true;
}

QJsonObject UserLookup::toJson() const
{
    // The official flag goes out as a JSON boolean, not as the "1" or "0" text that Profile
    // writes. The contact flag and number are left out, so a round trip loses them.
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
