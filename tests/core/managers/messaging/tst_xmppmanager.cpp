#include "managers/messaging/XMPPManager.h"
#include "model/control/MessageBreaker.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "support/LogCapture.h"
#include "runtime/DataBase.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/StorageHealth.h"
#include "localstack/ProsodyRig.h"
#include "support/TestSupport.h"
#include "support/WebApiServerRig.h"
#include "webapi/KelvaniWebApi.h"
#include "xmpp/ServerInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QSslSocket>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("u-test-chat-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("bob-chat-pw");
const QString kDatabaseName = QStringLiteral("xmppManagerDBname");
// Beside the database's folder: the last acknowledged message.
const QString kAcknowledgedMarkSuffix = QStringLiteral(".acknowledged");
const int kWaitMs = 15000;
// The strict server's limit on a stanza, as small as prosody allows.
constexpr int kStrictStanzaLimit = 10000;

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// The messaging manager on the web API's real road to the test server, wired as the
// central manager and the core object wire it.
struct Messaging {
    KelvaniWebApi api;
    XMPPManager xmpp;

    Messaging()
    {
        QObject::connect(&xmpp, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(&api, &KelvaniWebApi::salamVariables, &xmpp, [this](const QString &auth, const QString &method) {
            xmpp.setSalamAuthValue(auth);
            xmpp.setSalamEncMethod(method);
        });
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &xmpp, &XMPPManager::processReply);
        QObject::connect(api.handler(), &ProcedureHandler::result, &xmpp, &XMPPManager::result);
        xmpp.startLoading();
    }
    bool waitUntilSynced() { return waitFor([this] { return xmpp.calibrator().isSynced(); }); }
    // Connected with the record given, its clock measured.
    bool connectAndSync(const ServerInfo &record)
    {
        return xmpp.connectionHandler().connectToServerUsingInfo(record) && waitUntilSynced();
    }
};

// The other side of the chats: a bare messaging client.
struct Peer {
    KelvaniXMPPClient client;
    XMPPConnectionHandler handler;
    QStringList arrived;

    Peer() { handler.setChatClient(&client); }
    bool signIn(const ServerInfo &info)
    {
        QObject::connect(&client, &KelvaniXMPPClient::receivedKelvani, &client,
                         [this](const Message &m) { arrived << m.messageId(); });
        QSignalSpy up(&handler, &XMPPConnectionHandler::connected);
        return handler.connectToServerUsingInfo(info) && up.wait(kWaitMs);
    }
};

Message textMessage(const QString &id)
{
    Message message(MessageMajorType::SimpleChat, QString(), kPeer, QStringLiteral("text of ") + id);
    message.setMessageId(id);
    return message;
}

QStringList ids(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list << arguments.first().value<Message>().messageId();
    return list;
}

// The newest write-ahead log of a leveldb folder.
QString newestLog(const QString &folder)
{
    QStringList logs = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    return logs.isEmpty() ? QString() : folder + QLatin1Char('/') + logs.last();
}

// Where each of a leveldb log's writes ends, after `from`: the lengths the log has when a
// kill stops the process between two writes. Blocks of 32 KiB hold records with a 7-byte
// header (checksum, little-endian length, type); a write is one whole record (type 1) or
// ends with its last piece (type 4); a block's tail too short for a header is padding.
QList<qint64> writeEnds(const QByteArray &log, qint64 from)
{
    constexpr int kBlock = 32768;
    constexpr int kHeader = 7;
    QList<qint64> ends;
    qint64 at = 0;
    while (at + kHeader <= log.size()) {
        const qint64 left = kBlock - at % kBlock;
        if (left < kHeader) {
            at += left;
            continue;
        }
        const int length = quint8(log.at(int(at) + 4)) | quint8(log.at(int(at) + 5)) << 8;
        const int type = quint8(log.at(int(at) + 6));
        at += kHeader + length;
        if ((type == 1 || type == 4) && at > from && at <= log.size())
            ends << at;
    }
    return ends;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

int salamRequests(const WebApiServerRig &web)
{
    int count = 0;
    for (const RecordedRequest &request : web.server.requests())
        count += request.path.startsWith("/salam/") ? 1 : 0;
    return count;
}

} // namespace

class tst_XmppManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void salamReplyConnectsAndIsRemembered();
    void failedSalamIsAskedAgain_data();
    void failedSalamIsAskedAgain();
    void messagesLeaveOneAtATime_data();
    void messagesLeaveOneAtATime();
    void aQueuedTextLeavesWhole_data();
    void aQueuedTextLeavesWhole();
    void offlineMessageLeavesAfterTheTimeSyncEcho();
    void theClockIsMeasuredAgainstTheServers_data();
    void theClockIsMeasuredAgainstTheServers();
    void messageInFlightIsSentOnceAfterRestart();
    void aKillBetweenAnyTwoWritesLosesNoMessage();
    void unstorableMessageIsReportedFailed_data();
    void unstorableMessageIsReportedFailed();
    void refusedMessageIsGivenUpAndTheQueueGoesOn_data();
    void refusedMessageIsGivenUpAndTheQueueGoesOn();
    void messageNeverAcknowledgedOnSeveralStreamsIsGivenUp();
    void streamsEndedWaitingForTheAnswerDoNotGiveUp();
    void unrecordedOutcomeHoldsTheQueue();
    void deactivationAndResetEndTheConnection_data();
    void deactivationAndResetEndTheConnection();
    void privacyNoticeOfTheAccountRereadsTheList_data();
    void privacyNoticeOfTheAccountRereadsTheList();
    // Last: it changes the device id for the rest of the run.
    void deviceChangeReconnectsUnderTheNewResource();

