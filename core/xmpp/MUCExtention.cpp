/*
 * Ties an occupant address back to a room the client holds, by cutting it into room and nickname
 * and searching the manager's room list. Room addresses match in any case, nicknames only exactly.
 */
#include "xmpp/MUCExtention.h"

#include <QXmppUtils.h>

#include <algorithm>

bool MUCExtention::handleStanza(const QDomElement &element)
{
    return QXmppMucManager::handleStanza(element);
}

QString MUCExtention::roomJid(const QString &groupId, const QString &groupHost)
{
    return groupId + QLatin1Char('@') + groupHost;
}

QString MUCExtention::memberAddress(const QString &occupantJid, const QString &ownBareJid) const
{
    const QString room = QXmppUtils::jidToBareJid(occupantJid);
    const QString nickname = QXmppUtils::jidToResource(occupantJid);
    // An address without a resource is the room itself, so there is no occupant to look up.
    if (nickname.isEmpty())
        return QString();
    const QList<QXmppMucRoom *> known = rooms();
    for (const QXmppMucRoom *each : known) {
        if (each->jid().compare(room, Qt::CaseInsensitive) != 0)
            continue;
        // The room holds a nickname for one occupant only, and for the client once it joined.
        if (nickname == each->nickName())
            return each->isJoined() ? ownBareJid : QString();
        // Drops the resource of the real address: "ann@host/phone" gives "ann@host", and an empty
        // one stays empty.
        return QXmppUtils::jidToBareJid(each->participantFullJid(occupantJid));
    }
    return QString();
}

bool MUCExtention::isOwnOccupant(const QString &occupantJid) const
{
    const QString room = QXmppUtils::jidToBareJid(occupantJid);
    const QString nickname = QXmppUtils::jidToResource(occupantJid);
    const QList<QXmppMucRoom *> known = rooms();
    // Without the empty check, a bare room address would match a room whose nickname is unset.
    return std::any_of(known.cbegin(), known.cend(), [&](const QXmppMucRoom *each) {
        return each->isJoined() && each->jid().compare(room, Qt::CaseInsensitive) == 0
            && !nickname.isEmpty() && nickname == each->nickName();
    });
}
