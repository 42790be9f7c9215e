#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "localstack/ProsodyRig.h"
#include "testserver/TestPki.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/MessageExtension.h"
#include "xmpp/SMAcknowledgement.h"
#include "xmpp/SMPacket.h"
#include "xmpp/StreamManagementExtention.h"
#include "xmpp/XMPPStreamClient.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QXmppConfiguration.h>
#include <QXmppLogger.h>
#include <QXmppDiscoveryManager.h>
#include <QXmppElement.h>
#include <QXmppIq.h>
#include <QXmppEntityTimeManager.h>
#include <QXmppPingIq.h>
#include <QXmppRosterManager.h>
#include <QXmppVCardManager.h>
#include <QXmppVersionManager.h>
#include <QtTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

const QString kUser = QStringLiteral("alice");
const QString kPassword = QStringLiteral("alice-secret-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("bob-secret-pw");
const QString kStreamHeader = QStringLiteral("<stream:stream");
const int kWaitMs = 10000;

enum class Security { Tls, Tls2 };

// One client as the messaging client sets it up: the stream-management extension first,
// enabling on every connection; everything written and read is recorded.
struct ClientUnderTest {
    XMPPStreamClient client;
    StreamManagementExtention *streamManagement = new StreamManagementExtention;
    QXmppLogger logger;
    QStringList sent;
    QStringList received;
    QStringList allLines;

    ClientUnderTest()
    {
        client.addExtension(streamManagement);
        QObject::connect(&client, &QXmppClient::connected, streamManagement,
                         &StreamManagementExtention::connected, Qt::UniqueConnection);
        logger.setLoggingType(QXmppLogger::SignalLogging);
        logger.setMessageTypes(QXmppLogger::AnyMessage);
        client.setLogger(&logger);
        QObject::connect(&logger, &QXmppLogger::message, [this](QXmppLogger::MessageType type, const QString &text) {
            allLines << text;
            if (type == QXmppLogger::SentMessage)
                sent << text;
            else if (type == QXmppLogger::ReceivedMessage)
                received << text;
        });
    }

    QString sentText() const { return sent.join(QString()); }
    QString receivedText() const { return received.join(QString()); }
};

int occurrences(const QString &text, const QString &part)
{
    return text.count(part);
}

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Security)

class tst_XmppStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void streamManagementPacketsOnTheWire_data();
    void streamManagementPacketsOnTheWire();
    void streamManagementPacketsRead_data();
    void streamManagementPacketsRead();
    void acknowledgementByCount_data();
    void acknowledgementByCount();
    void hooksTakeHoldOnThisLibrary();
    void keepAliveOnEveryConnection_data();
    void keepAliveOnEveryConnection();
    void oneStreamHeaderPerStream_data();
    void oneStreamHeaderPerStream();
    void anotherCertificateIsRefused_data();
    void anotherCertificateIsRefused();
    void streamManagementOncePerConnection();
    void countersAnswerTheServer();
    void unansweredRequestClosesTheStream();
    void unansweredRequestRealTime();
    void messagesAndCarbonsThroughTheServer();

private:
    QXmppConfiguration configuration(Security security, const QString &user = kUser,
                                     const QString &password = kPassword,
                                     const QString &resource = QStringLiteral("desktopqt_test")) const;
    bool connectUntilConnected(ClientUnderTest &test, Security security);
    // Connects and waits until the server confirmed stream management.
    bool connectUntilEnabled(ClientUnderTest &test, Security security);

    ProsodyRig rig;
};

void tst_XmppStream::initTestCase()
{
    qRegisterMetaType<QXmppClient::Error>();
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kUser, kPassword), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kPeer, kPeerPassword), qPrintable(rig.errorString()));
    Globals::setUserName(kUser);
    Globals::setChatDomain(rig.host());
    Globals::setGroupDomain(rig.roomHost());
    // Every client of this run pins the rig's certificate, as a deployment pins its own.
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
}

