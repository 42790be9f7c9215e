#include "localstack/PortReservation.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "support/ChatAccount.h"
#include "localstack/ProsodyRig.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/MessageExtension.h"
#include "xmpp/ServerInfo.h"
#include "xmpp/StreamManagementExtention.h"
#include "xmpp/XMPPConnectionHandler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QXmppConfiguration.h>
#include <QXmppLogger.h>
#include <QtTest>

#include <memory>

namespace {

const QString kUser = QStringLiteral("alice");
const QString kPassword = QStringLiteral("alice-secret-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("bob-secret-pw");
// A peer of its own for the restart, whose offline store no other test fills.
const QString kThird = QStringLiteral("carol");
const QString kThirdPassword = QStringLiteral("carol-secret-pw");
const QString kGroup = QStringLiteral("g1001");
const int kWaitMs = 15000;

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

using Account = ChatAccount;

Message textMessage(const QString &to, const QString &id, int major = MessageMajorType::SimpleChat)
{
    Message message(major, kUser, to, QStringLiteral("text of ") + id);
    message.setMessageId(id);
    return message;
}

} // namespace

class tst_XmppClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reconnectDelaysLieInTheirRanges_data();
    void reconnectDelaysLieInTheirRanges();
    void failingReconnectionAsksForSalam();
    void streamErrorsAskForSalam();
    void stoppedHandlerConnectsNothing();
    void configurationFollowsTheRecord_data();
    void configurationFollowsTheRecord();
    void unusableRecordsAreRefused_data();
    void unusableRecordsAreRefused();
    void oneToOneMessageIsAcknowledged();
    void typingNoticeBesideAMessageDoesNotHoldItBack();
    void countAlreadyKnownSavesTheFirstRequest_data();
    void countAlreadyKnownSavesTheFirstRequest();
    void carbonsAreEnabledOnConnect();
    void groupMessageArrivesByItsEcho();
    void sessionIsUpOnceItsRoomsAnswered();
    void silentServerAttemptIsGivenUp();
    void bounceCancelsTheMessage();
    void unacknowledgedMessageIsGivenUp();
    void givenUpMessageTheServerTookIsReportedArrived();
    void greetingWhileConnectedKeepsTheRecord();
    void restartedServerIsReconnected();
    void newResourceAfterDeviceChange();

private:
    ServerInfo record(const QString &user, const QString &password, ServerProtocol protocol = ServerProtocol::Tls) const;
    bool connectAccount(Account &account, const QString &user, const QString &password);

    ProsodyRig rig;
};

void tst_XmppClient::initTestCase()
{
    qRegisterMetaType<QXmppClient::Error>();
    qRegisterMetaType<Message>();
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kUser, kPassword), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kPeer, kPeerPassword), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kThird, kThirdPassword), qPrintable(rig.errorString()));
    Globals::setUserName(kUser);
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
}

ServerInfo tst_XmppClient::record(const QString &user, const QString &password, ServerProtocol protocol) const
{
    ServerInfo info;
    info.setApplication(ServerApplication::Chat);
    info.setServerAddress(QStringLiteral("127.0.0.1"));
    info.setPortNo(protocol == ServerProtocol::Tls2 ? rig.directTlsPort() : rig.starttlsPort());
    info.setProtocol(protocol);
    info.setHostname(rig.host());
    info.setGroupHostname(rig.roomHost());
    info.setUsername(user);
    info.setPassword(password);
    info.setEncryptionMode(EncryptionMode::Plain);
    info.setGroupProtocol(GroupProtocol::Proto1);
    return info;
}

bool tst_XmppClient::connectAccount(Account &account, const QString &user, const QString &password)
{
    const int enabledBefore = account.receivedCount(QStringLiteral("<enabled"));
    if (!account.handler.connectToServerUsingInfo(record(user, password)))
        return false;
    // Connected, and stream management confirmed.
    return waitFor([&account, enabledBefore] {
        return account.receivedCount(QStringLiteral("<enabled")) > enabledBefore;
    });
}

// Reconnection spreads out: each delay is whole seconds within its range, growing with
// the attempts up to 64..191 s.
void tst_XmppClient::reconnectDelaysLieInTheirRanges_data()
{
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::newRow("first") << 0 << 2000 << 5000;
    QTest::newRow("second") << 1 << 4000 << 11000;
    QTest::newRow("fourth") << 3 << 16000 << 47000;
    QTest::newRow("sixth") << 5 << 64000 << 191000;
    QTest::newRow("tenth stays") << 9 << 64000 << 191000;
}

