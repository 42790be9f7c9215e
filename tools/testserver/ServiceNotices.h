#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// What the service tells an account through the chat server itself: that it is a group's
// member now, from the group's address on the chat host, and a channel's new post, from the
// channel's address. Each notice is a line of JSON appended to the
// file the chat server reads on and sends from (`ProsodyRig::serviceNoticesPath`). Owned by
// whoever serves the groups; their thread.
class ServiceNotices
{
public:
    // `path` empty: no chat server listens, nothing is told.
    ServiceNotices(const QString &path, const QString &chatHost);

    // Tells `username` that it is a member of `groupJid` with `role` (the role's word), as an
    // invitation; false when the notice could not be written.
    bool invite(const QString &groupJid, const QString &username, const QString &role) const;
    // Hands `username` a post of `channelId` as the archive keeps it ("MESSAGE_ID",
    // "MESSAGE_BODY", "SEND_TIME_IN_GMT" ...): the stanza carries the post's id and every
    // other key as a body of its own, the text as the plain body; the author is the
    // channel's address. False when the notice could not be written.
    bool post(const QString &channelId, const QString &username, const QJsonObject &post) const;

private:
    using Bodies = QList<QPair<QString, QString>>;
    bool append(const QString &sender, const QString &username, const QString &id, const Bodies &bodies) const;

    QString m_path;
    QString m_chatHost;
};