QXmppConfiguration tst_XmppStream::configuration(Security security, const QString &user,
                                                 const QString &password, const QString &resource) const
{
    QXmppConfiguration config;
    config.setDomain(rig.host());
    config.setHost(QStringLiteral("127.0.0.1"));
    config.setPort(security == Security::Tls ? rig.starttlsPort() : rig.directTlsPort());
    config.setUser(user);
    config.setPassword(password);
    config.setResource(resource);
    config.setStreamSecurityMode(security == Security::Tls ? QXmppConfiguration::TLSRequired
                                                           : QXmppConfiguration::LegacySSL);
    config.setAutoReconnectionEnabled(false);
    config.setKeepAliveInterval(0);
    config.setKeepAliveTimeout(4);
    config.setIgnoreSslErrors(false);
    return config;
}

bool tst_XmppStream::connectUntilConnected(ClientUnderTest &test, Security security)
{
    QSignalSpy connected(&test.client, &QXmppClient::connected);
    test.client.connectToServer(configuration(security));
    return connected.wait(kWaitMs);
}

bool tst_XmppStream::connectUntilEnabled(ClientUnderTest &test, Security security)
{
    const int enabledBefore = occurrences(test.receivedText(), QStringLiteral("<enabled"));
    test.client.connectToServer(configuration(security));
    return waitFor([&test, enabledBefore] {
        return occurrences(test.receivedText(), QStringLiteral("<enabled")) > enabledBefore;
    });
}

// The packets go out exactly as the server expects them: self-closed, "xmlns" first, the
// count last, no XML declaration.
void tst_XmppStream::streamManagementPacketsOnTheWire_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("h");
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("enable") << int(SMPacket::Enable) << 0u << QByteArray("<enable xmlns=\"urn:xmpp:sm:3\"/>");
    QTest::newRow("request") << int(SMPacket::Request) << 0u << QByteArray("<r xmlns=\"urn:xmpp:sm:3\"/>");
    QTest::newRow("answer") << int(SMPacket::Answer) << 4294967295u
                            << QByteArray("<a xmlns=\"urn:xmpp:sm:3\" h=\"4294967295\"/>");
    QTest::newRow("invalid writes nothing") << int(SMPacket::Invalid) << 0u << QByteArray();
}

void tst_XmppStream::streamManagementPacketsOnTheWire()
{
    QFETCH(int, type);
    QFETCH(uint, h);
    QFETCH(QByteArray, xml);
    SMPacket packet(static_cast<SMPacket::Type>(type));
    packet.setH(h);
    QByteArray data;
    QCOMPARE(packet.serialize(&data), !xml.isEmpty());
    QCOMPARE(data, xml);
}

// Reading: the namespace must be exactly version 3; an unreadable count is 0.
void tst_XmppStream::streamManagementPacketsRead_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("h");
    QTest::newRow("answer") << "<a xmlns='urn:xmpp:sm:3' h='7'/>" << true << int(SMPacket::Answer) << 7u;
    QTest::newRow("answer without count") << "<a xmlns='urn:xmpp:sm:3'/>" << true << int(SMPacket::Answer) << 0u;
    QTest::newRow("negative count") << "<a xmlns='urn:xmpp:sm:3' h='-1'/>" << true << int(SMPacket::Answer) << 0u;
    QTest::newRow("count beyond 32 bits") << "<a xmlns='urn:xmpp:sm:3' h='4294967296'/>" << true
                                          << int(SMPacket::Answer) << 0u;
    QTest::newRow("request") << "<r xmlns='urn:xmpp:sm:3'/>" << true << int(SMPacket::Request) << 0u;
    QTest::newRow("enabled") << "<enabled xmlns='urn:xmpp:sm:3' id='x'/>" << true << int(SMPacket::Enabled) << 0u;
    QTest::newRow("older version") << "<r xmlns='urn:xmpp:sm:2'/>" << false << int(SMPacket::Answer) << 0u;
    QTest::newRow("failed") << "<failed xmlns='urn:xmpp:sm:3'/>" << false << int(SMPacket::Invalid) << 0u;
}

