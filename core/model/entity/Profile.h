#pragma once

#include "model/file/FileServerUrl.h"
#include "runtime/AbstractJsonable.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

// A user's public profile as the web API delivers it, keyed by the member id. A value:
// a copy holds the file-server-rewritten avatar URLs.
class Profile : public AbstractJsonable
{
public:
    Profile() = default;
    explicit Profile(const QJsonObject &json);
    ~Profile() override = default;

    QString memberID() const { return m_memberID; }
    void setMemberID(const QString &memberID) { m_memberID = memberID; }
    // The server's text, never interpreted; written back unchanged.
    QString canReply() const { return m_canReply; }
    void setCanReply(const QString &canReply) { m_canReply = canReply; }
    QString avatarURL() const;
    void setAvatarURL(const QString &url) { m_avatarURL = url; }
    QString avatarThumbnailURL() const;
    void setAvatarThumbnailURL(const QString &url) { m_avatarThumbnailURL = url; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &nickname) { m_nickname = nickname; }
    QString motto() const { return m_motto; }
    void setMotto(const QString &motto) { m_motto = motto; }
    QString kelvaniId() const { return m_kelvaniId; }
    void setKelvaniId(const QString &kelvaniId) { m_kelvaniId = kelvaniId; }
    bool officialUser() const { return m_officialUser; }
    void setOfficialUser(bool officialUser) { m_officialUser = officialUser; }
    // "1" or "0", the wire spelling of the official flag.
    QString officialUserText() const;
    // Local only: the user is in the signed-in user's address book.
    bool isMyContact() const { return m_isMyContact; }
    void setIsMyContact(bool isMyContact) { m_isMyContact = isMyContact; }

    QDateTime lastActivityTime() const { return m_lastActivityTime; }
    void setLastActivityTime(const QDateTime &time) { m_lastActivityTime = time; }
    void setLastActivity(const QDateTime &time) { m_lastActivityTime = time; }
    // Whole seconds since the epoch.
    void setLastActivitySeconds(qint64 seconds);
    // The wire text: whole seconds since the epoch in decimal; "0" when unset.
    QString lastActivity() const;

    void clear() override;
    bool isEmpty() const override { return m_memberID.isEmpty(); }

    QJsonObject toJson() const override;
    // Reads every field but the my-contact flag; true when the member id is not empty.
    bool fromJson(const QJsonObject &json) override;

private:
    QString m_memberID;
    QString m_canReply;
    FileServerUrl m_avatarURL;
    FileServerUrl m_avatarThumbnailURL;
    QString m_nickname;
    QString m_motto;
    QString m_kelvaniId;
    bool m_officialUser = false;
    bool m_isMyContact = false;
    QDateTime m_lastActivityTime;
};

Q_DECLARE_METATYPE(Profile)
