#include "xmpp/MUCExtention.h"

bool MUCExtention::handleStanza(const QDomElement &element)
{
    return QXmppMucManager::handleStanza(element);
}

QString MUCExtention::roomJid(const QString &groupId, const QString &groupHost)
{
    return groupId + QLatin1Char('@') + groupHost;
}