void tst_XmppStream::streamManagementPacketsRead()
{
    QFETCH(QString, xml);
    QDomDocument document;
    QVERIFY(document.setContent(xml, true));
    SMPacket packet(SMPacket::Answer);
    QTEST(packet.parse(document.documentElement()), "parsed");
    QTEST(int(packet.type()), "type");
    QTEST(uint(packet.h()), "h");
}

// The server's count acknowledges the message in flight only when it moved on the same
// stream: a count that stood still or one from before a reconnection proves nothing.
void tst_XmppStream::acknowledgementByCount_data()
{
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("h");
    QTest::addColumn<bool>("sameStream");
    QTest::addColumn<bool>("toSelf");
    QTest::addColumn<bool>("group");
    QTest::addColumn<uint>("place");
    QTest::addColumn<bool>("acknowledged");

    QTest::newRow("one more") << 5u << 6u << true << false << false << 0u << true;
    QTest::newRow("two more to another user") << 5u << 7u << true << false << false << 0u << false;
    QTest::newRow("two more to the own chat") << 5u << 7u << true << true << false << 0u << true;
    QTest::newRow("not moved") << 5u << 5u << true << false << false << 0u << false;
    QTest::newRow("nothing counted before, any count") << 0u << 9u << true << false << false << 0u << true;
    QTest::newRow("nothing counted before and still nothing") << 0u << 0u << true << false << false << 0u << false;
    QTest::newRow("nothing counted before, own chat, still nothing") << 0u << 0u << true << true << false << 0u << false;
    QTest::newRow("count of an earlier stream") << 5u << 6u << false << false << false << 0u << false;
    QTest::newRow("group by count") << 5u << 6u << true << false << true << 0u << false;
    QTest::newRow("group in the own chat, further ahead") << 5u << 8u << true << true << true << 0u << true;
    QTest::newRow("wraps at 32 bits") << 4294967295u << 0u << true << false << false << 0u << true;
    // The client wrote a typing notice between the requests: the count is two more, and the
    // message's own place in it is reached.
    QTest::newRow("two more, the other one the client's own") << 5u << 7u << true << false << false << 7u << true;
    QTest::newRow("two more, own place not yet reached") << 5u << 7u << true << false << false << 8u << false;
    QTest::newRow("own place reached on an earlier stream") << 5u << 7u << false << false << false << 7u << false;
    QTest::newRow("group at its own place") << 5u << 7u << true << false << true << 7u << false;
    QTest::newRow("own place across the wrap") << 4294967290u << 1u << true << false << false << 4294967295u << true;
}

void tst_XmppStream::acknowledgementByCount()
{
    QFETCH(uint, before);
    QFETCH(uint, h);
    QFETCH(bool, sameStream);
    QFETCH(bool, toSelf);
    QFETCH(bool, group);
    QFETCH(uint, place);
    const SMAcknowledgement::CountBefore counted{before, 3, place};
    QTEST(SMAcknowledgement::acknowledges(counted, h, sameStream ? 3 : 4, toSelf, group), "acknowledged");
}

// The start-up self-test: every hook into the library took hold, and none of the
// library's default managers is left (its internal STARTTLS extension stays).
void tst_XmppStream::hooksTakeHoldOnThisLibrary()
{
    XMPPStreamClient client;
    QVERIFY(client.hooksReady());
    QVERIFY(!client.findExtension<QXmppRosterManager>());
    QVERIFY(!client.findExtension<QXmppVCardManager>());
    QVERIFY(!client.findExtension<QXmppVersionManager>());
    QVERIFY(!client.findExtension<QXmppEntityTimeManager>());
    QVERIFY(!client.findExtension<QXmppDiscoveryManager>());
    QVERIFY(client.streamSocket());
    QVERIFY(!client.pinnedCertificate().isNull());
    // Without a connection a request is not written and arms nothing.
    QByteArray request;
    QVERIFY(SMPacket(SMPacket::Request).serialize(&request));
    QSignalSpy errors(&client, &QXmppClient::error);
    client.setAcknowledgementTimeoutOverride(50);
    QVERIFY(!client.sendStreamManagementPacket(request, true));
    QTest::qWait(150);
    QCOMPARE(errors.count(), 0);
}

