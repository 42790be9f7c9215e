#include "model/entity/ChannelLookup.h"

#include "model/file/FileServerHostTable.h"
#include "model/JsonRead.h"

namespace {

const QString kID = QStringLiteral("ID");
const QString kLink = QStringLiteral("Link");
const QString kName = QStringLiteral("Name");
const QString kDescription = QStringLiteral("Description");
const QString kAvatarURL = QStringLiteral("AvatarURL");
const QString kAvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
const QString kMembersCount = QStringLiteral("MembersCount");
const QString kCreationDate = QStringLiteral("CreationDate");
const QString kReplyAllowed = QStringLiteral("ReplyAllowed");
const QString kOwnerUsername = QStringLiteral("OwnerUsername");
const QString kCategoryId = QStringLiteral("CategoryId");
const QString kJoinToken = QStringLiteral("JoinToken");

} // namespace

ChannelLookup::ChannelLookup(const ChannelLookup &other)
{
    *this = other;
}

ChannelLookup &ChannelLookup::operator=(const ChannelLookup &other)
{
    m_id = other.m_id;
    m_link = other.m_link;
    m_name = other.m_name;
    m_description = other.m_description;
    m_avatarURL = other.avatarURL();
    m_avatarThumbnailURL = other.avatarThumbnailURL();
    m_membersCount = other.m_membersCount;
    m_creationDate = other.m_creationDate;
    m_ownerUsername = other.m_ownerUsername;
    m_categoryId = other.m_categoryId;
    m_replyAllowed = other.m_replyAllowed;
    m_hasJoinToken = other.m_hasJoinToken;
    m_joinToken = other.m_joinToken;
    return *this;
}

QString ChannelLookup::avatarURL() const
{
    return rewriteFileServerUrl(m_avatarURL);
}

QString ChannelLookup::avatarThumbnailURL() const
{
    return rewriteFileServerUrl(m_avatarThumbnailURL);
}

QStringList ChannelLookup::requiredKeys()
{
    return {kID, kLink, kName, kDescription, kAvatarURL, kAvatarThumbnailURL, kMembersCount,
            kCreationDate, kReplyAllowed, kOwnerUsername, kCategoryId};
}

bool ChannelLookup::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

bool ChannelLookup::fromJson(const QJsonObject &json)
{
    if (!hasRequiredKeys(json))
        return false;
    m_id = JsonRead::text(json, kID);
    m_link = JsonRead::text(json, kLink);
    m_name = JsonRead::text(json, kName);
    m_description = JsonRead::text(json, kDescription);
    m_avatarURL = JsonRead::text(json, kAvatarURL);
    m_avatarThumbnailURL = JsonRead::text(json, kAvatarThumbnailURL);
    m_membersCount = JsonRead::decimalInt(JsonRead::text(json, kMembersCount));
    m_creationDate = JsonRead::decimalUInt(JsonRead::text(json, kCreationDate));
    m_ownerUsername = JsonRead::text(json, kOwnerUsername);
    m_categoryId = JsonRead::text(json, kCategoryId);
    m_replyAllowed = JsonRead::isTrue(json, kReplyAllowed);
    if (json.contains(kJoinToken)) {
        m_hasJoinToken = true;
        m_joinToken = JsonRead::text(json, kJoinToken);
    }
    return true;
}

QJsonObject ChannelLookup::toJson() const
{
    QJsonObject json{
        {kID, m_id},
        {kLink, m_link},
        {kName, m_name},
        {kDescription, m_description},
        {kAvatarURL, avatarURL()},
        {kAvatarThumbnailURL, avatarThumbnailURL()},
        {kMembersCount, QString::number(m_membersCount)},
        {kCreationDate, QString::number(m_creationDate)},
        {kOwnerUsername, m_ownerUsername},
        {kCategoryId, m_categoryId},
        {kReplyAllowed, m_replyAllowed},
    };
    if (m_hasJoinToken)
        json.insert(kJoinToken, m_joinToken);
    return json;
}