private:
    ServerInfo plainRecord(const QString &user, const QString &password) const;
    static ServerInfo plainRecordOn(const ProsodyRig &server, const QString &user, const QString &password);
    QString user() const;

    ProsodyRig rig;
    // A chat server that takes no stanza over 10000 bytes.
    ProsodyRig strictRig;
    WebApiServerRig web;
};

void tst_XmppManager::initTestCase()
{
    qRegisterMetaType<Message>();
    QVERIFY(web.isReady());
    web.seedSession();
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(user(), kPassword), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kPeer, kPeerPassword), qPrintable(rig.errorString()));
    strictRig.setStanzaSizeLimit(kStrictStanzaLimit);
    QVERIFY2(strictRig.start(), qPrintable(strictRig.errorString()));
    QVERIFY2(strictRig.addAccount(user(), kPassword), qPrintable(strictRig.errorString()));
    QVERIFY2(strictRig.addAccount(kPeer, kPeerPassword), qPrintable(strictRig.errorString()));
    Globals::setUserName(user());
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
}

void tst_XmppManager::init()
{
    // Each test starts without a stored record, queue or offset, on the shared server.
    DataBase().remove(kDatabaseName);
    QFile::remove(DataBase::databasePath(kDatabaseName, true) + kAcknowledgedMarkSuffix);
    qputenv("KELVANI_WEBAPI_URL", web.server.baseUrl().toUtf8());
    web.service.setChatServers({rig.serverRecord(user(), kPassword)});
}

QString tst_XmppManager::user() const
{
    return web.service.issuedUsername();
}

ServerInfo tst_XmppManager::plainRecord(const QString &user, const QString &password) const
{
    return plainRecordOn(rig, user, password);
}

ServerInfo tst_XmppManager::plainRecordOn(const ProsodyRig &server, const QString &user, const QString &password)
{
    ServerInfo info;
    info.fromJson(server.serverRecord(user, password, QStringLiteral("tls"), QStringLiteral("plain")));
    return info;
}

// The "Salam" reply's servers are tried in order: a voice server and a chat server over
// plain TCP are passed over, the third (chat over direct TLS, its password encrypted with
// the request's signature) is connected to with the decrypted password and kept, so that
// the next start connects without asking again.
void tst_XmppManager::salamReplyConnectsAndIsRemembered()
{
    QJsonObject voip = rig.serverRecord(user(), kPassword);
    voip.insert(QStringLiteral("Application"), QStringLiteral("voip"));
    const QJsonObject tcp = rig.serverRecord(user(), kPassword, QStringLiteral("tcp"));
    web.service.setChatServers({voip, tcp, rig.serverRecord(user(), kPassword, QStringLiteral("tls2"))});
    const int salamBefore = web.service.salamReplies();
    {
        Messaging first;
        QSignalSpy connected(&first.xmpp.connectionHandler(), &XMPPConnectionHandler::connected);
        first.xmpp.connectOrStartSalam();
        QVERIFY(connected.wait(kWaitMs));
        QCOMPARE(web.service.salamReplies(), salamBefore + 1);
        const ServerInfo used = first.xmpp.chatClient().serverInfo();
        QCOMPARE(used.protocol(), ServerProtocol::Tls2);
        QCOMPARE(used.portNo(), int(rig.directTlsPort()));
        QCOMPARE(used.password(), kPassword);
    }
    Messaging restarted;
    QSignalSpy connected(&restarted.xmpp.connectionHandler(), &XMPPConnectionHandler::connected);
    restarted.xmpp.connectOrStartSalam();
    QVERIFY(connected.wait(kWaitMs));
    QCOMPARE(restarted.xmpp.chatClient().serverInfo().protocol(), ServerProtocol::Tls2);
    QCOMPARE(web.service.salamReplies(), salamBefore + 1);
}

// A greeting that failed, or whose reply named no usable server, is no dead end: it is
// asked for again after a back-off.
void tst_XmppManager::failedSalamIsAskedAgain_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("refused by the server") << true;
    QTest::newRow("no usable server") << false;
}

void tst_XmppManager::failedSalamIsAskedAgain()
{
    QFETCH(bool, refused);
    WebApiServerRig own;
    QVERIFY(own.isReady());
    if (refused)
        own.server.setRoute("/salam/", ScriptedReply::json({{QStringLiteral("ResultCode"), 310}}));
    else
        own.service.setChatServers({rig.serverRecord(user(), kPassword, QStringLiteral("tcp"))});
    Messaging messaging;
    messaging.xmpp.connectionHandler().setDelayScaleForTests([](int ms) { return ms / 100; });
    messaging.xmpp.connectOrStartSalam();
    QVERIFY(waitFor([&own] { return salamRequests(own) >= 2; }));
    QCOMPARE(messaging.xmpp.clientState(), QXmppClient::DisconnectedState);
}