// Every connection's socket carries the keep-alive options, read back from the kernel.
void tst_XmppStream::keepAliveOnEveryConnection_data()
{
    oneStreamHeaderPerStream_data();
}

void tst_XmppStream::keepAliveOnEveryConnection()
{
    QFETCH(Security, security);
    ClientUnderTest test;
    QVERIFY2(connectUntilConnected(test, security), qPrintable(test.allLines.join('\n')));
    const int descriptor = int(test.client.streamSocket()->socketDescriptor());
    const struct {
        int level;
        int option;
        int value;
    } expected[] = {{SOL_SOCKET, SO_KEEPALIVE, 1}, {IPPROTO_TCP, TCP_KEEPIDLE, 10},
                    {IPPROTO_TCP, TCP_KEEPCNT, 3}, {IPPROTO_TCP, TCP_KEEPINTVL, 2}};
    for (const auto &option : expected) {
        int value = -1;
        socklen_t size = sizeof(value);
        QCOMPARE(::getsockopt(descriptor, option.level, option.option, &value, &size), 0);
        QCOMPARE(value, option.value);
    }
    test.client.disconnectFromServer();
}

// Each stream the client opens is opened once: with TLS from the first byte nothing is
// written before the handshake, so the header the library would write at the TCP
// connection never goes out. The SASL exchange, which carries the password, never
// reaches the log.
void tst_XmppStream::oneStreamHeaderPerStream_data()
{
    QTest::addColumn<Security>("security");
    QTest::addColumn<int>("headers");
    // Plain, after STARTTLS, after SASL.
    QTest::newRow("tls") << Security::Tls << 3;
    // After the handshake, after SASL.
    QTest::newRow("tls2") << Security::Tls2 << 2;
}

void tst_XmppStream::oneStreamHeaderPerStream()
{
    QFETCH(Security, security);
    ClientUnderTest test;
    QVERIFY2(connectUntilConnected(test, security), qPrintable(test.allLines.join('\n')));
    QTEST(occurrences(test.sentText(), kStreamHeader), "headers");
    QCOMPARE(occurrences(test.receivedText(), kStreamHeader), occurrences(test.sentText(), kStreamHeader));
    const QString everything = test.allLines.join('\n');
    QVERIFY(!everything.contains(QRegularExpression(QStringLiteral("<(auth|challenge|response|success) "))));
    QVERIFY(!everything.contains(kPassword));
    QVERIFY(!everything.contains(QString::fromLatin1(QByteArray("\0alice\0", 7).append(kPassword.toUtf8()).toBase64())));
    test.client.disconnectFromServer();
}

// A server showing any other certificate than the pinned one is dropped at the handshake:
// no stream is started on it, so nothing of the account is ever written to it.
void tst_XmppStream::anotherCertificateIsRefused_data()
{
    QTest::addColumn<Security>("security");
    QTest::addColumn<int>("headers");
    // The plain header before STARTTLS is all the server ever gets.
    QTest::newRow("tls") << Security::Tls << 1;
    QTest::newRow("tls2") << Security::Tls2 << 0;
}