void tst_XmppClient::reconnectDelaysLieInTheirRanges()
{
    QFETCH(int, attempts);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    XMPPConnectionHandler handler;
    int seenLowest = highest;
    int seenHighest = lowest;
    for (int i = 0; i < 400; ++i) {
        const int delay = handler.getReconnectTime(attempts);
        QVERIFY2(delay >= lowest && delay <= highest, qPrintable(QString::number(delay)));
        QCOMPARE(delay % 1000, 0);
        seenLowest = qMin(seenLowest, delay);
        seenHighest = qMax(seenHighest, delay);
    }
    // Spread, not a fixed value.
    QVERIFY(seenHighest > seenLowest);
}

// A record whose server does not answer: a closed port, held for this process so that no other
// process starts listening on it meanwhile.
ServerInfo deadRecord(ServerInfo info)
{
    static PortReservation held;
    if (!held.port())
        held.reserve();
    info.setPortNo(held.port());
    return info;
}

// A connection that keeps failing is tried six times, each after its back-off, and the
// failure of the sixth asks for the server details again; the record at hand is still tried
// meanwhile, at the longest delay, so a web API that does not answer keeps nothing down.
void tst_XmppClient::failingReconnectionAsksForSalam()
{
    Account account;
    account.handler.setDelayScaleForTests([](int ms) { return ms / 1000; });
    QSignalSpy salam(&account.handler, &XMPPConnectionHandler::startSalam);
    QVERIFY(account.handler.connectToServerUsingInfo(deadRecord(record(kUser, kPassword))));
    QVERIFY(salam.wait(kWaitMs));
    QCOMPARE(account.handler.reconnectTimes(), 6);
    QVERIFY(account.handler.isReconnectTimerActive());
    // A greeting that fails in turn is asked for again after a back-off: no dead end.
    account.handler.salamFailed();
    QVERIFY(account.handler.isSalamTimerActive());
    QVERIFY(salam.wait(kWaitMs));
    QCOMPARE(salam.count(), 2);
}

// The first stream error of the run asks for the server details at once, a later one
// after 45 s; the record at hand is tried once a greeting has had its time (the web API may
// not answer), and until then socket errors start no attempt of their own.
void tst_XmppClient::streamErrorsAskForSalam()
{
    Account account;
    QSignalSpy salam(&account.handler, &XMPPConnectionHandler::startSalam);
    account.handler.error(QXmppClient::XmppStreamError);
    QCOMPARE(salam.count(), 1);
    QVERIFY(account.handler.isReconnectTimerActive());
    QCOMPARE(account.handler.reconnectTimerInterval(), XMPPConnectionHandler::kSessionTimeoutMs);
    account.handler.error(QXmppClient::SocketError);
    QCOMPARE(account.handler.reconnectTimerInterval(), XMPPConnectionHandler::kSessionTimeoutMs);
    account.handler.error(QXmppClient::XmppStreamError);
    QVERIFY(!account.handler.isSalamTimerActive());

    QVERIFY(account.handler.connectToServerUsingInfo(deadRecord(record(kUser, kPassword))));
    account.handler.error(QXmppClient::XmppStreamError);
    QCOMPARE(salam.count(), 1);
    QVERIFY(account.handler.isSalamTimerActive());
    // A connection cancels the delayed greeting.
    account.handler.clientConnected();
    QVERIFY(!account.handler.isSalamTimerActive());
    // A keep-alive error on an established connection schedules the first attempt.
    account.handler.error(QXmppClient::KeepAliveError);
    QVERIFY(account.handler.isReconnectTimerActive());
    QVERIFY(account.handler.reconnectTimerInterval() >= 2000 && account.handler.reconnectTimerInterval() <= 5000);
}

// Once stopped, the handler takes no connection request and no error restarts anything.
void tst_XmppClient::stoppedHandlerConnectsNothing()
{
    Account account;
    QSignalSpy salam(&account.handler, &XMPPConnectionHandler::startSalam);
    account.handler.disconnectAndStop();
    QVERIFY(!account.handler.connectToServerUsingInfo(record(kUser, kPassword)));
    account.handler.error(QXmppClient::SocketError);
    account.handler.error(QXmppClient::KeepAliveError);
    account.handler.salamFailed();
    account.handler.reconnectWithNewResource();
    QVERIFY(!account.handler.isReconnectTimerActive());
    QVERIFY(!account.handler.isSalamTimerActive());
    QCOMPARE(account.client.state(), QXmppClient::DisconnectedState);
    QCOMPARE(salam.count(), 0);
}

