#include "model/entity/GroupInfo.h"

#include "model/file/FileServerHostTable.h"
#include "model/JsonRead.h"

namespace {

const QString kCreationDate = QStringLiteral("CreationDate");
const QString kDescription = QStringLiteral("Description");
const QString kGroupAvatarThumbnailURL = QStringLiteral("GroupAvatarThumbnailURL");
const QString kGroupAvatarURL = QStringLiteral("GroupAvatarURL");
const QString kGroupJID = QStringLiteral("GroupJID");
const QString kGroupName = QStringLiteral("GroupName");
const QString kMembersCount = QStringLiteral("MembersCount");
const QString kMyRole = QStringLiteral("MyRole");
const QString kMute = QStringLiteral("_mute");
const QString kRemoved = QStringLiteral("_removed");

} // namespace

GroupInfo::GroupInfo(const GroupInfo &other)
{
    *this = other;
}

GroupInfo::GroupInfo(const QJsonObject &json)
{
    fromJson(json);
}

GroupInfo &GroupInfo::operator=(const GroupInfo &other)
{
    m_creationDate = other.m_creationDate;
    m_description = other.m_description;
    m_groupAvatarThumbnailURL = other.groupAvatarThumbnailURL();
    m_groupAvatarURL = other.groupAvatarURL();
    m_groupJID = other.m_groupJID;
    m_groupName = other.m_groupName;
    m_membersCount = other.m_membersCount;
    m_myRole = other.m_myRole;
    m_mute = other.m_mute;
    m_removed = other.m_removed;
    return *this;
}

QString GroupInfo::groupAvatarThumbnailURL() const
{
    return rewriteFileServerUrl(m_groupAvatarThumbnailURL);
}

QString GroupInfo::groupAvatarURL() const
{
    return rewriteFileServerUrl(m_groupAvatarURL);
}

void GroupInfo::copyLocalFlags(const GroupInfo &other)
{
    m_mute = other.m_mute;
    m_removed = other.m_removed;
}

QStringList GroupInfo::requiredKeys()
{
    return {kCreationDate, kDescription, kGroupJID, kMyRole, kGroupName};
}

QJsonObject GroupInfo::toJson() const
{
    return QJsonObject{
        {kGroupAvatarThumbnailURL, groupAvatarThumbnailURL()},
        {kGroupAvatarURL, groupAvatarURL()},
        {kCreationDate, m_creationDate},
        {kDescription, m_description},
        {kGroupJID, m_groupJID},
        {kMembersCount, m_membersCount},
        {kMyRole, groupRoleToString(m_myRole)},
        {kGroupName, m_groupName},
    };
}

bool GroupInfo::fromJson(const QJsonObject &json)
{
    // A reply without one of the required keys must not leave a half-updated group.
    if (!JsonRead::hasKeys(json, requiredKeys()))
        return false;
    if (json.contains(kGroupAvatarThumbnailURL))
        m_groupAvatarThumbnailURL = JsonRead::text(json, kGroupAvatarThumbnailURL);
    if (json.contains(kGroupAvatarURL))
        m_groupAvatarURL = JsonRead::text(json, kGroupAvatarURL);
    m_creationDate = JsonRead::stringOrWholeInt(json.value(kCreationDate));
    m_description = JsonRead::text(json, kDescription);
    m_groupJID = JsonRead::text(json, kGroupJID);
    if (json.contains(kMembersCount))
        m_membersCount = JsonRead::stringOrWholeInt(json.value(kMembersCount));
    m_myRole = groupRoleFromString(JsonRead::text(json, kMyRole));
    m_groupName = JsonRead::text(json, kGroupName);
    return true;
}

QJsonObject GroupInfo::toDBJson() const
{
    QJsonObject json = toJson();
    json.insert(kMute, m_mute);
    json.insert(kRemoved, m_removed);
    return json;
}

bool GroupInfo::fromDBJson(const QJsonObject &json)
{
    if (!fromJson(json))
        return false;
    m_mute = JsonRead::isTrue(json, kMute);
    m_removed = JsonRead::isTrue(json, kRemoved);
    return true;
}
