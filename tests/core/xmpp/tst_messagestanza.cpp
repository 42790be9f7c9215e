#include "runtime/Globals.h"
#include "support/StanzaText.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "model/message/StanzaTextReader.h"

#include <QDomDocument>
#include <QtTest>

using TestSupport::StanzaBodies;
using TestSupport::messageStanza;
using TestSupport::textMessageBodies;

namespace {

bool parseStanzaText(const QString &text, Message *out)
{
    QDomDocument document;
    if (!StanzaTextReader::read(text, &document))
        return false;
    KelvaniXMPPMessage stanza;
    if (!stanza.parseElement(document.documentElement(), true))
        return false;
    *out = stanza.message();
    return true;
}

} // namespace

class tst_MessageStanza : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Globals::setUserName(QStringLiteral("me")); }
    void addressesGiveChatAndUser_data();
    void addressesGiveChatAndUser();
    void refusedStanzas_data();
    void refusedStanzas();
    void bodiesBecomeRecordKeys();
    void secondaryKeysByMinorType_data();
    void secondaryKeysByMinorType();
    void readerRefusesDocumentTypesAndEntities_data();
    void readerRefusesDocumentTypesAndEntities();
    void readerKeepsPredefinedEntitiesAndQualifiedNames();
};

void tst_MessageStanza::addressesGiveChatAndUser_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("majorType");
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("username");

    QTest::newRow("chat without a user body: the sender")
        << "u7@chat.host/r" << "me@chat.host" << "chat" << "SIMPLE_CHAT" << "u7" << "u7" << "me";
    QTest::newRow("own copy: the chat it went to")
        << "me@chat.host/r" << "u9@chat.host" << "chat" << "SIMPLE_CHAT" << "u9" << "me" << "u9";
    QTest::newRow("room member by full address")
        << "g1@group.host/u3@chat.host/res" << "me@chat.host" << "groupchat" << "GROUP_CHAT"
        << "g1" << "u3" << "me";
    QTest::newRow("member on the direct host")
        << "x5@s/anything" << "me@chat.host" << "groupchat" << "GROUP_CHAT" << "x5" << "x5" << "me";
}

void tst_MessageStanza::addressesGiveChatAndUser()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, type);
    QFETCH(QString, majorType);
    Message message;
    QVERIFY(parseStanzaText(messageStanza(from, to, type, "m1", textMessageBodies(majorType, 1000), "hi"),
                            &message));
    QTEST(message.from(), "chatId");
    QTEST(message.userId(), "userId");
    QTEST(message.messageUsername(), "username");
    QCOMPARE(message.messageId(), QString("m1"));
    QCOMPARE(message.messageBody(), QString("hi"));
    QCOMPARE(message.sendTimeInGmt(), qint64(1000));
}

void tst_MessageStanza::refusedStanzas_data()
{
    QTest::addColumn<QString>("stanza");
    const StanzaBodies bodies = textMessageBodies("SIMPLE_CHAT", 1);
    QTest::newRow("error") << messageStanza("u1@h", "me@h", "error", "m1", bodies);
    QTest::newRow("normal") << messageStanza("u1@h", "me@h", "normal", "m1", bodies);
    QTest::newRow("no type reads as normal") << messageStanza("u1@h", "me@h", "", "m1", bodies);
    QTest::newRow("room message without resource")
        << messageStanza("g1@group.host", "me@h", "groupchat", "m1", textMessageBodies("GROUP_CHAT", 1));
    QTest::newRow("no minor type")
        << messageStanza("u1@h", "me@h", "chat", "m1", {{"MAJOR_TYPE", "SIMPLE_CHAT"}});
    QTest::newRow("not a message") << QString("<presence from='u1@h' type='chat'/>");
}

void tst_MessageStanza::refusedStanzas()
{
    QFETCH(QString, stanza);
    Message message;
    QVERIFY(!parseStanzaText(stanza, &message));
}

void tst_MessageStanza::bodiesBecomeRecordKeys()
{
    StanzaBodies bodies = textMessageBodies("SIMPLE_CHAT", 5);
    bodies << qMakePair(QString("MESSAGE_ID"), QString("x"))
           << qMakePair(QString("COLOR"), QString("red"))
           << qMakePair(QString("COLOR"), QString("blue"));
    Message message;
    QVERIFY(parseStanzaText(messageStanza("u1@h", "me@h", "chat", "m1", bodies), &message));
    QCOMPARE(message.messageId(), QString("m1"));
    QCOMPARE(message.jsonObject().value("SECONDARY_MESSAGE_ID").toString(), QString("x"));
    QCOMPARE(message.jsonObject().value("COLOR").toString(), QString("blue"));
    QVERIFY(message.messageBody().isEmpty());
}