// The connection settings come from the record: "tls" negotiates TLS in the stream,
// "tls2" from the first byte; never the library's reconnection, no pings, the 4 s
// acknowledgement time-out, SSL errors never ignored, the resource from the device id.
void tst_XmppClient::configurationFollowsTheRecord_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("security");
    QTest::newRow("tls") << int(ServerProtocol::Tls) << int(QXmppConfiguration::TLSRequired);
    QTest::newRow("tls2") << int(ServerProtocol::Tls2) << int(QXmppConfiguration::LegacySSL);
}

void tst_XmppClient::configurationFollowsTheRecord()
{
    QFETCH(int, protocol);
    QFETCH(int, security);
    const ServerInfo info = record(kUser, kPassword, static_cast<ServerProtocol>(protocol));
    QXmppConfiguration config;
    QVERIFY(KelvaniXMPPClient::configurationFromServerInfo(info, &config));
    QCOMPARE(int(config.streamSecurityMode()), security);
    QCOMPARE(config.domain(), rig.host());
    QCOMPARE(config.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(int(config.port()), info.portNo());
    QCOMPARE(config.user(), kUser);
    QVERIFY(!config.autoReconnectionEnabled());
    QCOMPARE(config.keepAliveInterval(), 0);
    QCOMPARE(config.keepAliveTimeout(), 4);
    QVERIFY(!config.ignoreSslErrors());
    QCOMPARE(config.resource(), QStringLiteral("desktopqt_") + DeviceInfoProvider::getDeviceId());
}

// Only a chat record over "tls" or "tls2" connects; the others are refused and nothing
// is stored or connected.
void tst_XmppClient::unusableRecordsAreRefused_data()
{
    QTest::addColumn<int>("application");
    QTest::addColumn<int>("protocol");
    QTest::newRow("voip") << int(ServerApplication::Voip) << int(ServerProtocol::Tls);
    QTest::newRow("tcp") << int(ServerApplication::Chat) << int(ServerProtocol::Tcp);
    QTest::newRow("no protocol") << int(ServerApplication::Chat) << int(ServerProtocol::NotSet);
}

void tst_XmppClient::unusableRecordsAreRefused()
{
    QFETCH(int, application);
    QFETCH(int, protocol);
    Account account;
    ServerInfo info = record(kUser, kPassword);
    info.setApplication(static_cast<ServerApplication>(application));
    info.setProtocol(static_cast<ServerProtocol>(protocol));
    QVERIFY(!account.handler.connectToServerUsingInfo(info));
    QVERIFY(account.client.serverInfo().isEmpty());
    QCOMPARE(account.client.state(), QXmppClient::DisconnectedState);
    QXmppConfiguration config;
    QVERIFY(!KelvaniXMPPClient::configurationFromServerInfo(info, &config));
}

// A one-to-one message is acknowledged by the server's count: `messageSent` carries it
// with its final send time, the peer gets it once, and a second message is refused while
// the first is in flight.
void tst_XmppClient::oneToOneMessageIsAcknowledged()
{
    Account alice;
    Account bob;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(connectAccount(bob, kPeer, kPeerPassword));
    QCOMPARE(alice.client.configuration().resource().left(10), QStringLiteral("desktopqt_"));
    QCOMPARE(alice.client.configuration().streamSecurityMode(), QXmppConfiguration::TLSRequired);
    QVERIFY(!alice.client.configuration().autoReconnectionEnabled());
    QSignalSpy sent(&alice.client, &KelvaniXMPPClient::messageSent);
    QSignalSpy arrived(&bob.client, &KelvaniXMPPClient::receivedKelvani);

    const qint64 before = ServerTime::currentMSecsSinceEpoch();
    QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("one"))));
    QVERIFY(!alice.client.SendMessage(textMessage(kPeer, QStringLiteral("two"))));
    QVERIFY(sent.wait(kWaitMs));
    const Message done = sent.first().first().value<Message>();
    QCOMPARE(done.messageId(), QStringLiteral("one"));
    QVERIFY(done.sendTimeInGmt() >= before);
    QVERIFY(done.sendTimeInGmt() <= ServerTime::currentMSecsSinceEpoch());
    QVERIFY(!alice.client.messageInFlight().isValid());
    QVERIFY(waitFor([&arrived] { return !arrived.isEmpty(); }));
    QTest::qWait(200);
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.first().first().value<Message>().messageBody(), QStringLiteral("text of one"));
    // The next one leaves now.
    QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("two"))));
    QVERIFY(sent.wait(kWaitMs));
}

