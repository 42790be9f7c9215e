#pragma once

#include "model/file/FileServerUrl.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A group that a lookup found, with the token needed to join it. A copy holds the
// file-server-rewritten avatar URLs.
class GroupLookup
{
public:
    GroupLookup() = default;

    QString jid() const { return m_jid; }
    void setJid(const QString &jid) { m_jid = jid; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString avatarURL() const;
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    QString avatarThumbnailURL() const;
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    QString joinToken() const { return m_joinToken; }
    void setJoinToken(const QString &joinToken) { m_joinToken = joinToken; }
    int membersCount() const { return m_membersCount; }
    void setMembersCount(int membersCount) { m_membersCount = membersCount; }

    static QStringList requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);

    // False, record unchanged, when a required key is missing.
    bool fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // All seven fields equal, the avatar URLs compared rewritten.
    bool operator==(const GroupLookup &other) const;
    bool operator!=(const GroupLookup &other) const { return !(*this == other); }

private:
    QString m_jid;
    QString m_name;
    QString m_description;
    FileServerUrl m_avatarURL;
    FileServerUrl m_avatarThumbnailURL;
    QString m_joinToken;
    int m_membersCount = 0;
};

Q_DECLARE_METATYPE(GroupLookup)
