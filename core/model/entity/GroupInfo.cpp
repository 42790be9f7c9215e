/*
 * Reads and writes a group in two JSON forms: the wire form, and a stored form that adds the two
 * local flags. The stored form is built on the wire form in both directions, so a new wire field
 * added there reaches the store as well. Avatar URLs are kept as given and rewritten on each read
 * through their getters.
 */
#include "model/entity/GroupInfo.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

namespace {

const QString kGroupAvatarThumbnailURL = QStringLiteral("GroupAvatarThumbnailURL");
const QString kGroupAvatarURL = QStringLiteral("GroupAvatarURL");
const QString kGroupJID = QStringLiteral("GroupJID");
const QString kGroupName = QStringLiteral("GroupName");
const QString kRemoved = QStringLiteral("_removed");

} // namespace

// The result of the read is dropped: when a required key is missing the group stays at its
// defaults, and isEmpty() is then true.
GroupInfo::GroupInfo(const QJsonObject &json)
{
    fromJson(json);
}

QString GroupInfo::groupAvatarThumbnailURL() const
{
    return m_groupAvatarThumbnailURL.rewritten();
}

QString GroupInfo::groupAvatarURL() const
{
    return m_groupAvatarURL.rewritten();
}

// Needed when a refresh builds a new object, whose flags start as false; reading the wire form
// into an existing group leaves its flags alone.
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
    // The avatar URLs go out through the getters, so the JSON holds the rewritten form and not the
    // text that was set.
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
    // The avatar URLs and the member count are optional. An absent key keeps the earlier value: a
    // group with 12 members still has 12 after a reply without the count.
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

// The wire part is read first, so a record that lacks a required key changes neither the fields
// nor the flags.
bool GroupInfo::fromDBJson(const QJsonObject &json)
{
    if (!fromJson(json))
        return false;
    m_mute = JsonRead::isTrue(json, kMute);
    m_removed = JsonRead::isTrue(json, kRemoved);
    return true;
}
