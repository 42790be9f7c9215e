/*
 * Carries the result of a channel lookup as a plain value that is filled through the setters or in
 * one go by fromJson. The join token is held as a pair, a presence flag and a text, and toJson
 * looks at the flag alone to decide whether the token is written. The avatar fields take the URL
 * as given and rewrite it when it is read.
 */
#pragma once

#include "model/file/FileServerUrl.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A channel that a lookup found, as the lookup answer carries it to the interface. A copy
// holds the file-server-rewritten avatar URLs.
class ChannelLookup
{
public:
    ChannelLookup() = default;

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    // The channel's public handle.
    QString link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    QString avatarURL() const;
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    QString avatarThumbnailURL() const;
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    qint32 membersCount() const { return m_membersCount; }
    void setMembersCount(const qint32 &membersCount) { m_membersCount = membersCount; }
    quint32 creationDate() const { return m_creationDate; }
    void setCreationDate(const quint32 &creationDate) { m_creationDate = creationDate; }
    QString ownerUsername() const { return m_ownerUsername; }
    void setOwnerUsername(const QString &ownerUsername) { m_ownerUsername = ownerUsername; }
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &categoryId) { m_categoryId = categoryId; }
    bool replyAllowed() const { return m_replyAllowed; }
    void setReplyAllowed(bool replyAllowed) { m_replyAllowed = replyAllowed; }
    // Whether the lookup carried a join token.
    bool hasJoinToken() const { return m_hasJoinToken; }
    // The flag and the token are set separately: setJoinToken does not raise the flag, and without
    // it toJson leaves the token out. Code that fills the record by hand must set both.
    void setHasJoinToken(bool hasJoinToken) { m_hasJoinToken = hasJoinToken; }
    QString joinToken() const { return m_joinToken; }
    void setJoinToken(const QString &joinToken) { m_joinToken = joinToken; }

    // Static, so a caller can test an answer before it has a record to fill. A key added to this
    // list makes fromJson refuse answers without it.
    static QStringList requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);

    // False, record unchanged, when a required key is missing.
    bool fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

private:
    QString m_id;
    QString m_link;
    QString m_name;
    QString m_description;
    FileServerUrl m_avatarURL;
    FileServerUrl m_avatarThumbnailURL;
    qint32 m_membersCount = 0;
    quint32 m_creationDate = 0;
    QString m_ownerUsername;
    QString m_categoryId;
    bool m_replyAllowed = false;
    bool m_hasJoinToken = false;
    QString m_joinToken;
};

// Lets the record travel inside a QVariant, which needs the public default constructor and copying
// to stay available.
Q_DECLARE_METATYPE(ChannelLookup)
