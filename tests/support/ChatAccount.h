#pragma once

#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/XMPPConnectionHandler.h"

#include <QStringList>
#include <QXmppLogger.h>

class ProsodyRig;

// One messaging client of an account with its connection handler, as the messaging manager
// holds them, and every stanza it writes and reads, for tests against a `ProsodyRig`. Test
// thread.
struct ChatAccount {
    KelvaniXMPPClient client;
    XMPPConnectionHandler handler;
    QXmppLogger logger;
    QStringList sent;
    QStringList received;

    ChatAccount();
    // Signs in on the rig over STARTTLS under the resource of `device` (each client of an
    // account needs its own) and waits until connected; false when that failed. `host` is
    // the account's host when it is not the chat host (a bot on `ProsodyRig::botHost`).
    bool signIn(const ProsodyRig &rig, const QString &user, const QString &password, const QString &device,
                const QString &host = QString());
    int sentCount(const QString &part) const { return sent.join(QString()).count(part); }
    int receivedCount(const QString &part) const { return received.join(QString()).count(part); }
};