void tst_XmppStream::anotherCertificateIsRefused()
{
    QFETCH(Security, security);
    const TestPki::Identity other = TestPki::instance().server("other-chat-server", "Other Authority");
    QVERIFY(!other.isNull());
    ClientUnderTest test;
    test.client.setupCertificate(other.certificate);
    QSignalSpy connected(&test.client, &QXmppClient::connected);
    QSignalSpy errors(&test.client, &QXmppClient::error);
    test.client.connectToServer(configuration(security));
    QVERIFY(waitFor([&] { return test.client.state() == QXmppClient::DisconnectedState && !errors.isEmpty(); }));
    QCOMPARE(connected.count(), 0);
    QCOMPARE(errors.first().first().value<QXmppClient::Error>(), QXmppClient::SocketError);
    QTEST(occurrences(test.sentText(), kStreamHeader), "headers");
    QVERIFY(!test.sentText().contains(QStringLiteral("<auth")));
}

// Stream management is the client's own: enabled once on every connection, without
// resumption, never by the library as well.
void tst_XmppStream::streamManagementOncePerConnection()
{
    ClientUnderTest test;
    quint32 previousEpoch = test.client.countingEpoch();
    for (int connection = 1; connection <= 2; ++connection) {
        QSignalSpy disconnected(&test.client, &QXmppClient::disconnected);
        QVERIFY2(connectUntilEnabled(test, Security::Tls), qPrintable(test.allLines.join('\n')));
        QCOMPARE(occurrences(test.sentText(), QStringLiteral("<enable ")), connection);
        // Counts of the earlier stream are never compared with this one's.
        QVERIFY(test.client.countingEpoch() != previousEpoch);
        previousEpoch = test.client.countingEpoch();
        QVERIFY(!test.sentText().contains(QStringLiteral("resume")));
        test.client.disconnectFromServer();
        QVERIFY(disconnected.count() > 0 || disconnected.wait(kWaitMs));
    }
}

// The counts follow the server's: its requests are answered with the stanzas received
// since it enabled stream management (a wrong count makes prosody close the stream), and
// its answer to ours counts exactly the stanzas written since.
void tst_XmppStream::countersAnswerTheServer()
{
    ClientUnderTest test;
    QSignalSpy answers(test.streamManagement, &StreamManagementExtention::receivedSMAnswer);
    QSignalSpy disconnected(&test.client, &QXmppClient::disconnected);
    QVERIFY2(connectUntilEnabled(test, Security::Tls), qPrintable(test.allLines.join('\n')));
    constexpr int kPings = 3;
    for (int i = 0; i < kPings; ++i) {
        QXmppPingIq ping;
        ping.setTo(rig.host());
        QVERIFY(test.client.sendPacket(ping));
    }

    // The server asks once its replies are out; the client answers each request with the
    // stanzas it read since the server's "enabled".
    const QRegularExpression answer(QStringLiteral("<a xmlns=\"urn:xmpp:sm:3\" h=\"(\\d+)\"/>"));
    const QRegularExpression stanza(QStringLiteral("<(iq|message|presence)[\\s>/]"));
    const auto sinceEnabled = [&test] {
        const QString read = test.receivedText();
        return read.mid(read.lastIndexOf(QStringLiteral("<enabled")));
    };
    const auto answersSent = [&] {
        QStringList counts;
        auto matches = answer.globalMatch(test.sentText());
        while (matches.hasNext())
            counts << matches.next().captured(1);
        return counts;
    };
    QVERIFY2(waitFor([&] {
                 const QString read = sinceEnabled();
                 const int lastRequest = read.lastIndexOf(QStringLiteral("<r "));
                 return read.count(QStringLiteral("type='result'")) >= kPings && lastRequest > read.lastIndexOf(stanza)
                     && answersSent().size() == read.count(QStringLiteral("<r "));
             }),
             qPrintable(sinceEnabled() + QStringLiteral("\nanswers: ") + answersSent().join(' ')));
    const QString read = sinceEnabled();
    const int stanzasRead = read.left(read.lastIndexOf(QStringLiteral("<r "))).count(stanza);
    QVERIFY(stanzasRead >= kPings);
    QCOMPARE(answersSent().last().toInt(), stanzasRead);
    QCOMPARE(test.client.inboundStanzaCount(), quint32(stanzasRead));
    const quint32 epoch = test.client.countingEpoch();

    // Our request: the server counts every stanza written since the enable request (the
    // initial presence follows it, then the pings).
    QByteArray request;
    QVERIFY(SMPacket(SMPacket::Request).serialize(&request));
    QVERIFY(test.client.sendStreamManagementPacket(request, true));
    QVERIFY(answers.wait(kWaitMs));
    const QString written = test.sentText();
    const int stanzasWritten = written.mid(written.lastIndexOf(QStringLiteral("<enable "))).count(stanza);
    QVERIFY(stanzasWritten >= kPings);
    QCOMPARE(answers.last().first().toUInt(), uint(stanzasWritten));
    QCOMPARE(test.client.countingEpoch(), epoch);
    // The server accepted every count: the stream is still up.
    QTest::qWait(200);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(test.client.isConnected());
    test.client.disconnectFromServer();
}