// Messages leave one at a time, in order: while the first is in flight the others wait
// in the stored list, and each goes out after the previous one was acknowledged. An id
// listed twice is sent once: when its second entry's turn comes the record is gone, and
// that entry is dropped without holding up the message behind it. A message queued while
// the first one's acknowledgement is being reported (by whatever the report sets off)
// leaves once, after it; the first, still current during the report, does not leave again.
void tst_XmppManager::messagesLeaveOneAtATime_data()
{
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("waiting");
    QTest::addColumn<QStringList>("afterAcks");
    QTest::addColumn<QStringList>("delivered");
    // Queued when the first message is reported sent; empty for none.
    QTest::addColumn<QString>("answer");
    // afterAcks: the current id and the waiting list once each acknowledgement was dealt with.
    QTest::newRow("three messages") << QStringList{"m1", "m2", "m3"} << QStringList{"m2", "m3"}
                                    << QStringList{"m2|m3", "m3|", "|"} << QStringList{"m1", "m2", "m3"} << QString();
    QTest::newRow("an id listed twice") << QStringList{"dup", "dup", "behind"} << QStringList{"dup", "behind"}
                                        << QStringList{"behind|", "|"} << QStringList{"dup", "behind"} << QString();
    QTest::newRow("one queued during a report") << QStringList{"first"} << QStringList()
                                                << QStringList{"answer|", "|"} << QStringList{"first", "answer"}
                                                << QStringLiteral("answer");
}

void tst_XmppManager::messagesLeaveOneAtATime()
{
    QFETCH(QStringList, queued);
    QFETCH(QStringList, waiting);
    QFETCH(QStringList, afterAcks);
    QFETCH(QStringList, delivered);
    QFETCH(QString, answer);
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));

    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    QStringList seen;
    connect(&xmpp, &XMPPManager::messageSent, this, [&xmpp, &seen] {
        seen << xmpp.currentMessageId() + QLatin1Char('|') + xmpp.queuedMessageIds().join(QLatin1Char(','));
    }, Qt::QueuedConnection);
    bool answered = false;
    connect(&xmpp, &XMPPManager::messageSent, this, [&](const Message &message) {
        if (answer.isEmpty() || answered || message.messageId() != queued.first())
            return;
        answered = true;
        xmpp.sendMessage(textMessage(answer));
    });
    for (const QString &id : queued)
        xmpp.sendMessage(textMessage(id));
    QCOMPARE(xmpp.currentMessageId(), queued.first());
    QCOMPARE(xmpp.queuedMessageIds(), waiting);

    QVERIFY(waitFor([&] { return seen.size() == afterAcks.size() && bob.arrived.size() >= delivered.size(); }));
    QTest::qWait(200);
    QCOMPARE(ids(sent), delivered);
    QCOMPARE(seen, afterAcks);
    QCOMPARE(bob.arrived, delivered);
}

void tst_XmppManager::aQueuedTextLeavesWhole_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("one past the longest a message holds") << Message::kMaxBodyLength + 1;
    QTest::newRow("120,000 characters") << 120000;
}

// A text longer than a message holds, handed to the messaging manager (the local stack's
// peer sends one so), leaves whole: the send queue reads it back from its store, and that
// reading must not cut it, or the peer gets a text cut short with nothing to tell him so. The
// peer's side cuts it and keeps the length it came with.
void tst_XmppManager::aQueuedTextLeavesWhole()
{
    QFETCH(int, length);
    Peer bob;
    QList<Message> received;
    connect(&bob.client, &KelvaniXMPPClient::receivedKelvani, this,
            [&received](const Message &m) { received << m; });
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    Messaging messaging;
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));

    QString text;
    while (text.size() < length)
        text += QStringLiteral("word %1 ").arg(text.size());
    text.truncate(length);
    Message message(MessageMajorType::SimpleChat, QString(), kPeer, text);
    const QString id = QStringLiteral("long%1").arg(length);
    message.setMessageId(id);
    QSignalSpy sent(&messaging.xmpp, &XMPPManager::messageSent);
    messaging.xmpp.sendMessage(message);
    const auto arrived = [&] {
        for (const Message &m : received) {
            if (m.messageId() == id)
                return m;
        }
        return Message();
    };
    QVERIFY(waitFor([&] { return !arrived().messageId().isEmpty(); }));
    QCOMPARE(arrived().cutBodyLength(), length);
    QVERIFY(arrived().messageBody() == text.left(Message::kMaxBodyLength));
    QVERIFY(waitFor([&] { return ids(sent).contains(id); }));
    // Time for the peer to acknowledge it to the chat server, which would otherwise keep it
    // for the peer's next session (the next test's).
    QTest::qWait(200);
}

