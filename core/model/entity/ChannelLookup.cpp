/*
 * Reads a lookup answer into a record and writes it back under the same keys. Reading is guarded
 * by one list of required keys, checked before the first field is touched, and the join token is
 * the one optional key. The avatar getters rewrite the URLs, so toJson gives out the rewritten
 * addresses, not the received ones.
 */
#include "model/entity/ChannelLookup.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

QString ChannelLookup::avatarURL() const
{
    return m_avatarURL.rewritten();
}

QString ChannelLookup::avatarThumbnailURL() const
{
    return m_avatarThumbnailURL.rewritten();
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
    // This test must stay ahead of the assignments, because a refused answer has to leave the
    // record as it was.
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
    // Presence is recorded apart from the text, so an empty token that was sent differs from no
    // token, and toJson writes the key only in the first case.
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
