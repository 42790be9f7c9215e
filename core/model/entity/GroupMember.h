#pragma once

#include "model/entity/MemberRole.h"
#include "model/entity/Profile.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One member of a group with the member's role and public profile, keyed by username.
class GroupMember
{
public:
    GroupMember() = default;
    explicit GroupMember(const QString &username) : m_username(username) {}

    // Whether the signed-in user added this member.
    bool addedByMe() const { return m_addedByMe; }
    void setAddedByMe(bool addedByMe) { m_addedByMe = addedByMe; }
    int lastActivity() const { return m_lastActivity; }
    void setLastActivity(int lastActivity) { m_lastActivity = lastActivity; }
    // Whether this session knows the member to be online now (the own user, or one whose
    // presence says so). Never on the wire nor in the store: the server's last activity
    // is stale for a member who is online.
    bool online() const { return m_online; }
    void setOnline(bool online) { m_online = online; }
    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }
    MemberRole::Type role() const { return m_role; }
    void setRole(const MemberRole::Type &role) { m_role = role; }
    Profile profile() const { return m_profile; }
    void setProfile(const Profile &profile) { m_profile = profile; }
    // Sets the embedded profile's nickname only (the address-book name of a contact).
    void setNickname(const QString &nickname) { m_profile.setNickname(nickname); }
    // Reads the embedded profile from its wire form; the result is not kept.
    void setProfileFromJson(const QJsonObject &json);

    QJsonObject toJson() const;
    // Every key is required: false, member unchanged, when one is missing.
    bool fromJson(const QJsonObject &json);

    static QStringList requiredKeys();

private:
    bool m_addedByMe = false;
    int m_lastActivity = 0;
    bool m_online = false;
    QString m_username;
    MemberRole::Type m_role = MemberRole::None;
    Profile m_profile;
};

Q_DECLARE_METATYPE(GroupMember)
