#pragma once

#include "model/entity/MemberRole.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One follower of a channel as the member lists show it, keyed by username. Its URL is
// kept and returned as the server sent it.
class ChannelMemberProfile
{
public:
    ChannelMemberProfile() = default;
    explicit ChannelMemberProfile(const QJsonObject &json) { fromJson(json); }

    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &nickname) { m_nickname = nickname; }
    MemberRole::Type role() const { return m_role; }
    void setRole(const MemberRole::Type &role) { m_role = role; }
    QString avatarThumbnailURL() const { return m_avatarThumbnailURL; }
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    QString motto() const { return m_motto; }
    void setMotto(const QString &motto) { m_motto = motto; }

    // The channel word of the role.
    QString roleText() const { return memberRoleToString(m_role); }

    // Reads each of the five keys that the object holds; absent keys leave their fields.
    void fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

private:
    QString m_username;
    QString m_nickname;
    MemberRole::Type m_role = MemberRole::None;
    QString m_avatarThumbnailURL;
    QString m_motto;
};

Q_DECLARE_METATYPE(ChannelMemberProfile)
