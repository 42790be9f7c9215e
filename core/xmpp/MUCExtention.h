#pragma once

#include <QXmppMucManager.h>

// The group rooms of the messaging client: the library's room manager, with the room of
// a group named by its id and the chat-server record's group host. Owned by the client
// as an installed extension; core thread.
class MUCExtention : public QXmppMucManager
{
    Q_OBJECT

public:
    MUCExtention() = default;
    ~MUCExtention() override = default;

    bool handleStanza(const QDomElement &element) override;

    // The room address of a group: its id, "@", the group host.
    static QString roomJid(const QString &groupId, const QString &groupHost);

    // The bare address a room vouches for behind one of its occupants (room "/" nickname):
    // `ownBareJid` for the client's own nickname in a room it joined, else the real address the occupant's
    // presence shows. Empty when the room shows none (an anonymous room, an occupant gone)
    // or is none of the client's: a nickname is its occupant's own choice and names nobody.
    QString memberAddress(const QString &occupantJid, const QString &ownBareJid) const;
    // The client's own occupant in a room it joined: the room's address and the nickname
    // the client joined with.
    bool isOwnOccupant(const QString &occupantJid) const;
};
