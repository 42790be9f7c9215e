/*
 * Converts a channel record between its fields and two JSON forms: the wire form, and the stored
 * form, which wraps it and adds the mute choice. Counts and dates travel as decimal text and the
 * role as a word, so both directions translate them. A wire read leaves the mute choice alone, so
 * a fresh reply can be read into a record without losing what the user set on this device.
 */
#include "model/entity/ChannelInfo.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

namespace {

const QString kChannelID = QStringLiteral("ChannelID");
const QString kFollowed = QStringLiteral("Followed");
const QString kAdmins = QStringLiteral("Admins");
const QString kFlags = QStringLiteral("Flags");
const QString kMuted = QStringLiteral("_Muted");

const QString kOfficialFlag = QStringLiteral("OFFICIAL");

} // namespace

QString ChannelInfo::avatarURL() const
{
    return m_avatarURL.rewritten();
}

QString ChannelInfo::avatarThumbnailURL() const
{
    return m_avatarThumbnailURL.rewritten();
}

void ChannelInfo::setReplyAllowed(bool replyAllowed)
{
    m_replyAllowed = JsonRead::flagText(replyAllowed);
}

bool ChannelInfo::isOfficial() const
{
    // The comparison is by exact value, so "official" in lower case or a non-string entry does not
    // match.
    return m_flags.contains(QJsonValue(kOfficialFlag));
}

bool ChannelInfo::hasSameEditableData(const ChannelInfo &other) const
{
    // The avatars are compared through their getters, so two received URLs that are rewritten to
    // the same address count as equal. Follower count, role and mute choice are left out.
    return m_channelID == other.m_channelID && m_name == other.m_name
            && avatarURL() == other.avatarURL()
            && avatarThumbnailURL() == other.avatarThumbnailURL()
            && m_description == other.m_description && m_replyAllowed == other.m_replyAllowed
            && m_link == other.m_link;
}

void ChannelInfo::clear()
{
    *this = ChannelInfo();
    // A default-constructed record has the count 0, which would read as a channel without
    // followers. fromJson gives MissingMembersCount when the key is absent, and a cleared record
    // must match that.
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
    // The key is left out for an empty list; fromJson takes an absent key as an empty array, so
    // the round trip gives the same list.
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
                            {kDescription, &ChannelInfo::m_description},
                            {kReplyAllowed, &ChannelInfo::m_replyAllowed},
                            {kCategoryId, &ChannelInfo::m_categoryId},
                            {kOwnerUsername, &ChannelInfo::m_ownerUsername},
                            {kLink, &ChannelInfo::m_link},
                        },
                        this);
    m_avatarURL = JsonRead::text(json, kAvatarURL);
    m_avatarThumbnailURL = JsonRead::text(json, kAvatarThumbnailURL);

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
    // A false result means an empty channel id. The wire fields are already replaced by then,
    // while the mute choice keeps its old value.
    if (!fromJson(json))
        return false;
    m_muted = JsonRead::isTrue(json, kMuted);
    return true;
}