// A typing notice written while the server's count before the message is still awaited
// lands in the count beside the message: the message is acknowledged by that answer, not
// by the resend 10 s later, which would write it to the peer a second time.
void tst_XmppClient::typingNoticeBesideAMessageDoesNotHoldItBack()
{
    Account alice;
    Account bob;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(connectAccount(bob, kPeer, kPeerPassword));
    QSignalSpy sent(&alice.client, &KelvaniXMPPClient::messageSent);
    QSignalSpy arrived(&bob.client, &KelvaniXMPPClient::receivedKelvani);

    QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("typed-beside"))));
    alice.client.sendChatState(kPeer, true);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(sent.wait(kWaitMs));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sent.first().first().value<Message>().messageId(), QStringLiteral("typed-beside"));
    QVERIFY(waitFor([&arrived] { return !arrived.isEmpty(); }));
    QCOMPARE(arrived.count(), 1);
}

void tst_XmppClient::countAlreadyKnownSavesTheFirstRequest_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("firstWritten");
    QTest::newRow("handed over by the acknowledgement: the stanza leaves at once")
        << "handed over" << "<message";
    QTest::newRow("a typing notice written first: the count is asked for") << "typing first" << "<r ";
    QTest::newRow("sent after a pause: the server is asked whether it still answers") << "later" << "<r ";
}

// One message in flight, under the server's count: a message handed over from the
// acknowledgement of the one before, whose count before it is known from that answer (every
// request answered, no stanza written since), leaves at once with its request, one round
// trip; otherwise the count is asked for first, as ever. Each reaches the peer once.
void tst_XmppClient::countAlreadyKnownSavesTheFirstRequest()
{
    QFETCH(QString, how);
    QFETCH(QString, firstWritten);
    Account alice;
    Account bob;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(connectAccount(bob, kPeer, kPeerPassword));
    QSignalSpy sent(&alice.client, &KelvaniXMPPClient::messageSent);
    QSignalSpy arrived(&bob.client, &KelvaniXMPPClient::receivedKelvani);
    QStringList written;
    const auto sendSecond = [&] {
        connect(&alice.client, &QXmppLoggable::logMessage, this, [&written](QXmppLogger::MessageType type, const QString &text) {
            if (type == QXmppLogger::SentMessage)
                written << text;
        });
        QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("known-2"))));
    };
    if (how != QLatin1String("later")) {
        // As the messaging manager does: the next message goes from the report itself.
        connect(&alice.client, &KelvaniXMPPClient::messageSent, this, [&](const Message &done) {
            if (done.messageId() != QStringLiteral("known-1"))
                return;
            if (how == QLatin1String("typing first"))
                alice.client.sendChatState(kPeer, true);
            sendSecond();
        });
    }
    QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("known-1"))));
    QVERIFY(sent.wait(kWaitMs));
    if (how == QLatin1String("later"))
        sendSecond();
    QVERIFY(!written.isEmpty());
    QVERIFY2(written.first().startsWith(firstWritten), qPrintable(written.first()));
    QVERIFY(waitFor([&sent] { return sent.size() == 2; }));
    QCOMPARE(sent.last().first().value<Message>().messageId(), QStringLiteral("known-2"));
    QVERIFY(waitFor([&arrived] { return arrived.size() >= 2; }));
    QTest::qWait(200);
    QCOMPARE(arrived.size(), 2);
}