// A message written while offline is stored and listed; once connected, the clock is
// measured first and the message leaves after the time-sync echo, once. The time-sync
// message itself is never reported as a message.
void tst_XmppManager::offlineMessageLeavesAfterTheTimeSyncEcho()
{
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    QStringList events;
    connect(&xmpp.calibrator(), &DateTimeCalibrator::calibrationEnded, this, [&events] { events << "calibrated"; });
    connect(&xmpp, &XMPPManager::messageSent, this, [&events](const Message &m) { events << "sent " + m.messageId(); });
    QSignalSpy incoming(&xmpp, &XMPPManager::incommingMessage);

    const Message completed = xmpp.sendMessage(textMessage(QStringLiteral("offline-1")));
    QCOMPARE(completed.userId(), user());
    QCOMPARE(xmpp.queuedMessageIds(), QStringList{"offline-1"});
    QVERIFY(xmpp.currentMessageId().isEmpty());

    QVERIFY(xmpp.connectionHandler().connectToServerUsingInfo(plainRecord(user(), kPassword)));
    QVERIFY(waitFor([&] { return events.size() >= 2 && !bob.arrived.isEmpty(); }));
    QTest::qWait(200);
    QCOMPARE(events, (QStringList{"calibrated", "sent offline-1"}));
    QCOMPARE(bob.arrived, QStringList{"offline-1"});
    QVERIFY(xmpp.calibrator().isSynced());
    // The echo was taken out, not passed on.
    QCOMPARE(incoming.count(), 0);
    QVERIFY(xmpp.queuedMessageIds().isEmpty());
    QVERIFY(xmpp.currentMessageId().isEmpty());
}

// The clock is measured against the server's own: whatever offset an earlier run left (a
// clock that was 14 hours ahead then, or behind), the measurement at the connection finds the
// server's time, which the server stamps on the time-sync echo, and the next text is stamped
// with it. Were the echo to carry the send time the client wrote, the measurement would find
// the offset it began with, and every stamp would stay that far off.
void tst_XmppManager::theClockIsMeasuredAgainstTheServers_data()
{
    QTest::addColumn<qint64>("keptOffset");
    constexpr qint64 kHour = 3600 * 1000;
    QTest::newRow("none kept") << qint64(0);
    QTest::newRow("kept from a clock 14 h behind") << 14 * kHour;
    QTest::newRow("kept from a clock 14 h ahead") << -14 * kHour;
}

void tst_XmppManager::theClockIsMeasuredAgainstTheServers()
{
    QFETCH(qint64, keptOffset);
    // The loopback's delay and the seconds between a stamp and its check.
    constexpr qint64 kToleranceMs = 2000;
    Peer bob;
    // Bob's acknowledgements: the text is taken, and bob's stream closed, before bob goes, or
    // the server would hand the text to the next test's bob.
    QXmppLogger wire;
    wire.setLoggingType(QXmppLogger::SignalLogging);
    wire.setMessageTypes(QXmppLogger::SentMessage);
    bob.client.setLogger(&wire);
    int acknowledged = 0;
    connect(&wire, &QXmppLogger::message, this, [&acknowledged](QXmppLogger::MessageType, const QString &text) {
        acknowledged += text.startsWith(QLatin1String("<a ")) ? 1 : 0;
    });
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    QList<qint64> stamps;
    connect(&bob.client, &KelvaniXMPPClient::receivedKelvani, this, [&](const Message &m) {
        stamps << m.sendTimeInGmt();
        acknowledged = 0;
    });
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    xmpp.calibrator().applyOffset(keptOffset);
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
    QVERIFY2(qAbs(ServerTime::offset()) < kToleranceMs, qPrintable(QString::number(ServerTime::offset())));

    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    xmpp.sendMessage(textMessage(QStringLiteral("after-measure")));
    QVERIFY(waitFor([&] { return !stamps.isEmpty() && acknowledged > 0 && !sent.isEmpty(); }));
    QVERIFY2(qAbs(stamps.first() - QDateTime::currentMSecsSinceEpoch()) < kToleranceMs,
             qPrintable(QString::number(stamps.first() - QDateTime::currentMSecsSinceEpoch())));
    QSignalSpy closed(&bob.client, &QXmppClient::disconnected);
    bob.client.disconnectFromServer();
    QVERIFY(closed.count() > 0 || closed.wait(kWaitMs));
    bob.client.setLogger(nullptr);
}

// The process is killed with a message in flight (the server silent, no
// acknowledgement): at the next start the message is the client's message in flight
// again, the connection is made with the stored record, and the message arrives once.
void tst_XmppManager::messageInFlightIsSentOnceAfterRestart()
{
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    {
        // The chat-server record is stored by a first start.
        Messaging first;
        first.xmpp.connectOrStartSalam();
        QVERIFY(first.waitUntilSynced());
    }
    QProcess child;
    QByteArray output;
    connect(&child, &QProcess::readyReadStandardOutput, this, [&] { output += child.readAllStandardOutput(); });
    child.start(TestSupport::builtProgram(QStringLiteral("tools/testprograms/kelvani-testprogram")),
                {QStringLiteral("chatqueue"), QCoreApplication::applicationName(), user(), kPeer});
    QVERIFY(child.waitForStarted());
    QVERIFY2(waitFor([&] { return output.contains("ready"); }), output.constData());
    QVERIFY(rig.pause());
    child.write("send inflight-1\n");
    const bool queued = waitFor([&] { return output.contains("queued inflight-1"); });
    child.kill();
    child.waitForFinished();
    QVERIFY(rig.resume());
    QVERIFY2(queued, output.constData());

    const int salamBefore = web.service.salamReplies();
    Messaging restarted;
    XMPPManager &xmpp = restarted.xmpp;
    QCOMPARE(xmpp.chatClient().messageInFlight().messageId(), QStringLiteral("inflight-1"));
    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    xmpp.connectOrStartSalam();
    QVERIFY(waitFor([&] { return !sent.isEmpty() && !bob.arrived.isEmpty(); }, 30000));
    QTest::qWait(300);
    QCOMPARE(ids(sent), QStringList{"inflight-1"});
    QCOMPARE(bob.arrived, QStringList{"inflight-1"});
    QCOMPARE(web.service.salamReplies(), salamBefore);
    QVERIFY(xmpp.currentMessageId().isEmpty());
}

