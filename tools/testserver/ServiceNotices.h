#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// What the service tells an account through the chat server itself: that it is a group's
// member now, from the group's address on the chat host, and a channel's new post, from the
// channel's address; and what it tells a group's room: that an administrator removed a
// member, in the administrator's name. Each notice is a line of JSON appended to the
// file the chat server reads on and sends from (`ProsodyRig::serviceNoticesPath`). Owned by
// whoever serves the groups; their thread.
class ServiceNotices
{
public:
    // `path` empty: no chat server listens, nothing is told. `roomHost` empty: no room
    // notice is told.
    ServiceNotices(const QString &path, const QString &chatHost, const QString &roomHost = QString());

    // Tells `username` that it is a member of `groupJid` with `role` (the role's word), as an
    // invitation; false when the notice could not be written.
    bool invite(const QString &groupJid, const QString &username, const QString &role) const;
    // Hands `username` a post of `channelId` as the archive keeps it ("MESSAGE_ID",
    // "MESSAGE_BODY", "SEND_TIME_IN_GMT" ...): the stanza carries the post's id and every
    // other key as a body of its own, the text as the plain body; the author is the
    // channel's address. False when the notice could not be written.
    bool post(const QString &channelId, const QString &username, const QJsonObject &post) const;
    // Tells the room of `groupJid` that `remover` removed `member`, as `remover`'s own word
    // in the room: every member there hears it but `remover`, whose client showed it at
    // once; the removed member too, who is still in the room. False when the notice could
    // not be written.
    bool removal(const QString &groupJid, const QString &member, const QString &remover) const;

private:
    using Bodies = QList<QPair<QString, QString>>;
    bool append(const QString &sender, const QString &username, const QString &id, const Bodies &bodies) const;
    // One line: the addressing keys, the id and the bodies.
    bool appendLine(QJsonObject notice, const QString &id, const Bodies &bodies) const;

    QString m_path;
    QString m_chatHost;
    QString m_roomHost;
};
