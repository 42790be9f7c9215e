/*
 * Merges a member's JSON into the profile key by key, so a partial object updates just what it
 * names, and writes the full five keys back.
 */
#include "model/entity/ChannelMemberProfile.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

void ChannelMemberProfile::fromJson(const QJsonObject &json)
{
    JsonRead::readPresentTexts(
            json,
            {
                {kAvatarThumbnailURL, &ChannelMemberProfile::m_avatarThumbnailURL},
                {kMotto, &ChannelMemberProfile::m_motto},
                {kNickname, &ChannelMemberProfile::m_nickname},
                {kUsername, &ChannelMemberProfile::m_username},
            },
            this);
    // The role needs its own presence test because its word must be translated; without the test,
    // an absent key would replace the known role.
    if (json.contains(kRole))
        m_role = memberRoleFromString(JsonRead::text(json, kRole));
}

QJsonObject ChannelMemberProfile::toJson() const
{
    return QJsonObject{
        {kAvatarThumbnailURL, m_avatarThumbnailURL},
        {kMotto, m_motto},
        {kNickname, m_nickname},
        {kRole, roleText()},
        {kUsername, m_username},
    };
}
