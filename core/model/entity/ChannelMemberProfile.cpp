#include "model/entity/ChannelMemberProfile.h"

#include "model/entity/EntityJson.h"

namespace {

const QString kAvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
const QString kMotto = QStringLiteral("Motto");
const QString kNickname = QStringLiteral("Nickname");
const QString kRole = QStringLiteral("Role");
const QString kUsername = QStringLiteral("Username");

} // namespace

void ChannelMemberProfile::fromJson(const QJsonObject &json)
{
    EntityJson::readPresentTexts(
            json,
            {
                {kAvatarThumbnailURL, &ChannelMemberProfile::m_avatarThumbnailURL},
                {kMotto, &ChannelMemberProfile::m_motto},
                {kNickname, &ChannelMemberProfile::m_nickname},
                {kUsername, &ChannelMemberProfile::m_username},
            },
            this);
    if (json.contains(kRole))
        m_role = memberRoleFromString(EntityJson::text(json, kRole));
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
