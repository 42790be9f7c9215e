#pragma once

#include "model/file/FileServerUrl.h"
#include "model/entity/MemberRole.h"
#include "runtime/AbstractDBJsonable.h"

#include <QHash>
#include <QJsonArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One channel as the web API delivers it and the channel manager stores it, keyed by its
// channel id, with the user's mute choice that exists only on this device. A copy holds
// the file-server-rewritten avatar URLs.
class ChannelInfo : public AbstractDBJsonable
{
public:
    ChannelInfo() = default;
    ~ChannelInfo() override = default;

    QString channelID() const { return m_channelID; }
    void setChannelID(const QString &channelID) { m_channelID = channelID; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString avatarURL() const;
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    QString avatarThumbnailURL() const;
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    // The channel's market category.
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &categoryId) { m_categoryId = categoryId; }
    // Whole seconds since the epoch.
    quint32 creationDate() const { return m_creationDate; }
    void setCreationDate(const quint32 &creationDate) { m_creationDate = creationDate; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // "1" when the user follows the channel.
    QString followed() const { return m_followed; }
    void setFollowed(const QString &followed) { m_followed = followed; }
    QString ownerUsername() const { return m_ownerUsername; }
    void setOwnerUsername(const QString &ownerUsername) { m_ownerUsername = ownerUsername; }
    MemberRole::Type myRole() const { return m_myRole; }
    void setMyRole(const MemberRole::Type &myRole) { m_myRole = myRole; }
    // The number of followers; all bits set when a reply left it out.
    quint32 membersCount() const { return m_membersCount; }
    void setMembersCount(const quint32 &membersCount) { m_membersCount = membersCount; }
    // "1" when followers may reply to posts, "0" otherwise.
    QString replyAllowed() const { return m_replyAllowed; }
    void setReplyAllowed(const QString &replyAllowed) { m_replyAllowed = replyAllowed; }
    void setReplyAllowed(bool replyAllowed);
    QStringList admins() const { return m_admins; }
    void setAdmins(const QStringList &admins) { m_admins = admins; }
    void addAdmin(const QString &username) { m_admins.append(username); }
    // Local only: the user silenced the channel.
    bool muted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }
    // The channel's public handle.
    QString link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }
    // The flag words the server attaches to the channel.
    QJsonArray flags() const { return m_flags; }
    void setFlags(const QJsonArray &flags) { m_flags = flags; }

    // True when the flags hold the word "OFFICIAL".
    bool isOfficial() const;
    // Takes the mute choice of another record of the same channel.
    void copyMuted(const ChannelInfo &other) { m_muted = other.m_muted; }
    // Channel id, name, avatars, description, reply rule and link all equal.
    bool hasSameEditableData(const ChannelInfo &other) const;

    // Every field to the value a reply without its key gives.
    void clear() override;
    bool isEmpty() const override { return m_channelID.isEmpty(); }

    QJsonObject toJson() const override;
    // No key is required; true when the channel id read is not empty.
    bool fromJson(const QJsonObject &json) override;
    // The wire form plus "_Muted".
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;

    static constexpr quint32 MissingMembersCount = 0xFFFFFFFFu;

private:
    QString m_channelID;
    QString m_name;
    FileServerUrl m_avatarURL;
    FileServerUrl m_avatarThumbnailURL;
    QString m_categoryId;
    quint32 m_creationDate = 0;
    QString m_description;
    QString m_followed;
    QString m_ownerUsername;
    MemberRole::Type m_myRole = MemberRole::None;
    quint32 m_membersCount = 0;
    QString m_replyAllowed;
    QStringList m_admins;
    bool m_muted = false;
    QString m_link;
    QJsonArray m_flags;
};

Q_DECLARE_METATYPE(ChannelInfo)
