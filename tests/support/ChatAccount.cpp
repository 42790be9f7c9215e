/*
 * Runs one chat client against the private server and sorts its log into stanzas written and
 * stanzas read. The constructor wires the handler and logger, so the traffic of a later signIn is
 * already in both lists.
 */
#include "support/ChatAccount.h"

#include "runtime/DeviceInfoProvider.h"
#include "localstack/ProsodyRig.h"
#include "xmpp/ServerInfo.h"

#include <QSignalSpy>

namespace {

const int kSignInWaitMs = 15000;

} // namespace

ChatAccount::ChatAccount()
{
    handler.setChatClient(&client);
    // Signal logging makes the logger emit message(), which the lambda below depends on.
    logger.setLoggingType(QXmppLogger::SignalLogging);
    logger.setMessageTypes(QXmppLogger::AnyMessage);
    client.setLogger(&logger);
    QObject::connect(&logger, &QXmppLogger::message, [this](QXmppLogger::MessageType type, const QString &text) {
        if (type == QXmppLogger::SentMessage)
            sent << text;
        else if (type == QXmppLogger::ReceivedMessage)
            received << text;
    });
}

bool ChatAccount::signIn(const ProsodyRig &rig, const QString &user, const QString &password, const QString &device,
                         const QString &host)
{
    QJsonObject record = rig.serverRecord(user, password, QStringLiteral("tls"), QStringLiteral("plain"));
    // An empty host keeps the Hostname from the rig's record.
    if (!host.isEmpty())
        record.insert(QStringLiteral("Hostname"), host);
    ServerInfo info;
    info.fromJson(record);
    // The resource follows the device id when the connection is made.
    DeviceInfoProvider::setStoredDeviceId(device);
    QSignalSpy up(&handler, &XMPPConnectionHandler::connected);
    // An attempt refused at once returns false without the wait of up to 15 seconds.
    return handler.connectToServerUsingInfo(info) && up.wait(kSignInWaitMs);
}