// The queue's life of two messages (stored, listed, made current, acknowledged, reported,
// forgotten), stopped after each of its writes as a kill would stop it: the database's log
// cut at that write, and the acknowledged mark (written in place at each acknowledgement,
// before any write of the database) as it was then. At the next start every message whose
// record survived leaves once, unless the mark shows it was acknowledged already: that one is
// reported, not sent again. Nothing is left stored or listed, and none stays "not sent" for
// good: a message queued before the kill whose acknowledgement had not been reported (the
// chat's "sent" is written by the report) is reported after the next start.
void tst_XmppManager::aKillBetweenAnyTwoWritesLosesNoMessage()
{
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    const QStringList messages{QStringLiteral("k1"), QStringLiteral("k2")};
    const QString folder = DataBase::databasePath(kDatabaseName, true);
    const QString markPath = folder + kAcknowledgedMarkSuffix;
    qint64 before = 0;
    // The log's length when each message was queued (the chat shows it from then on) and
    // when its acknowledgement was reported: a kill at that length may have come before
    // the report's own writes, one after it only once they were made. The mark as each
    // report found it, and as it was before any.
    QHash<QString, qint64> queuedAt;
    QHash<QString, qint64> reportedAt;
    QHash<QString, QByteArray> markAt;
    QByteArray noMark;
    {
        Messaging messaging;
        XMPPManager &xmpp = messaging.xmpp;
        QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
        before = QFileInfo(newestLog(folder)).size();
        noMark = TestSupport::readFile(markPath);
        QVERIFY(!noMark.isEmpty());
        QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
        connect(&xmpp, &XMPPManager::messageSent, this, [&](const Message &message) {
            reportedAt[message.messageId()] = QFileInfo(newestLog(folder)).size();
            markAt[message.messageId()] = TestSupport::readFile(markPath);
        });
        for (const QString &id : messages) {
            xmpp.sendMessage(textMessage(id));
            queuedAt[id] = QFileInfo(newestLog(folder)).size();
        }
        QVERIFY(waitFor([&] { return sent.size() == 2 && xmpp.currentMessageId().isEmpty(); }));
    }
    QTemporaryDir kept;
    QVERIFY(copyFolder(folder, kept.path()));
    const QString logName = QFileInfo(newestLog(kept.path())).fileName();
    QFile whole(kept.path() + QLatin1Char('/') + logName);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QList<qint64> ends = writeEnds(whole.readAll(), before);
    // Each message is stored, listed and made current, and forgotten afterwards.
    QVERIFY2(ends.size() >= 8, qPrintable(QString::number(ends.size())));

    for (const qint64 end : ends) {
        // The mark of the last report the kill came after; at the length of a report
        // itself the kill may have come before its mark or after it: both are tried.
        QByteArray mark = noMark;
        QString marked;
        QList<QPair<QByteArray, QString>> marks;
        for (const QString &id : messages) {
            if (reportedAt.value(id) < end) {
                mark = markAt.value(id);
                marked = id;
            }
        }
        marks.append({mark, marked});
        for (const QString &id : messages) {
            if (reportedAt.value(id) == end)
                marks.append({markAt.value(id), id});
        }
        for (const auto &entry : qAsConst(marks)) {
            const QString point = QStringLiteral("killed at byte %1, %2 marked acknowledged")
                                          .arg(end)
                                          .arg(entry.second.isEmpty() ? QStringLiteral("none") : entry.second);
            QVERIFY(copyFolder(kept.path(), folder));
            QVERIFY(QFile::resize(folder + QLatin1Char('/') + logName, end));
            QVERIFY(TestSupport::writeFile(markPath, entry.first));
            QStringList stored;
            {
                DataBase probe;
                probe.setDBName(kDatabaseName, true);
                for (const QString &id : messages) {
                    if (probe.contains(id))
                        stored << id;
                }
            }
            QStringList unreported;
            for (const QString &id : messages) {
                if (queuedAt.value(id) <= end && reportedAt.value(id) >= end)
                    unreported << id;
            }
            QStringList sentAgain = stored;
            sentAgain.removeAll(entry.second);
            bob.arrived.clear();
            {
                Messaging restarted;
                XMPPManager &xmpp = restarted.xmpp;
                QSignalSpy reported(&xmpp, &XMPPManager::messageSent);
                QVERIFY(xmpp.connectionHandler().connectToServerUsingInfo(plainRecord(user(), kPassword)));
                const auto allReported = [&] {
                    return std::all_of(unreported.cbegin(), unreported.cend(),
                                       [&](const QString &id) { return ids(reported).contains(id); });
                };
                QVERIFY2(waitFor([&] {
                    return bob.arrived.size() >= sentAgain.size() && xmpp.currentMessageId().isEmpty()
                           && xmpp.queuedMessageIds().isEmpty() && allReported();
                }), qPrintable(point + QStringLiteral(": stored ") + stored.join(QLatin1Char(','))
                               + QStringLiteral(", not reported sent ") + unreported.join(QLatin1Char(','))));
                QTest::qWait(200);
                QVERIFY2(bob.arrived == sentAgain, qPrintable(point + QStringLiteral(": arrived ")
                                                              + bob.arrived.join(QLatin1Char(','))));
            }
            DataBase probe;
            probe.setDBName(kDatabaseName, true);
            for (const QString &id : messages)
                QVERIFY2(!probe.contains(id), qPrintable(point + QStringLiteral(": left ") + id));
        }
    }
}

