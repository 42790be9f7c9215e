/*
 * Runs a user's core and its chat partners against the local web and chat servers. prepareServers
 * comes first, because it leaves the user name, certificate path and web address in process-wide
 * state for the core. The constructor then joins manager and web API in a loop: the manager's
 * start signal drives the API, and results, reports and refusals come back to the manager. Answers
 * meant for the interface are appended to the inherited log.
 */
#include "support/CoreOnServers.h"

#include "managers/messaging/XMPPManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessagePair.h"
#include "runtime/Globals.h"
#include "localstack/ProsodyRig.h"
#include "support/WebApiServerRig.h"
#include "webapi/WebApiMetaTypes.h"
#include "xmpp/ServerInfo.h"

#include <QtTest>

bool CoreOnServers::prepareServers(ProsodyRig &rig, WebApiServerRig &web, const QString &password,
                                   const QString &peer, const QString &peerPassword, QString *error)
{
    // Signal spies and queued connections can only carry argument types that are registered.
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
    qRegisterMetaType<QXmppClient::State>("QXmppClient::State");
    if (!web.isReady()) {
        *error = QStringLiteral("the test web server did not start");
        return false;
    }
    web.seedSession();
    const QString user = web.service.issuedUsername();
    // The first failing step skips the rest, and the rig's own error text goes to the caller.
    if (!rig.start() || !rig.addAccount(user, password) || !rig.addAccount(peer, peerPassword)) {
        *error = rig.errorString();
        return false;
    }
    Globals::setUserName(user);
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
    qputenv("KELVANI_WEBAPI_URL", web.server.baseUrl().toUtf8());
    web.service.setChatServers({rig.serverRecord(user, password)});
    return true;
}

CoreOnServers::CoreOnServers()
{
    QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
    QObject::connect(&api, &KelvaniWebApi::salamVariables, &manager, &Manager::salamVariables);
    QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &Manager::replyReport);
    QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &Manager::result);
    QObject::connect(api.handler(), &ProcedureHandler::replyRefused, &manager, &Manager::replyRefused);
    QObject::connect(&manager, &CommandReceiver::commandResponse, &manager,
                     [this](Command command, QVariant value) { answers.append({int(command), value}); });
}

CoreOnServers::~CoreOnServers()
{
    // There may be no messaging manager to close. A close that times out only logs a warning, and
    // destruction goes on.
    if (XMPPManager *xmpp = manager.xmppManager()) {
        xmpp->stopChatConnection();
        if (!QTest::qWaitFor([xmpp] { return xmpp->clientState() == QXmppClient::DisconnectedState; }, WaitMs))
            qWarning("CoreOnServers: the chat connection did not close");
    }
}

bool CoreOnServers::start()
{
    QSignalSpy loaded(&manager, &AbstractManager::loadingFinished);
    manager.startLoading();
    // wait() counts only signals that arrive after it begins, so loading has to finish from the
    // event loop. This wait and the one for the clock have separate limits of 20 seconds, so start
    // can take about 40.
    if (!loaded.wait(WaitMs))
        return false;
    manager.onInitialize();
    return QTest::qWaitFor([this] { return manager.xmppManager()->calibrator().isSynced(); }, WaitMs);
}

ChatPeer::ChatPeer()
{
    handler.setChatClient(&client);
    QObject::connect(&client, &KelvaniXMPPClient::receivedKelvani, &client, [this](const Message &m) { arrived << m; });
}

bool ChatPeer::signIn(const ServerInfo &info)
{
    QSignalSpy up(&handler, &XMPPConnectionHandler::connected);
    return handler.connectToServerUsingInfo(info) && up.wait(CoreOnServers::WaitMs);
}

bool ChatPeer::send(Message message, const QString &to)
{
    // The recipient travels in the from field, as SendMessage takes no separate address.
    message.setFrom(to);
    // The message is a copy, so an id made here never reaches the caller; one who needs it sets it
    // beforehand.
    if (message.messageId().isEmpty())
        message.generateMessageId();
    QSignalSpy sent(&client, &KelvaniXMPPClient::messageSent);
    return client.SendMessage(message) && sent.wait(CoreOnServers::WaitMs);
}

QList<Message> ChatPeer::arrivedOfMinorType(int minorType) const
{
    QList<Message> found;
    for (const Message &m : arrived) {
        if (m.minorType() == minorType)
            found << m;
    }
    return found;
}
