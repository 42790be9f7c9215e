// 1,000 one-to-one messages queued at once and drained by the messaging manager to a
// private prosody on loopback over STARTTLS: each leaves only after the previous one was
// acknowledged by the server's stream-management count, and every one is stored, taken
// from the stored list and forgotten on the way. Prints the time from the first message
// queued to the last acknowledgement, per message, against the aim of 3 s in all, and
// checks that the peer got every message once. The databases live in Qt's test-mode
// folders, never in the user's own.
#include "BenchSupport.h"

#include "managers/messaging/XMPPManager.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "localstack/ProsodyRig.h"
#include "xmpp/ServerInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

const int kMessages = 1000;
const double kAimMs = 3000.0;
const QString kUser = QStringLiteral("bench_sender");
const QString kPeer = QStringLiteral("bench_peer");
const QString kPassword = QStringLiteral("bench-pw");

ServerInfo record(const ProsodyRig &rig, const QString &user)
{
    ServerInfo info;
    info.fromJson(rig.serverRecord(user, kPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    return info;
}

int fail(const char *what)
{
    std::printf("bench_sendqueue: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ProsodyRig rig;
    if (!rig.start() || !rig.addAccount(kUser, kPassword) || !rig.addAccount(kPeer, kPassword))
        return fail(qPrintable(QStringLiteral("prosody: ") + rig.errorString()));
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
    Globals::setUserName(kUser);
    DataBase().remove(QStringLiteral("xmppManagerDBname"));

    KelvaniXMPPClient peer;
    XMPPConnectionHandler peerHandler;
    peerHandler.setChatClient(&peer);
    QSet<QString> arrived;
    int arrivals = 0;
    QObject::connect(&peer, &KelvaniXMPPClient::receivedKelvani, [&](const Message &m) {
        arrived.insert(m.messageId());
        ++arrivals;
    });
    if (!peerHandler.connectToServerUsingInfo(record(rig, kPeer))
        || !runUntil([&peer] { return peer.isConnected(); }, 15000))
        return fail("the peer did not connect");

    XMPPManager xmpp;
    xmpp.startLoading();
    int acknowledged = 0;
    int failed = 0;
    QObject::connect(&xmpp, &XMPPManager::messageSent, [&acknowledged] { ++acknowledged; });
    QObject::connect(&xmpp, &XMPPManager::messageSendFailed, [&failed] { ++failed; });
    if (!xmpp.connectionHandler().connectToServerUsingInfo(record(rig, kUser))
        || !runUntil([&xmpp] { return xmpp.calibrator().isSynced(); }, 15000))
        return fail("the sender did not connect and calibrate");

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kMessages; ++i) {
        Message message(MessageMajorType::SimpleChat, kUser, kPeer, QStringLiteral("bench message %1").arg(i));
        message.setMessageId(QStringLiteral("bench-%1").arg(i));
        xmpp.sendMessage(message);
    }
    const double queuedMs = timer.nsecsElapsed() / 1e6;
    const bool drained = runUntil([&] { return acknowledged + failed == kMessages; }, 120000);
    const double drainedMs = timer.nsecsElapsed() / 1e6;
    if (!drained)
        std::printf("bench_sendqueue: the queue did not drain within 120 s\n");
    if (!runUntil([&] { return arrived.size() == kMessages; }, 10000))
        std::printf("bench_sendqueue: not every message reached the peer\n");

    std::printf("%d messages queued in %.1f ms, drained (%d acknowledged, %d failed) in %.1f ms: "
                "%.2f ms per message; aim %.0f ms in all, %.2f of the aim; the peer got %d distinct "
                "in %d arrivals\n",
                kMessages, queuedMs, acknowledged, failed, drainedMs, drainedMs / kMessages, kAimMs,
                drainedMs / kAimMs, int(arrived.size()), arrivals);
    return acknowledged == kMessages && arrived.size() == kMessages && arrivals == kMessages ? 0 : 1;
}