// A message that cannot be stored is not silently dropped: it is reported failed at once
// and nothing is listed.
void tst_XmppManager::unstorableMessageIsReportedFailed_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("id");
    QTest::newRow("database not open") << false << QStringLiteral("lost-1");
    QTest::newRow("id naming a stored key") << true << QStringLiteral("chatServerConfig");
}

void tst_XmppManager::unstorableMessageIsReportedFailed()
{
    QFETCH(bool, loaded);
    QFETCH(QString, id);
    std::unique_ptr<Messaging> messaging;
    std::unique_ptr<XMPPManager> bare;
    XMPPManager *xmpp = nullptr;
    if (loaded) {
        messaging = std::make_unique<Messaging>();
        xmpp = &messaging->xmpp;
    } else {
        bare = std::make_unique<XMPPManager>();
        xmpp = bare.get();
    }
    QSignalSpy failed(xmpp, &XMPPManager::messageSendFailed);
    QSignalSpy sent(xmpp, &XMPPManager::messageSent);
    xmpp->sendMessage(textMessage(id));
    QCOMPARE(ids(failed), QStringList{id});
    QCOMPARE(sent.count(), 0);
    QVERIFY(xmpp->queuedMessageIds().isEmpty());
    QVERIFY(xmpp->currentMessageId().isEmpty());
}

void tst_XmppManager::refusedMessageIsGivenUpAndTheQueueGoesOn_data()
{
    QTest::addColumn<bool>("restored");
    QTest::newRow("refused while running") << false;
    QTest::newRow("the message in flight a start restores") << true;
}

// A message whose stanza is over the server's limit makes the server end the stream with a
// policy violation (which the client reads, or not: the server closes the connection with
// the rest of the stanza unread, and the reset may come first). The message is given up,
// at once on the policy violation, else after the third stream it ended; also when it is
// the message in flight a start restores. The connection comes back without a new greeting
// and the messages behind it leave in order.
void tst_XmppManager::refusedMessageIsGivenUpAndTheQueueGoesOn()
{
    QFETCH(bool, restored);
    Peer bob;
    QVERIFY(bob.signIn(plainRecordOn(strictRig, kPeer, kPeerPassword)));
    const ServerInfo record = plainRecordOn(strictRig, user(), kPassword);
    // A text of the longest length a message takes whose stanza spells every character as
    // five: over the limit also within one read of the server's (a TLS record holds 16 KiB).
    Message tooBig = textMessage(QStringLiteral("too-big"));
    tooBig.setMessageBody(QString(MessageBreaker::MaxBodyLength - 96, QLatin1Char('&')));
    if (restored) {
        // The first run writes the request before the stanza into a silent server, and ends.
        Messaging first;
        QVERIFY(first.connectAndSync(record));
        QVERIFY(strictRig.pause());
        first.xmpp.sendMessage(tooBig);
        QCOMPARE(first.xmpp.currentMessageId(), tooBig.messageId());
    }
    QVERIFY(!restored || strictRig.resume());
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    // Reconnections in a twentieth of their time.
    xmpp.connectionHandler().setDelayScaleForTests([](int ms) { return ms / 20; });
    QSignalSpy failed(&xmpp, &XMPPManager::messageSendFailed);
    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    QSignalSpy connected(&xmpp.connectionHandler(), &XMPPConnectionHandler::connected);
    const int salamBefore = web.service.salamReplies();
    if (restored) {
        QCOMPARE(xmpp.chatClient().messageInFlight().messageId(), tooBig.messageId());
        xmpp.sendMessage(textMessage(QStringLiteral("behind-1")));
        xmpp.sendMessage(textMessage(QStringLiteral("behind-2")));
        QVERIFY(xmpp.connectionHandler().connectToServerUsingInfo(record));
    } else {
        QVERIFY(messaging.connectAndSync(record));
        for (const Message &message : {tooBig, textMessage(QStringLiteral("behind-1")), textMessage(QStringLiteral("behind-2"))})
            xmpp.sendMessage(message);
    }
    QVERIFY(waitFor([&] { return sent.size() == 2; }, 30000));
    QCOMPARE(ids(failed), QStringList{tooBig.messageId()});
    QCOMPARE(ids(sent), (QStringList{"behind-1", "behind-2"}));
    QTest::qWait(200);
    QCOMPARE(bob.arrived, (QStringList{"behind-1", "behind-2"}));
    QVERIFY(connected.size() >= 2);
    QCOMPARE(web.service.salamReplies(), salamBefore);
    QVERIFY(xmpp.currentMessageId().isEmpty());
}

