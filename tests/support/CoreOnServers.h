#pragma once

#include "managers/Manager.h"
#include "support/AnswerLog.h"
#include "model/message/Message.h"
#include "webapi/KelvaniWebApi.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/XMPPConnectionHandler.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

class ProsodyRig;
class ServerInfo;
class WebApiServerRig;

// The user's core for tests against the private servers: the central manager on the web
// API's real road (to the test server named by KELVANI_WEBAPI_URL), wired as the core
// object wires it, with every answer to the interface written down. Test thread.
struct CoreOnServers : AnswerLog {
    static constexpr int WaitMs = 20000;

    KelvaniWebApi api;
    Manager manager;

    // Starts both servers for the user and one partner: the meta types registered, the
    // session seeded, both accounts made, the user's name, the chat server's certificate
    // and the web API's address set for the core, and "salam/" naming the chat server.
    // False, with `error`, when a step failed.
    static bool prepareServers(ProsodyRig &rig, WebApiServerRig &web, const QString &password, const QString &peer,
                               const QString &peerPassword, QString *error);

    CoreOnServers();
    // Away from the chat server before the managers go, so that it keeps what comes next.
    ~CoreOnServers();
    // Loads the managers, initialises them and waits until the chat clock is synchronised.
    bool start();
};

// Another account's messaging client, as its messaging manager holds it, keeping every
// message that arrives. Test thread.
struct ChatPeer {
    KelvaniXMPPClient client;
    XMPPConnectionHandler handler;
    QList<Message> arrived;

    ChatPeer();
    bool signIn(const ServerInfo &info);
    // Sends one message to `to` (an id given when it has none) and waits for the server's
    // acknowledgement.
    bool send(Message message, const QString &to);
    QList<Message> arrivedOfMinorType(int minorType) const;
};