// Carbons are asked for on every connection: a message the user sends from another
// device comes to this client too.
void tst_XmppClient::carbonsAreEnabledOnConnect()
{
    Account alice;
    Account elsewhere;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(waitFor([&alice] { return alice.sentCount(QStringLiteral("dqtEnableCarbon")) == 1; }));
    QSignalSpy copies(&alice.client, &KelvaniXMPPClient::receivedKelvani);
    // Another device of the same user, under another resource.
    ServerInfo other = record(kUser, kPassword);
    QXmppConfiguration config;
    QVERIFY(KelvaniXMPPClient::configurationFromServerInfo(other, &config));
    config.setResource(QStringLiteral("desktopqt_other"));
    QSignalSpy elsewhereUp(&elsewhere.client, &QXmppClient::connected);
    static_cast<XMPPStreamClient &>(elsewhere.client).connectToServer(config);
    QVERIFY(elsewhereUp.wait(kWaitMs));
    QVERIFY(elsewhere.client.sendPacket(KelvaniXMPPMessage(textMessage(kPeer, QStringLiteral("c1")), config.resource())));
    QVERIFY(waitFor([&copies] { return !copies.isEmpty(); }));
    const Message copy = copies.first().first().value<Message>();
    QCOMPARE(copy.messageId(), QStringLiteral("c1"));
    QCOMPARE(copy.userId(), kUser);
}

// Rooms handed over before any record wait for it and are joined on connect; a group
// message counts as arrived only when the room's copy of it comes back, reported before
// the copy itself.
void tst_XmppClient::groupMessageArrivesByItsEcho()
{
    Account alice;
    alice.client.setRooms({kGroup});
    QVERIFY(alice.client.roomJids().isEmpty());
    QVERIFY(connectAccount(alice, kUser, kPassword));
    const QString roomJid = kGroup + QLatin1Char('@') + rig.roomHost();
    QCOMPARE(alice.client.roomJids(), QStringList{roomJid});
    QVERIFY(waitFor([&alice, roomJid] { return alice.client.joinedRoomJids() == QStringList{roomJid}; }));

    QStringList events;
    connect(&alice.client, &KelvaniXMPPClient::messageSent, this,
            [&events](const Message &m) { events << QStringLiteral("sent ") + m.messageId(); });
    connect(&alice.client, &KelvaniXMPPClient::receivedKelvani, this,
            [&events](const Message &m) { events << QStringLiteral("received ") + m.messageId(); });
    QVERIFY(alice.client.SendMessage(textMessage(kGroup, QStringLiteral("g-one"), MessageMajorType::GroupChat)));
    QVERIFY(waitFor([&events] { return events.size() >= 2; }));
    QCOMPARE(events, (QStringList{QStringLiteral("sent g-one"), QStringLiteral("received g-one")}));

    // Left, the room stays known and is joined again on request.
    alice.client.leaveRoom(kGroup);
    QVERIFY(waitFor([&alice] { return alice.client.joinedRoomJids().isEmpty(); }));
    alice.client.setRoom(kGroup);
    QVERIFY(waitFor([&alice, roomJid] { return alice.client.joinedRoomJids() == QStringList{roomJid}; }));
}