// A request the server leaves unanswered ends the stream after the time-out with a
// keep-alive error; an answered one does not. (The time-out shortened by the test hook.)
void tst_XmppStream::unansweredRequestClosesTheStream()
{
    ClientUnderTest test;
    test.client.setAcknowledgementTimeoutOverride(300);
    QSignalSpy errors(&test.client, &QXmppClient::error);
    QSignalSpy disconnected(&test.client, &QXmppClient::disconnected);
    QVERIFY2(connectUntilEnabled(test, Security::Tls), qPrintable(test.allLines.join('\n')));
    QByteArray request;
    QVERIFY(SMPacket(SMPacket::Request).serialize(&request));

    QVERIFY(test.client.sendStreamManagementPacket(request, true));
    QTest::qWait(700);
    QCOMPARE(errors.count(), 0);

    QVERIFY(rig.pause());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(test.client.sendStreamManagementPacket(request, true));
    QVERIFY(errors.wait(kWaitMs));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(rig.resume());
    QCOMPARE(errors.first().first().value<QXmppClient::Error>(), QXmppClient::KeepAliveError);
    QVERIFY2(elapsed >= 290 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    QVERIFY(test.sentText().endsWith(QStringLiteral("</stream:stream>")));
    QVERIFY(disconnected.count() > 0 || disconnected.wait(kWaitMs));
}

// The same with the configured time-out of 4 seconds, in real time.
void tst_XmppStream::unansweredRequestRealTime()
{
    ClientUnderTest test;
    QSignalSpy errors(&test.client, &QXmppClient::error);
    QVERIFY2(connectUntilEnabled(test, Security::Tls2), qPrintable(test.allLines.join('\n')));
    QByteArray request;
    QVERIFY(SMPacket(SMPacket::Request).serialize(&request));
    // Anything read from the server keeps the connection alive, and what it wrote just before
    // the pause may still be on its way: its answer to a first request shows all of it read.
    const int answers = occurrences(test.receivedText(), QStringLiteral("<a "));
    QVERIFY(test.client.sendStreamManagementPacket(request, true));
    QVERIFY(waitFor([&] { return occurrences(test.receivedText(), QStringLiteral("<a ")) > answers; }));
    QVERIFY(rig.pause());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(test.client.sendStreamManagementPacket(request, true));
    QVERIFY(errors.wait(kWaitMs));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(rig.resume());
    QCOMPARE(errors.first().first().value<QXmppClient::Error>(), QXmppClient::KeepAliveError);
    QVERIFY2(elapsed >= 3990 && elapsed < 6000, qPrintable(QString::number(elapsed)));
}


// The stanza travels through a real server unchanged: the keyed bodies arrive as sent and
// read back into the record, and the copy of the user's own message on another of its
// devices (a "sent" carbon from the own account) names the chat it went to.
void tst_XmppStream::messagesAndCarbonsThroughTheServer()
{
    ClientUnderTest alice;
    ClientUnderTest aliceElsewhere;
    ClientUnderTest bob;
    MessageExtension *aliceMessages = new MessageExtension;
    MessageExtension *elsewhereMessages = new MessageExtension;
    alice.client.addExtension(aliceMessages);
    aliceElsewhere.client.addExtension(elsewhereMessages);
    QSignalSpy received(aliceMessages, &MessageExtension::receivedKelvaniMessage);
    QSignalSpy copies(elsewhereMessages, &MessageExtension::receivedKelvaniMessage);
    const auto connectAs = [this](ClientUnderTest &test, const QString &user, const QString &password,
                                  const QString &resource) {
        const int enabledBefore = occurrences(test.receivedText(), QStringLiteral("<enabled"));
        test.client.connectToServer(configuration(Security::Tls, user, password, resource));
        return waitFor([&test, enabledBefore] {
            return occurrences(test.receivedText(), QStringLiteral("<enabled")) > enabledBefore;
        });
    };
    QVERIFY(connectAs(alice, kUser, kPassword, QStringLiteral("desktopqt_a")));
    QVERIFY(connectAs(aliceElsewhere, kUser, kPassword, QStringLiteral("desktopqt_b")));
    QVERIFY(connectAs(bob, kPeer, kPeerPassword, QStringLiteral("desktopqt_c")));

    QXmppIq enableCarbons(QXmppIq::Set);
    enableCarbons.setId(QStringLiteral("carbons"));
    QXmppElement enable;
    enable.setTagName(QStringLiteral("enable"));
    enable.setAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:xmpp:carbons:2"));
    enableCarbons.setExtensions({enable});
    QVERIFY(aliceElsewhere.client.sendPacket(enableCarbons));
    QVERIFY(waitFor([&] { return aliceElsewhere.receivedText().contains(QStringLiteral("id='carbons'")); }));

    Message fromBob(MessageMajorType::SimpleChat, kPeer, kUser, QStringLiteral("salam & <hi>"));
    fromBob.setMessageId(QStringLiteral("m1"));
    fromBob.insertJsonValue(QStringLiteral("COLOR"), QStringLiteral("red"));
    QVERIFY(bob.client.sendPacket(KelvaniXMPPMessage(fromBob, QStringLiteral("desktopqt_c"))));
    QVERIFY(received.wait(kWaitMs));
    const Message arrived = received.first().first().value<Message>();
    QCOMPARE(arrived.messageId(), QString("m1"));
    QCOMPARE(arrived.messageBody(), QString("salam & <hi>"));
    QCOMPARE(arrived.from(), kPeer);
    QCOMPARE(arrived.userId(), kPeer);
    QCOMPARE(arrived.messageUsername(), kUser);
    QCOMPARE(arrived.jsonObject().value("COLOR").toString(), QString("red"));

    copies.clear();
    Message toBob(MessageMajorType::SimpleChat, kUser, kPeer, QStringLiteral("hi"));
    toBob.setMessageId(QStringLiteral("m2"));
    QVERIFY(alice.client.sendPacket(KelvaniXMPPMessage(toBob, QStringLiteral("desktopqt_a"))));
    // Bob's message to the account reaches this device as well, maybe only now: the copy is
    // the one of m2.
    QVERIFY(waitFor([&] {
        return !copies.isEmpty() && copies.last().first().value<Message>().messageId() == QLatin1String("m2");
    }));
    const Message copy = copies.last().first().value<Message>();
    QVERIFY(aliceElsewhere.receivedText().contains(QStringLiteral("urn:xmpp:carbons:2")));
    QCOMPARE(copy.messageId(), QString("m2"));
    QCOMPARE(copy.from(), kPeer);
    QCOMPARE(copy.userId(), kUser);
}

QTEST_GUILESS_MAIN(tst_XmppStream)
#include "tst_xmppstream.moc"