// A message whose every stream ends before it is acknowledged (a connection that drops as
// soon as the stanza is written, with no reason given) is given up after the third such
// stream, so that it holds the queue no longer; the message behind it then leaves.
void tst_XmppManager::messageNeverAcknowledgedOnSeveralStreamsIsGivenUp()
{
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    xmpp.connectionHandler().setDelayScaleForTests([](int ms) { return ms / 20; });
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
    const QString doomed = QStringLiteral("doomed-1");
    int written = 0;
    // Each time its stanza is written, the connection is cut before any answer, as a
    // connection the other side drops ends: closed, with a socket error.
    connect(xmpp.chatClient().logger(), &QXmppLogger::message, this,
            [&](QXmppLogger::MessageType type, const QString &text) {
                if (type != QXmppLogger::SentMessage || !text.startsWith(QLatin1String("<message"))
                    || !text.contains(doomed))
                    return;
                ++written;
                QTimer::singleShot(0, &xmpp, [&xmpp] {
                    xmpp.chatClient().streamSocket()->abort();
                    xmpp.connectionHandler().error(QXmppClient::SocketError);
                });
            });
    QSignalSpy failed(&xmpp, &XMPPManager::messageSendFailed);
    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    xmpp.sendMessage(textMessage(doomed));
    xmpp.sendMessage(textMessage(QStringLiteral("behind-1")));
    QVERIFY(waitFor([&] { return !failed.isEmpty() && !sent.isEmpty(); }, 60000));
    QCOMPARE(ids(failed), QStringList{doomed});
    QCOMPARE(written, KelvaniXMPPClient::StreamsBeforeGivingUp);
    QCOMPARE(ids(sent), QStringList{"behind-1"});
    QVERIFY(waitFor([&] { return bob.arrived.contains(QStringLiteral("behind-1")); }));
}

// On a line too slow for the answer to come within the client's wait (here the server
// stopped as the stanza is written, until the client has ended the stream on its own
// time-out), the server takes the stanza after the stream ended: such a stream says
// nothing against the message and is not counted toward giving it up. More of them than
// would give up a message the other side's streams dropped end with the text sent, never
// shown failed, and the partner has it.
void tst_XmppManager::streamsEndedWaitingForTheAnswerDoNotGiveUp()
{
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    xmpp.connectionHandler().setDelayScaleForTests([](int ms) { return ms / 20; });
    xmpp.chatClient().setAcknowledgementTimeoutOverride(300);
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
    const QString slow = QStringLiteral("slow-1");
    int stalled = 0;
    connect(xmpp.chatClient().logger(), &QXmppLogger::message, this,
            [&](QXmppLogger::MessageType type, const QString &text) {
                if (type == QXmppLogger::SentMessage && text.startsWith(QLatin1String("<message")) && text.contains(slow)
                    && stalled <= KelvaniXMPPClient::StreamsBeforeGivingUp && rig.pause())
                    ++stalled;
            });
    // The client ended the stream on its time-out: the server goes on and takes the stanza.
    connect(&xmpp.connectionHandler(), &XMPPConnectionHandler::disconnected, this, [this] { rig.resume(); });
    QSignalSpy failed(&xmpp, &XMPPManager::messageSendFailed);
    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    xmpp.sendMessage(textMessage(slow));
    const bool done = waitFor([&] { return !sent.isEmpty() || !failed.isEmpty(); }, 60000);
    rig.resume();
    QVERIFY(done);
    QCOMPARE(stalled, KelvaniXMPPClient::StreamsBeforeGivingUp + 1);
    QVERIFY(failed.isEmpty());
    QCOMPARE(ids(sent), QStringList{slow});
    QVERIFY(waitFor([&] { return bob.arrived.contains(slow); }));
}

// An acknowledged message whose "sent" its chat could not write yet (the report's write
// failed, while the queue's own store still takes writes: another store's file had no room)
// holds everything back until the report is written: the current id still names it, and a
// message queued meanwhile must not send it a second time. Both reach the partner once, in
// order.
void tst_XmppManager::unrecordedOutcomeHoldsTheQueue()
{
    Peer bob;
    QVERIFY(bob.signIn(plainRecord(kPeer, kPeerPassword)));
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
    const QString first = QStringLiteral("unrecorded-1");
    const QString second = QStringLiteral("behind-1");
    // The chat's store refuses the first report, as a full file would.
    int refusals = 1;
    connect(&xmpp, &XMPPManager::messageSent, this, [&](const Message &message) {
        if (message.messageId() == first && refusals > 0) {
            --refusals;
            StorageHealth::noteWrite(false);
        }
    });
    QSignalSpy sent(&xmpp, &XMPPManager::messageSent);
    xmpp.sendMessage(textMessage(first));
    QVERIFY(waitFor([&] { return !sent.isEmpty(); }));
    QVERIFY(xmpp.isWaitingForStore());
    xmpp.sendMessage(textMessage(second));
    QVERIFY(waitFor([&] { return bob.arrived.contains(second); }, 30000));
    QTest::qWait(300);
    // What an earlier test's partner left offline comes first; only these two count here.
    QStringList arrived = bob.arrived;
    arrived.erase(std::remove_if(arrived.begin(), arrived.end(),
                                 [&](const QString &id) { return id != first && id != second; }),
                  arrived.end());
    QVERIFY2(arrived == (QStringList{first, second}), qPrintable(bob.arrived.join(QLatin1Char(' '))));
    QCOMPARE(ids(sent), (QStringList{first, first, second}));
}