// Pins when the chat session counts as up: the stream signed in and the rooms joined with
// it answered; until then the user is shown connecting.
void tst_XmppClient::sessionIsUpOnceItsRoomsAnswered()
{
    Account alice;
    alice.client.setRooms({kGroup});
    QStringList states;
    bool joinedWhenUp = false;
    connect(&alice.handler, &XMPPConnectionHandler::stateChanged, this, [&](QXmppClient::State state) {
        states << QString::number(state);
        if (state == QXmppClient::ConnectedState)
            joinedWhenUp = !alice.client.joinedRoomJids().isEmpty();
    });
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(waitFor([&] { return alice.handler.sessionState() == QXmppClient::ConnectedState; }));
    QCOMPARE(states, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QVERIFY(joinedWhenUp);
}

// Pins an attempt on a server that takes the connection and never answers (its process
// stopped): it is given up on its own time-out and the next attempt follows, each shown
// connecting, never connected; once the server answers, the session comes up.
void tst_XmppClient::silentServerAttemptIsGivenUp()
{
    Account alice;
    alice.handler.setDelayScaleForTests([](int ms) { return qMin(ms, 400); });
    QStringList states;
    connect(&alice.handler, &XMPPConnectionHandler::stateChanged, this,
            [&states](QXmppClient::State state) { states << QString::number(state); });
    QVERIFY(rig.pause());
    const bool started = alice.handler.connectToServerUsingInfo(record(kUser, kPassword));
    const bool retried = waitFor([&] { return states.count(QStringLiteral("1")) >= 2; });
    const QStringList whilePaused = states;
    QVERIFY(rig.resume());
    QVERIFY(started);
    QVERIFY2(retried, qPrintable(whilePaused.join(QLatin1Char(','))));
    QVERIFY(!whilePaused.contains(QStringLiteral("2")));
    QVERIFY(waitFor([&] { return alice.handler.sessionState() == QXmppClient::ConnectedState; }));
}

// A message the server bounces is given up at once, and the client has forgotten it by
// the time the cancel is reported, so the next message leaves from that report.
void tst_XmppClient::bounceCancelsTheMessage()
{
    Account alice;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QSignalSpy cancels(&alice.client, &KelvaniXMPPClient::cancelSendMessage);
    QSignalSpy sent(&alice.client, &KelvaniXMPPClient::messageSent);
    bool nextAccepted = false;
    connect(&alice.client, &KelvaniXMPPClient::cancelSendMessage, this, [&alice, &nextAccepted] {
        nextAccepted = alice.client.SendMessage(textMessage(kPeer, QStringLiteral("after-bounce")));
    });
    // A room the user is not in: the room service refuses the message.
    QVERIFY(alice.client.SendMessage(textMessage(QStringLiteral("g404"), QStringLiteral("bounced"),
                                                 MessageMajorType::GroupChat)));
    QVERIFY(cancels.wait(kWaitMs));
    QCOMPARE(cancels.first().first().value<Message>().messageId(), QStringLiteral("bounced"));
    QVERIFY(nextAccepted);
    QVERIFY(sent.wait(kWaitMs));
    QCOMPARE(sent.first().first().value<Message>().messageId(), QStringLiteral("after-bounce"));
}

// A message never acknowledged (the server is silent) is asked about three more times and
// given up at the fourth expiry of the resend timer.
void tst_XmppClient::unacknowledgedMessageIsGivenUp()
{
    Account alice;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    alice.client.setRetryIntervalOverride(150);
    alice.client.setAcknowledgementTimeoutOverride(60000);
    QSignalSpy cancels(&alice.client, &KelvaniXMPPClient::cancelSendMessage);
    const int requestsBefore = alice.sentCount(QStringLiteral("<r xmlns"));
    QVERIFY(rig.pause());
    QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("lost"))));
    const bool cancelled = cancels.wait(kWaitMs);
    QVERIFY(rig.resume());
    QVERIFY(cancelled);
    QCOMPARE(cancels.first().first().value<Message>().messageId(), QStringLiteral("lost"));
    // The first request and the three repeats.
    QCOMPARE(alice.sentCount(QStringLiteral("<r xmlns")) - requestsBefore, 4);
    QVERIFY(!alice.client.messageInFlight().isValid());
}

// A message given up on a line too slow for its acknowledgement (here a server stopped as
// its stanza is written, until the resend timer ran out) that did reach the server is not left failed: when the
// server's count reaches its stanza at last, and its addressee has it, the client reports
// it arrived, with the send time its stanza carried. It reaches the peer once.
void tst_XmppClient::givenUpMessageTheServerTookIsReportedArrived()
{
    Account alice;
    Account bob;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(connectAccount(bob, kPeer, kPeerPassword));
    alice.client.setRetryIntervalOverride(150);
    alice.client.setAcknowledgementTimeoutOverride(60000);
    QSignalSpy cancels(&alice.client, &KelvaniXMPPClient::cancelSendMessage);
    QSignalSpy arrived(&alice.client, &KelvaniXMPPClient::givenUpMessageArrived);
    QSignalSpy bobGot(&bob.client, &KelvaniXMPPClient::receivedKelvani);
    // The server stops as the stanza is written: it reads it only after the client gave up.
    bool stopped = false;
    connect(&alice.logger, &QXmppLogger::message, this, [&](QXmppLogger::MessageType type, const QString &text) {
        if (!stopped && type == QXmppLogger::SentMessage && text.startsWith(QLatin1String("<message"))
            && text.contains(QStringLiteral("slow")))
            stopped = rig.pause();
    });
    QVERIFY(alice.client.SendMessage(textMessage(kPeer, QStringLiteral("slow"))));
    const bool cancelled = cancels.wait(kWaitMs);
    QVERIFY(rig.resume());
    QVERIFY(cancelled);
    QVERIFY(arrived.wait(kWaitMs));
    const Message late = arrived.first().first().value<Message>();
    QCOMPARE(late.messageId(), QStringLiteral("slow"));
    QVERIFY(late.sendTimeInGmt() > 0);
    QVERIFY(waitFor([&bobGot] { return !bobGot.isEmpty(); }));
    QCOMPARE(bobGot.first().first().value<Message>().messageId(), QStringLiteral("slow"));
    // Reported once, and the client takes the next message.
    QTest::qWait(300);
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(bobGot.size(), 1);
    QVERIFY(!alice.client.messageInFlight().isValid());
}

