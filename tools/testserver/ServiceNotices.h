#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the service tells an account through the chat server itself: that it is a group's
// member now, from the group's address on the chat host. Each notice is a line of JSON appended to the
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

private:
    using Bodies = QList<QPair<QString, QString>>;
    bool append(const QString &sender, const QString &username, const Bodies &bodies) const;

    QString m_path;
    QString m_chatHost;
};
