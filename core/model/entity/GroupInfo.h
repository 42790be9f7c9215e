#pragma once

#include "model/file/FileServerUrl.h"
#include "model/entity/MemberRole.h"

#include <QHash>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One private group as the web API delivers it and the group manager stores it, keyed by
// its group JID, with two flags that exist only on this device. A copy holds the
// file-server-rewritten avatar URLs.
class GroupInfo
{
public:
    GroupInfo() = default;
    explicit GroupInfo(const QJsonObject &json);

    int creationDate() const { return m_creationDate; }
    void setCreationDate(int creationDate) { m_creationDate = creationDate; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString groupAvatarThumbnailURL() const;
    void setGroupAvatarThumbnailURL(const QString &url) { m_groupAvatarThumbnailURL = url; }
    QString groupAvatarURL() const;
    void setGroupAvatarURL(const QString &url) { m_groupAvatarURL = url; }
    QString groupJID() const { return m_groupJID; }
    void setGroupJID(const QString &groupJID) { m_groupJID = groupJID; }
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &groupName) { m_groupName = groupName; }
    int membersCount() const { return m_membersCount; }
    void setMembersCount(int membersCount) { m_membersCount = membersCount; }
    MemberRole::Type myRole() const { return m_myRole; }
    void setMyRole(const MemberRole::Type &myRole) { m_myRole = myRole; }
    // Local only: the user silenced the group.
    bool mute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    // Local only: the user left the group or was removed from it.
    bool removed() const { return m_removed; }
    void setRemoved(bool removed) { m_removed = removed; }

    // Empty when the group JID is empty; clear empties the group JID only.
    bool isEmpty() const { return m_groupJID.isEmpty(); }
    void clear() { m_groupJID.clear(); }

    // Takes the two local flags of other, so that they survive a refresh from the server.
    void copyLocalFlags(const GroupInfo &other);

    QJsonObject toJson() const;
    // False, record unchanged, when a required key is missing.
    bool fromJson(const QJsonObject &json);
    // The wire form plus "_mute" and "_removed".
    QJsonObject toDBJson() const;
    bool fromDBJson(const QJsonObject &json);

    static QStringList requiredKeys();

private:
    int m_creationDate = 0;
    QString m_description;
    FileServerUrl m_groupAvatarThumbnailURL;
    FileServerUrl m_groupAvatarURL;
    QString m_groupJID;
    QString m_groupName;
    int m_membersCount = 0;
    MemberRole::Type m_myRole = MemberRole::None;
    bool m_mute = false;
    bool m_removed = false;
};

Q_DECLARE_METATYPE(GroupInfo)
