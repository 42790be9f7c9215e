/*
 * Reads a group lookup reply into a record, writes it back as JSON and compares two records. All
 * required keys are checked before the first assignment, so a refused reply leaves the earlier
 * values in place. The avatar getters rewrite the URL on each call, and both the JSON output and
 * the comparison go through them.
 */
#include "model/entity/GroupLookup.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

namespace {

const QString kJID = QStringLiteral("JID");

} // namespace

QString GroupLookup::avatarURL() const
{
    return m_avatarURL.rewritten();
}

QString GroupLookup::avatarThumbnailURL() const
{
    return m_avatarThumbnailURL.rewritten();
}

QStringList GroupLookup::requiredKeys()
{
    return {kJID, kName, kDescription, kAvatarURL, kMembersCount, kJoinToken};
}

bool GroupLookup::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

bool GroupLookup::fromJson(const QJsonObject &json)
{
    if (!hasRequiredKeys(json))
        return false;
    m_jid = JsonRead::text(json, kJID);
    m_name = JsonRead::text(json, kName);
    m_description = JsonRead::text(json, kDescription);
    m_joinToken = JsonRead::text(json, kJoinToken);
    // The reply carries one avatar, which serves as the thumbnail as well.
    m_avatarURL = JsonRead::text(json, kAvatarURL);
    // Passes on the stored() text instead of the getter's rewritten one, so that both fields start
    // from the same value.
    m_avatarThumbnailURL = m_avatarURL.stored();
    m_membersCount = JsonRead::decimalInt(JsonRead::text(json, kMembersCount));
    return true;
}

QJsonObject GroupLookup::toJson() const
{
    // The one avatar key is filled from the thumbnail, which equals the avatar after fromJson()
    // but can differ once a setter was used.
    return QJsonObject{
        {kJID, m_jid},
        {kName, m_name},
        {kDescription, m_description},
        {kAvatarURL, avatarThumbnailURL()},
        {kMembersCount, m_membersCount},
        {kJoinToken, m_joinToken},
    };
}

bool GroupLookup::operator==(const GroupLookup &other) const
{
    return m_jid == other.m_jid && m_name == other.m_name
            && m_description == other.m_description && avatarURL() == other.avatarURL()
            && avatarThumbnailURL() == other.avatarThumbnailURL()
            && m_joinToken == other.m_joinToken && m_membersCount == other.m_membersCount;
}
