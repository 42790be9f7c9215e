#pragma once

#include <QXmppClientExtension.h>

#include <functional>

// Keeps the requests ("iq" of type "get" or "set") of senders the user does not talk with
// from reaching the XMPP library, which answers a ping and refuses what it does not know in
// its own words: either answer, and silence too, tells the sender that the user is online.
// Such a request is taken here and answered, with a warning, as the server answers one for
// a resource that is not connected: "service-unavailable" and nothing more. Installed by
// the messaging client before its other extensions; core thread.
class RequestGate : public QXmppClientExtension
{
    Q_OBJECT

public:
    // `mayAsk` says whether a sender (its address as the server stamped it) may have an
    // answer.
    explicit RequestGate(std::function<bool(const QString &senderJid)> mayAsk);

    bool handleStanza(const QDomElement &element) override;

private:
    std::function<bool(const QString &)> m_mayAsk;
};
