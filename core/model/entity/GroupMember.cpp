/*
 * Converts a group member, with its embedded profile, to and from JSON. The key check comes before
 * any assignment, and the online flag takes no part in either direction, so a read leaves it as it
 * was.
 */
#include "model/entity/GroupMember.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

namespace {

const QString kAddedByMe = QStringLiteral("AddedByMe");
const QString kProfile = QStringLiteral("Profile");

} // namespace

// A refused profile is not reported, so fromJson() can return true for a member whose profile was
// not read.
void GroupMember::setProfileFromJson(const QJsonObject &json)
{
    m_profile.fromJson(json);
}

QStringList GroupMember::requiredKeys()
{
    return {kAddedByMe, kLastActivity, kProfile, kRole, kUsername};
}

QJsonObject GroupMember::toJson() const
{
    return QJsonObject{
        {kAddedByMe, m_addedByMe ? 1 : 0},
        {kLastActivity, m_lastActivity},
        {kProfile, m_profile.toJson()},
        {kRole, groupRoleToString(m_role)},
        {kUsername, m_username},
    };
}

bool GroupMember::fromJson(const QJsonObject &json)
{
    // A member without one of the keys must not leave a half-updated record.
    if (!JsonRead::hasKeys(json, requiredKeys()))
        return false;
    const QJsonValue addedByMe = json.value(kAddedByMe);
    // Only a JSON number counts, matching the 1 or 0 that toJson() writes: 1 gives true, while the
    // string "1" or a JSON true gives false.
    m_addedByMe = addedByMe.isDouble() && JsonRead::stringOrWholeInt(addedByMe) != 0;
    const QJsonValue lastActivity = json.value(kLastActivity);
    // A value of another type, such as null, satisfies the key check but keeps the earlier last
    // activity.
    if (lastActivity.isString() || lastActivity.isDouble())
        m_lastActivity = JsonRead::stringOrWholeInt(lastActivity);
    setProfileFromJson(json.value(kProfile).toObject());
    m_role = groupRoleFromString(JsonRead::text(json, kRole));
    m_username = JsonRead::text(json, kUsername);
    return true;
}
