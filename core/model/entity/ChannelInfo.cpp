#include "model/entity/ChannelInfo.h"

#include "model/file/FileServerHostTable.h"
#include "model/JsonRead.h"

namespace {

const QString kChannelID = QStringLiteral("ChannelID");
const QString kName = QStringLiteral("Name");
const QString kFollowed = QStringLiteral("Followed");
const QString kMyRole = QStringLiteral("MyRole");
const QString kAvatarURL = QStringLiteral("AvatarURL");
const QString kAvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
const QString kDescription = QStringLiteral("Description");
const QString kMembersCount = QStringLiteral("MembersCount");
const QString kCreationDate = QStringLiteral("CreationDate");
const QString kReplyAllowed = QStringLiteral("ReplyAllowed");
const QString kCategoryId = QStringLiteral("CategoryId");
const QString kOwnerUsername = QStringLiteral("OwnerUsername");
const QString kAdmins = QStringLiteral("Admins");
const QString kLink = QStringLiteral("Link");
const QString kFlags = QStringLiteral("Flags");
const QString kMuted = QStringLiteral("_Muted");

const QString kOfficialFlag = QStringLiteral("OFFICIAL");

} // namespace

ChannelInfo::ChannelInfo(const ChannelInfo &other)
    : AbstractData(other), AbstractDBJsonable(other)
{
    *this = other;
}

ChannelInfo &ChannelInfo::operator=(const ChannelInfo &other)
{
    m_channelID = other.m_channelID;
    m_name = other.m_name;
    m_followed = other.m_followed;
    m_myRole = other.m_myRole;
    m_avatarURL = other.avatarURL();
    m_avatarThumbnailURL = other.avatarThumbnailURL();
    m_description = other.m_description;
    m_membersCount = other.m_membersCount;
    m_creationDate = other.m_creationDate;
    m_replyAllowed = other.m_replyAllowed;
    m_categoryId = other.m_categoryId;
    m_admins = other.m_admins;
    m_ownerUsername = other.m_ownerUsername;
    m_link = other.m_link;
    m_muted = other.m_muted;
    m_flags = other.m_flags;
    return *this;
}

QString ChannelInfo::avatarURL() const
{
    return rewriteFileServerUrl(m_avatarURL);
}

QString ChannelInfo::avatarThumbnailURL() const
{
    return rewriteFileServerUrl(m_avatarThumbnailURL);
}

void ChannelInfo::setReplyAllowed(bool replyAllowed)
{
    m_replyAllowed = JsonRead::flagText(replyAllowed);
}

bool ChannelInfo::isOfficial() const
{
    return m_flags.contains(QJsonValue(kOfficialFlag));
}

bool ChannelInfo::hasSameEditableData(const ChannelInfo &other) const
{
    return m_channelID == other.m_channelID && m_name == other.m_name
            && avatarURL() == other.avatarURL()
            && avatarThumbnailURL() == other.avatarThumbnailURL()
            && m_description == other.m_description && m_replyAllowed == other.m_replyAllowed
            && m_link == other.m_link;
}

void ChannelInfo::clear()
{
    *this = ChannelInfo();
    m_membersCount = MissingMembersCount;
}

QJsonObject ChannelInfo::toJson() const
{
    QJsonObject json{
        {kChannelID, m_channelID},
        {kName, m_name},
        {kFollowed, m_followed},
        {kMyRole, memberRoleToString(m_myRole)},
        {kAvatarURL, avatarURL()},
        {kAvatarThumbnailURL, avatarThumbnailURL()},
        {kDescription, m_description},
        {kMembersCount, QString::number(m_membersCount)},
        {kCreationDate, QString::number(m_creationDate)},
        {kReplyAllowed, m_replyAllowed},
        {kCategoryId, m_categoryId},
        {kOwnerUsername, m_ownerUsername},
        {kLink, m_link},
        {kFlags, m_flags},
    };
    if (!m_admins.isEmpty())
        json.insert(kAdmins, QJsonArray::fromStringList(m_admins));
    return json;
}

bool ChannelInfo::fromJson(const QJsonObject &json)
{
    JsonRead::readTexts(json,
                        {
                            {kChannelID, &ChannelInfo::m_channelID},
                            {kName, &ChannelInfo::m_name},
                            {kFollowed, &ChannelInfo::m_followed},
                            {kAvatarURL, &ChannelInfo::m_avatarURL},
                            {kAvatarThumbnailURL, &ChannelInfo::m_avatarThumbnailURL},
                            {kDescription, &ChannelInfo::m_description},
                            {kReplyAllowed, &ChannelInfo::m_replyAllowed},
                            {kCategoryId, &ChannelInfo::m_categoryId},
                            {kOwnerUsername, &ChannelInfo::m_ownerUsername},
                            {kLink, &ChannelInfo::m_link},
                        },
                        this);

    m_myRole = memberRoleFromString(JsonRead::text(json, kMyRole));
    m_membersCount = json.contains(kMembersCount)
            ? JsonRead::decimalUInt(JsonRead::text(json, kMembersCount))
            : MissingMembersCount;
    m_creationDate = JsonRead::decimalUInt(JsonRead::text(json, kCreationDate));

    // The reply's list is the whole list: a record read again keeps no administrator the
    // server no longer names.
    m_admins.clear();
    for (const QJsonValue &admin : json.value(kAdmins).toArray())
        m_admins.append(admin.toString());

    m_flags = json.value(kFlags).toArray();
    return !isEmpty();
}

QJsonObject ChannelInfo::toDBJson() const
{
    QJsonObject json = toJson();
    json.insert(kMuted, m_muted);
    return json;
}

bool ChannelInfo::fromDBJson(const QJsonObject &json)
{
    if (!fromJson(json))
        return false;
    m_muted = JsonRead::isTrue(json, kMuted);
    return true;
}