// A block-list notice from another client of the account makes this client read the list
// again and reaches no manager; the same notice from another user is dropped.
void tst_XmppManager::privacyNoticeOfTheAccountRereadsTheList_data()
{
    QTest::addColumn<bool>("fromTheAccount");
    QTest::newRow("another client of the account") << true;
    QTest::newRow("another user") << false;
}

void tst_XmppManager::privacyNoticeOfTheAccountRereadsTheList()
{
    QFETCH(bool, fromTheAccount);
    qRegisterMetaType<BlockList>();
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    QSignalSpy lists(&xmpp, &XMPPManager::receivedBlockList);
    QSignalSpy incoming(&xmpp, &XMPPManager::incommingMessage);
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
    QVERIFY(waitFor([&lists] { return lists.count() == 1; }));

    // The other client signs in under a device (resource) of its own.
    const QString device = DeviceInfoProvider::getDeviceId();
    DeviceInfoProvider::setStoredDeviceId(QStringLiteral("second-device"));
    Peer sender;
    const bool signedIn = fromTheAccount ? sender.signIn(plainRecord(user(), kPassword))
                                         : sender.signIn(plainRecord(kPeer, kPeerPassword));
    DeviceInfoProvider::setStoredDeviceId(device);
    QVERIFY(signedIn);
    LogCapture log(Logger::Warning);
    QSignalSpy sent(&sender.client, &KelvaniXMPPClient::messageSent);
    Message notice;
    notice.setFrom(user());
    notice.setMajorType(MessageMajorType::ControlMessage);
    notice.setMinorType(MessageMinorType::Privacy);
    notice.setMessageId(QStringLiteral("notice"));
    QVERIFY(sender.client.SendMessage(notice));
    QVERIFY(sent.wait(kWaitMs));
    // A text behind it on the same road: once it is in, so is the notice.
    Message marker(MessageMajorType::SimpleChat, QString(), user(), QStringLiteral("marker"));
    marker.setMessageId(QStringLiteral("marker"));
    QVERIFY(sender.client.SendMessage(marker));
    QVERIFY(waitFor([&incoming] { return !incoming.isEmpty(); }));

    QVERIFY(!ids(incoming).contains(QStringLiteral("notice")));
    if (fromTheAccount) {
        QVERIFY(waitFor([&lists] { return lists.count() >= 2; }));
    } else {
        QCOMPARE(log.linesWith(QStringLiteral("refused a block-list notice")).size(), 1);
        QCOMPARE(lists.count(), 1);
    }
}

// A new device id changes the resource: the connection is made again under the new one
// and the clock is measured again on it.
void tst_XmppManager::deviceChangeReconnectsUnderTheNewResource()
{
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    QVERIFY(messaging.connectAndSync(plainRecord(user(), kPassword)));
    const QString newDevice = QStringLiteral("device-after-change");
    DeviceInfoProvider::setStoredDeviceId(newDevice);
    QSignalSpy reconnected(&xmpp.connectionHandler(), &XMPPConnectionHandler::connected);
    xmpp.newDeviceIdSet();
    QVERIFY(reconnected.wait(kWaitMs));
    QCOMPARE(xmpp.chatClient().configuration().resource(), QStringLiteral("desktopqt_") + newDevice);
    QVERIFY(messaging.waitUntilSynced());
}

// A "Deactivate User" reply only disconnects: a later connection is still taken. The
// server-ordered reset stops the connection for the run, removes the stored record and
// reports its part done.
void tst_XmppManager::deactivationAndResetEndTheConnection_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("deactivate user") << false;
    QTest::newRow("server-ordered reset") << true;
}

void tst_XmppManager::deactivationAndResetEndTheConnection()
{
    QFETCH(bool, reset);
    Messaging messaging;
    XMPPManager &xmpp = messaging.xmpp;
    xmpp.connectOrStartSalam();
    QVERIFY(messaging.waitUntilSynced());
    QSignalSpy down(&xmpp.connectionHandler(), &XMPPConnectionHandler::disconnected);
    QSignalSpy knocked(&xmpp, &AbstractManager::knockFinished);
    if (reset)
        xmpp.knockStart();
    else
        xmpp.processReply(ApiProcedure::DeactivateUser, QJsonObject());
    QVERIFY(down.wait(kWaitMs));
    QCOMPARE(knocked.count(), reset ? 1 : 0);
    QCOMPARE(xmpp.connectToServerUsingCredentials(), !reset);
}

QTEST_GUILESS_MAIN(tst_XmppManager)
#include "tst_xmppmanager.moc"