void tst_MessageStanza::secondaryKeysByMinorType_data()
{
    QTest::addColumn<QString>("minorType");
    QTest::addColumn<bool>("streamTree");
    QTest::addColumn<QString>("secondaryUserId");
    QTest::addColumn<QString>("secondaryUsername");

    QTest::newRow("membership add names a user") << "CHANNEL_MEMBERSHIP_ADD" << false << "u5" << "";
    QTest::newRow("group invitation names a user") << "GROUP_INVITATION" << false << "u5" << "";
    QTest::newRow("group created names a user") << "GROUP_CREATED" << false << "u5" << "";
    QTest::newRow("seen names no other user") << "SEEN" << false << "" << "";
    QTest::newRow("profile change names a user name") << "USER_PROFILE_CHANGE" << false << "" << "nn";
    // The stream's namespace-aware tree finds "xml:lang" under its local name.
    QTest::newRow("stream tree, local lang name") << "CHANNEL_MEMBERSHIP_ADD" << true << "u5" << "";
}

void tst_MessageStanza::secondaryKeysByMinorType()
{
    QFETCH(QString, minorType);
    QFETCH(bool, streamTree);
    const QString text = messageStanza("u1@h/r", "me@h", "chat", "m1",
                                       {{"MAJOR_TYPE", "CONTROL_MESSAGE"}, {"MINOR_TYPE", minorType},
                                        {"USER_ID", "u5"}, {"USERNAME", "nn"}});
    QDomDocument document;
    QVERIFY(streamTree ? bool(document.setContent(text, true)) : StanzaTextReader::read(text, &document));
    KelvaniXMPPMessage stanza;
    QVERIFY(stanza.parseElement(document.documentElement(), !streamTree));
    const QJsonObject payload = stanza.message().jsonObject();
    QTEST(payload.value("SECONDARY_USER_ID").toString(), "secondaryUserId");
    QTEST(payload.value("SECONDARY_USERNAME").toString(), "secondaryUsername");
    QCOMPARE(stanza.message().userId(), QString("u5"));
    QCOMPARE(stanza.message().from(), QString("u1"));
}

void tst_MessageStanza::readerRefusesDocumentTypesAndEntities_data()
{
    QTest::addColumn<QString>("text");
    const QString body = messageStanza("u1@h", "me@h", "chat", "m1", textMessageBodies("SIMPLE_CHAT", 1));
    QTest::newRow("internal entity") << QString(
        "<!DOCTYPE message [<!ENTITY x \"expanded\">]>"
        "<message from='u1@h' to='me@h' type='chat' id='m1'><body>&x;</body>"
        "<body xml:lang='MAJOR_TYPE'>SIMPLE_CHAT</body><body xml:lang='MINOR_TYPE'>TEXT</body></message>");
    QTest::newRow("nested expansion") << QString(
        "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><message type='chat'><body>&c;</body></message>");
    QTest::newRow("external entity") << QString(
        "<!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><message type='chat'><body>&e;</body></message>");
    QTest::newRow("document type alone") << QString("<!DOCTYPE message>") + body;
    QTest::newRow("undeclared entity")
        << QString("<message type='chat' from='u1@h'><body>&nbsp;</body></message>");
    QTest::newRow("nested far deeper than a stanza") << QString("<message type='chat'>")
        + QString("<a>").repeated(100000) + QString("</a>").repeated(100000) + QString("</message>");
    QTest::newRow("two roots") << body + body;
    QTest::newRow("unclosed") << body.left(body.size() - 3);
    QTest::newRow("empty") << QString();
}

void tst_MessageStanza::readerRefusesDocumentTypesAndEntities()
{
    QFETCH(QString, text);
    QDomDocument document;
    QVERIFY(!StanzaTextReader::read(text, &document));
    QVERIFY(document.documentElement().isNull());
}

void tst_MessageStanza::readerKeepsPredefinedEntitiesAndQualifiedNames()
{
    const QString text = QStringLiteral(
        "<?xml version='1.0'?><!-- kept by the server --><message type='chat'>"
        "<body xml:lang='K'>a &amp; b &lt;c&gt; &#x41;<![CDATA[<raw>]]></body></message>");
    QDomDocument document;
    QVERIFY(StanzaTextReader::read(text, &document));
    const QDomElement body = document.documentElement().firstChildElement("body");
    QCOMPARE(body.attribute("xml:lang"), QString("K"));
    QCOMPARE(body.text(), QString("a & b <c> A<raw>"));
}

QTEST_GUILESS_MAIN(tst_MessageStanza)
#include "tst_messagestanza.moc"