// A greeting reply that arrives while connected changes neither the record in use nor
// the chat domains.
void tst_XmppClient::greetingWhileConnectedKeepsTheRecord()
{
    Account alice;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    ServerInfo other = record(kUser, kPassword);
    other.setHostname(QStringLiteral("elsewhere.example"));
    other.setGroupHostname(QStringLiteral("rooms.elsewhere.example"));
    QVERIFY(!alice.handler.connectToServerUsingInfo(other));
    QCOMPARE(alice.client.serverInfo().hostname(), rig.host());
    QCOMPARE(Globals::chatDomain(), rig.host());
    QCOMPARE(Globals::groupDomain(), rig.roomHost());
}

// The server goes away and comes back: both clients reconnect on their own, and the
// messages queued meanwhile leave once, in order.
void tst_XmppClient::restartedServerIsReconnected()
{
    Account alice;
    Account bob;
    for (Account *account : {&alice, &bob}) {
        account->handler.setDelayScaleForTests([](int ms) { return ms / 40; });
        account->client.setRetryIntervalOverride(1000);
        // The greeting answers with the same record, as the web API would.
        const ServerInfo info = record(account == &alice ? kUser : kThird,
                                       account == &alice ? kPassword : kThirdPassword);
        // Both the greeting and its timer end with the account, which this test's frame holds.
        connect(&account->handler, &XMPPConnectionHandler::startSalam, &account->client, [account, info] {
            QTimer::singleShot(50, &account->client, [account, info] {
                if (!account->handler.connectToServerUsingInfo(info))
                    account->handler.salamFailed();
            });
        });
    }
    QVERIFY(connectAccount(alice, kUser, kPassword));
    QVERIFY(connectAccount(bob, kThird, kThirdPassword));
    QStringList arrived;
    connect(&bob.client, &KelvaniXMPPClient::receivedKelvani, this,
            [&arrived](const Message &m) { arrived << m.messageId(); });

    // The sender's queue: one message at a time, the next when the previous arrived.
    QStringList queue;
    QStringList acknowledged;
    const auto pump = [&alice, &queue] {
        if (!queue.isEmpty() && !alice.client.messageInFlight().isValid())
            alice.client.SendMessage(textMessage(kThird, queue.first()));
    };
    connect(&alice.client, &KelvaniXMPPClient::messageSent, this, [&](const Message &m) {
        acknowledged << m.messageId();
        queue.removeAll(m.messageId());
        pump();
    });
    connect(&alice.handler, &XMPPConnectionHandler::connected, this, pump);

    rig.stop();
    QVERIFY(waitFor([&] { return !alice.client.isConnected() && !bob.client.isConnected(); }));
    queue << QStringLiteral("q1") << QStringLiteral("q2") << QStringLiteral("q3");
    pump();
    QTest::qWait(300);
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    QVERIFY(waitFor([&] { return alice.client.isConnected() && bob.client.isConnected(); }, 30000));
    QVERIFY(waitFor([&] { return arrived.size() >= 3 && acknowledged.size() >= 3; }, 30000));
    QTest::qWait(300);
    QCOMPARE(acknowledged, (QStringList{"q1", "q2", "q3"}));
    QVERIFY2(arrived == (QStringList{"q1", "q2", "q3"}), qPrintable(arrived.join(',')));
}

// After a device-id change the connection comes back under the new resource.
void tst_XmppClient::newResourceAfterDeviceChange()
{
    Account alice;
    QVERIFY(connectAccount(alice, kUser, kPassword));
    const QString oldResource = alice.client.configuration().resource();
    const QString newDevice = QStringLiteral("changed-device");
    DeviceInfoProvider::setStoredDeviceId(newDevice);
    QSignalSpy reconnected(&alice.handler, &XMPPConnectionHandler::connected);
    alice.handler.reconnectWithNewResource();
    QVERIFY(reconnected.wait(kWaitMs));
    QCOMPARE(alice.client.configuration().resource(), QStringLiteral("desktopqt_") + newDevice);
    QVERIFY(alice.client.configuration().resource() != oldResource);
}

QTEST_GUILESS_MAIN(tst_XmppClient)
#include "tst_xmppclient.moc"
