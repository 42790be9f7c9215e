/*
 * Checks how message stanzas become records and how records become stanzas, in memory and without
 * a server. Incoming cases start as stanza text, pass through StanzaTextReader or a plain
 * QDomDocument into KelvaniXMPPMessage, and are compared as a Message. Outgoing cases build a
 * KelvaniXMPPMessage from a Message, write it as XML and inspect the tree read back from it. The
 * last cases hand parsed trees to MessageExtension and count the signals that come out. The
 * expectations rest on the user name "me", the domains and the version that initTestCase stores
 * globally before the other tests run.
 */
#include "runtime/Globals.h"
#include "support/LogCapture.h"
#include "support/StanzaText.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "model/message/StanzaTextReader.h"
#include "model/control/SelfSeenMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStanzaReader.h"
#include "xmpp/MessageExtension.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QXmlStreamWriter>
#include <QtTest>

using TestSupport::StanzaBodies;
using TestSupport::messageStanza;
using TestSupport::textMessageBodies;

namespace {

// Runs the incoming path in its two stages, the reader and then parseElement, and returns false
// when either refuses. The record behind out is written only on success, so after a refusal the
// caller still holds what it had.
bool parseStanzaText(const QString &text, Message *out)
{
    QDomDocument document;
    if (!StanzaTextReader::read(text, &document))
        return false;
    KelvaniXMPPMessage stanza;
    // True tells the parser that attributes carry qualified names such as "xml:lang", which is how
    // StanzaTextReader builds its tree. A namespace-aware tree needs false, as
    // secondaryKeysByMinorType shows.
    if (!stanza.parseElement(document.documentElement(), true))
        return false;
    *out = stanza.message();
    return true;
}


// The stanza as the library writes it.
QByteArray xmlOf(const KelvaniXMPPMessage &stanza)
{
    QByteArray xml;
    // The writer encodes into a byte array as UTF-8, so a caller that wants text again has to
    // decode it with fromUtf8, as builtStanzaReadsBack does.
    QXmlStreamWriter writer(&xml);
    stanza.toXml(&writer);
    return xml;
}

// The written stanza read back as a namespace-unaware tree.
QDomElement written(const KelvaniXMPPMessage &stanza)
{
    QDomDocument document;
    // Namespace processing is off so that the language attribute keeps its written name
    // "xml:lang", the name bodiesOf looks up.
    document.setContent(xmlOf(stanza), false);
    // The element holds its own reference to the node data, so the subtree stays usable after the
    // local document is gone.
    return document.documentElement();
}

// The keyed bodies of a written stanza, in order; the unkeyed ones under "".
QList<QPair<QString, QString>> bodiesOf(const QDomElement &message)
{
    // A list of pairs rather than a map, so that the written order and any repeated key survive
    // for the comparison. A body without "xml:lang" gets a null key, which compares equal to "".
    QList<QPair<QString, QString>> bodies;
    for (QDomElement body = message.firstChildElement("body"); !body.isNull();
         body = body.nextSiblingElement("body"))
        bodies << qMakePair(body.attribute("xml:lang"), body.text());
    return bodies;
}

// Keeps order and repetitions, so comparing the result pins the sequence of bodies as well as
// their presence, and counting the empty key shows how many unkeyed bodies there are.
QStringList keysOf(const QList<QPair<QString, QString>> &bodies)
{
    QStringList keys;
    for (const auto &body : bodies)
        keys << body.first;
    return keys;
}

QString bodyText(const QList<QPair<QString, QString>> &bodies, const QString &key)
{
    for (const auto &body : bodies) {
        if (body.first == key)
            return body.second;
    }
    return QStringLiteral("<none>");
}

Message controlRecord(int minorType, const QString &chatId, int conversationType = ConversationType::User)
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    message.setFrom(chatId);
    message.setMessageId(QStringLiteral("c1"));
    message.setControlMessageConversationType(conversationType);
    return message;
}

Message timeSyncRecord()
{
    SelfSeenMessage probe;
    probe.setConversationId(QStringLiteral("me"));
    probe.setConversationType(ConversationType::User);
    Message message;
    message.setContent(probe);
    return message;
}

// Parses with namespace processing on, so an element's namespace can be told from its local name.
// The carbon, typing and extension tests depend on this, because they tell elements apart by
// xmlns.
QDomElement parsedTree(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml, true);
    return document.documentElement();
}

} // namespace

// Qt Test calls initTestCase first, then the private slots in the order declared, running a test
// once for each row of the slot that has its name plus "_data". The tests build their own records
// and stanzas and share nothing but the global settings.
class tst_MessageStanza : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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
    void outgoingTypeAndRecipient_data();
    void outgoingTypeAndRecipient();
    void outgoingBodies();
    void outgoingWireKeys_data();
    void outgoingWireKeys();
    void builtStanzaReadsBack();
    void authorOfOneToOneIsTheSender_data();
    void authorOfOneToOneIsTheSender();
    void roomAuthorIsTheMemberTheRoomShows_data();
    void roomAuthorIsTheMemberTheRoomShows();
    void storedOnlyKeysAreDroppedOnArrival();
    void carbonUnwrapping_data();
    void carbonUnwrapping();
    void typingNotifications_data();
    void typingNotifications();
    void messageExtensionEvents_data();
    void messageExtensionEvents();
};

void tst_MessageStanza::initTestCase()
{
    Globals::setUserName(QStringLiteral("me"));
    Globals::setChatDomain(QStringLiteral("chat.host"));
    Globals::setGroupDomain(QStringLiteral("group.host"));
    // The version returns in the CV body, which outgoingBodies expects as "lin_1.0.15".
    Globals::setAppVersion(QStringLiteral("1.0.15"));
    BotAddress::setBotDomain(QStringLiteral("bot.host"));
}

void tst_MessageStanza::addressesGiveChatAndUser_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("majorType");
    // In these rows chatId names the conversation, userId the author and username the local part
    // of the stanza's recipient address.
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("username");

    QTest::newRow("chat without a user body: the sender")
        << "u7@chat.host/r" << "me@chat.host" << "chat" << "SIMPLE_CHAT" << "u7" << "u7" << "me";
    // For an own copy the sender says nothing about the chat, so the chat comes from the
    // recipient: from "me" to "u9" gives chat "u9" with author "me".
    QTest::newRow("own copy: the chat it went to")
        << "me@chat.host/r" << "u9@chat.host" << "chat" << "SIMPLE_CHAT" << "u9" << "me" << "u9";
    QTest::newRow("room member by full address")
        << "g1@group.host/u3@chat.host/res" << "me@chat.host" << "groupchat" << "GROUP_CHAT"
        << "g1" << "u3" << "me";
    // On this host the local part serves as both chat and author, and the resource is not expected
    // to hold a member's address.
    QTest::newRow("member on the direct host")
        << "x5@s/anything" << "me@chat.host" << "groupchat" << "GROUP_CHAT" << "x5" << "x5" << "me";
    QTest::newRow("bot on the bot domain")
        << "b1@bot.host/r" << "me@chat.host" << "chat" << "BOT" << "b1" << "b1" << "me";
    // The bot domain is looked for on the recipient's side here, since the sender of an own copy
    // is the user on the chat domain.
    QTest::newRow("own copy of a bot message: the bot it went to")
        << "me@chat.host/r" << "b1@bot.host" << "chat" << "BOT" << "b1" << "me" << "b1";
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
    // QTEST compares with the named column of the current row. Note that from() returns the chat:
    // in the own-copy row the stanza comes from "me" while from() gives "u9".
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
    QTest::newRow("error") << messageStanza("u1@chat.host", "me@chat.host", "error", "m1", bodies);
    QTest::newRow("normal") << messageStanza("u1@chat.host", "me@chat.host", "normal", "m1", bodies);
    // XMPP treats a message without a type as "normal", so it must meet the same refusal as the
    // row that spells the type out.
    QTest::newRow("no type reads as normal") << messageStanza("u1@chat.host", "me@chat.host", "", "m1", bodies);
    // A room address without a resource names no occupant, so there would be nobody to take as the
    // author.
    QTest::newRow("room message without resource")
        << messageStanza("g1@group.host", "me@chat.host", "groupchat", "m1", textMessageBodies("GROUP_CHAT", 1));
    // A major type alone does not make a record, even when address and stanza type are good.
    QTest::newRow("no minor type")
        << messageStanza("u1@chat.host", "me@chat.host", "chat", "m1", {{"MAJOR_TYPE", "SIMPLE_CHAT"}});
    // Only the chat server's own domains speak for its users.
    QTest::newRow("sender of a foreign domain")
        << messageStanza("u1@evil.example/r", "me@chat.host", "chat", "m1", bodies);
    QTest::newRow("sender without a domain") << messageStanza("u1", "me@chat.host", "chat", "m1", bodies);
    // The occupant part names a user of the chat domain, but that must not make up for a room on a
    // foreign host.
    QTest::newRow("room of a foreign domain")
        << messageStanza("g1@evil.example/u3@chat.host/r", "me@chat.host", "groupchat", "m1",
                         textMessageBodies("GROUP_CHAT", 1));
    // For a group chat the room itself has to be on the group domain; the chat domain, good enough
    // for a one-to-one sender, is not accepted here.
    QTest::newRow("room message from the chat domain")
        << messageStanza("g1@chat.host/u3@chat.host/r", "me@chat.host", "groupchat", "m1",
                         textMessageBodies("GROUP_CHAT", 1));
    QTest::newRow("not a message") << QString("<presence from='u1@h' type='chat'/>");
    // A bot message is a bot's only when it comes from that bot's address on the bot domain.
    QTest::newRow("bot message from a user of the chat domain")
        << messageStanza("u1@chat.host/r", "me@chat.host", "chat", "m1", textMessageBodies("BOT", 1));
    QTest::newRow("own copy of a bot message to a user")
        << messageStanza("me@chat.host/r", "u1@chat.host", "chat", "m1", textMessageBodies("BOT", 1));
    // A bot account speaks only in its bot chat: anything else would read as the chat
    // domain's user of the same name.
    QTest::newRow("one-to-one text from a bot account")
        << messageStanza("u1@bot.host/r", "me@chat.host", "chat", "m1", textMessageBodies("SIMPLE_CHAT", 1));
    // The local part equals the user's own name. If names were compared without their domains,
    // this deletion would read as one the user made on another device.
    QTest::newRow("deletion from a bot account named like the user")
        << messageStanza("me@bot.host/r", "me@chat.host", "chat", "m1",
                         {{"MAJOR_TYPE", "CONTROL_MESSAGE"}, {"MINOR_TYPE", "MESSAGE_DELETED"}});
}

void tst_MessageStanza::refusedStanzas()
{
    QFETCH(QString, stanza);
    Message message;
    // The helper does not tell which stage refused. A new row must therefore be well-formed XML,
    // or the reader stops it and the row proves nothing about parseElement.
    QVERIFY(!parseStanzaText(stanza, &message));
}

// Keyed bodies become keys of the record's JSON. The test covers the three cases that need a rule:
// a key that clashes with the stanza's own id, a key sent twice, and a stanza with no text.
void tst_MessageStanza::bodiesBecomeRecordKeys()
{
    StanzaBodies bodies = textMessageBodies("SIMPLE_CHAT", 5);
    bodies << qMakePair(QString("MESSAGE_ID"), QString("x"))
           << qMakePair(QString("COLOR"), QString("red"))
           << qMakePair(QString("COLOR"), QString("blue"));
    Message message;
    QVERIFY(parseStanzaText(messageStanza("u1@chat.host", "me@chat.host", "chat", "m1", bodies), &message));
    // The stanza's id attribute is the message's id. A MESSAGE_ID body names some other message,
    // so "x" is kept as SECONDARY_MESSAGE_ID instead of replacing "m1".
    QCOMPARE(message.messageId(), QString("m1"));
    QCOMPARE(message.jsonObject().value("SECONDARY_MESSAGE_ID").toString(), QString("x"));
    // When a key repeats, the later body wins: "red" is overwritten by "blue".
    QCOMPARE(message.jsonObject().value("COLOR").toString(), QString("blue"));
    // The keyed bodies must not be mistaken for the message text.
    QVERIFY(message.messageBody().isEmpty());
}

// The rows share the same two bodies, USER_ID "u5" and USERNAME "nn", so the minor type alone
// decides which of them is kept as a secondary key. An empty expectation stands for a missing key,
// because a missing JSON value reads as an empty string.
void tst_MessageStanza::secondaryKeysByMinorType_data()
{
    QTest::addColumn<QString>("minorType");
    QTest::addColumn<bool>("streamTree");
    QTest::addColumn<QString>("secondaryUserId");
    QTest::addColumn<QString>("secondaryUsername");

    QTest::newRow("membership add names a user") << "CHANNEL_MEMBERSHIP_ADD" << false << "u5" << "";
    QTest::newRow("group invitation names a user") << "GROUP_INVITATION" << false << "u5" << "";
    QTest::newRow("group created names a user") << "GROUP_CREATED" << false << "u5" << "";
    // Both bodies are present here too, yet neither may turn up as a secondary key.
    QTest::newRow("seen names no other user") << "SEEN" << false << "" << "";
    QTest::newRow("profile change names a user name") << "USER_PROFILE_CHANGE" << false << "" << "nn";
    // The stream's namespace-aware tree finds "xml:lang" under its local name.
    QTest::newRow("stream tree, local lang name") << "CHANNEL_MEMBERSHIP_ADD" << true << "u5" << "";
}

void tst_MessageStanza::secondaryKeysByMinorType()
{
    QFETCH(QString, minorType);
    QFETCH(bool, streamTree);
    const QString text = messageStanza("u1@chat.host/r", "me@chat.host", "chat", "m1",
                                       {{"MAJOR_TYPE", "CONTROL_MESSAGE"}, {"MINOR_TYPE", minorType},
                                        {"USER_ID", "u5"}, {"USERNAME", "nn"}});
    QDomDocument document;
    // The same text is read either into the namespace-aware tree of a live stream or through
    // StanzaTextReader, to show that both kinds of tree give the same keys.
    QVERIFY(streamTree ? bool(document.setContent(text, true)) : StanzaTextReader::read(text, &document));
    KelvaniXMPPMessage stanza;
    // The flag has to match the tree: true for qualified names, false for the stream's tree. With
    // the wrong one the parser would look for "xml:lang" under a name the tree does not use.
    QVERIFY(stanza.parseElement(document.documentElement(), !streamTree));
    const QJsonObject payload = stanza.message().jsonObject();
    QTEST(payload.value("SECONDARY_USER_ID").toString(), "secondaryUserId");
    QTEST(payload.value("SECONDARY_USERNAME").toString(), "secondaryUsername");
    // The body's user is at most the user the record concerns, never its author.
    QCOMPARE(stanza.message().userId(), QString("u1"));
    QCOMPARE(stanza.message().from(), QString("u1"));
}

void tst_MessageStanza::readerRefusesDocumentTypesAndEntities_data()
{
    QTest::addColumn<QString>("text");
    // A proper stanza serves as the base, so that the rows built on it fail for the one thing done
    // to it.
    const QString body = messageStanza("u1@h", "me@h", "chat", "m1", textMessageBodies("SIMPLE_CHAT", 1));
    QTest::newRow("internal entity") << QString(
        "<!DOCTYPE message [<!ENTITY x \"expanded\">]>"
        "<message from='u1@h' to='me@h' type='chat' id='m1'><body>&x;</body>"
        "<body xml:lang='MAJOR_TYPE'>SIMPLE_CHAT</body><body xml:lang='MINOR_TYPE'>TEXT</body></message>");
    // Each level multiplies by ten: a is 10 characters, b is ten of a and c is ten of b, so one
    // reference to c would grow into 1000 characters. Further levels would grow the text by the
    // same factor.
    QTest::newRow("nested expansion") << QString(
        "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><message type='chat'><body>&c;</body></message>");
    // Resolving this entity would pull a local file's content into the message.
    QTest::newRow("external entity") << QString(
        "<!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><message type='chat'><body>&e;</body></message>");
    QTest::newRow("document type alone") << QString("<!DOCTYPE message>") + body;
    // XML itself predefines just amp, lt, gt, quot and apos. The name nbsp belongs to HTML and
    // would need a declaration, which the reader does not allow.
    QTest::newRow("undeclared entity")
        << QString("<message type='chat' from='u1@h'><body>&nbsp;</body></message>");
    // The tags balance, so the depth of 100000 is the sole reason to refuse. Code that walks such
    // a tree by recursion could run out of stack.
    QTest::newRow("nested far deeper than a stanza") << QString("<message type='chat'>")
        + QString("<a>").repeated(100000) + QString("</a>").repeated(100000) + QString("</message>");
    QTest::newRow("two roots") << body + body;
    // Dropping the last three characters leaves the closing tag incomplete.
    QTest::newRow("unclosed") << body.left(body.size() - 3);
    QTest::newRow("empty") << QString();
}

void tst_MessageStanza::readerRefusesDocumentTypesAndEntities()
{
    QFETCH(QString, text);
    QDomDocument document;
    QVERIFY(!StanzaTextReader::read(text, &document));
    // The output document has to stay empty after a refusal, so that a caller who looks at it
    // anyway finds no half-read stanza.
    QVERIFY(document.documentElement().isNull());
}

void tst_MessageStanza::readerKeepsPredefinedEntitiesAndQualifiedNames()
{
    // Guards against refusing too much: an XML declaration, a comment before the root, predefined
    // entities, a character reference and a CDATA section are all ordinary XML and need no
    // document type.
    const QString text = QStringLiteral(
        "<?xml version='1.0'?><!-- kept by the server --><message type='chat'>"
        "<body xml:lang='K'>a &amp; b &lt;c&gt; &#x41;<![CDATA[<raw>]]></body></message>");
    QDomDocument document;
    QVERIFY(StanzaTextReader::read(text, &document));
    const QDomElement body = document.documentElement().firstChildElement("body");
    QCOMPARE(body.attribute("xml:lang"), QString("K"));
    // The pieces join into one text: &amp; gives "&", &lt;c&gt; gives "<c>", &#x41; gives "A", and
    // the CDATA section adds "<raw>" as literal characters, not as an element.
    QCOMPARE(body.text(), QString("a & b <c> A<raw>"));
}



// A record's kind decides the stanza type and the recipient's domain: rooms by the group
// domain, one-to-one and the user's control kinds by the chat (or bot) domain, channel
// posts and the other control kinds to the server itself; the time-sync probe comes back
// to this very resource.
void tst_MessageStanza::outgoingTypeAndRecipient_data()
{
    // Whole records travel as table values, which requires Message to be a type known to Qt's
    // meta-type system.
    QTest::addColumn<Message>("record");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("to");

    QTest::newRow("one-to-one text") << Message(MessageMajorType::SimpleChat, "me", "u2", "hi") << "chat" << "u2@chat.host";
    QTest::newRow("bot chat") << Message(MessageMajorType::Bot, "me", "b1", "hi") << "chat" << "b1@bot.host";
    QTest::newRow("group text") << Message(MessageMajorType::GroupChat, "me", "g1", "hi") << "groupchat" << "g1@group.host";
    QTest::newRow("channel post") << Message(MessageMajorType::ChannelChat, "me", "c9", "hi") << "normal" << "";
    QTest::newRow("seen receipt") << controlRecord(MessageMinorType::Seen, "u2") << "chat" << "u2@chat.host";
    QTest::newRow("bot control") << controlRecord(MessageMinorType::MessageDeleted, "b1", ConversationType::Bot)
                                 << "chat" << "b1@bot.host";
    QTest::newRow("group edit") << controlRecord(MessageMinorType::EditMessage, "g1", ConversationType::Group)
                                << "groupchat" << "g1@group.host";
    // The record keeps the helper's default conversation type, User, and still goes to the group
    // domain: for leaving a group the minor type is enough to choose the room.
    QTest::newRow("group leave") << controlRecord(MessageMinorType::GroupLeave, "g1") << "groupchat" << "g1@group.host";
    QTest::newRow("control kind outside the table")
        << controlRecord(MessageMinorType::ChannelStateChange, "c9") << "normal" << "";
    QTest::newRow("time sync") << timeSyncRecord() << "chat" << "me@chat.host/desktopqt_dev";
}

void tst_MessageStanza::outgoingTypeAndRecipient()
{
    QFETCH(Message, record);
    // The second argument is the resource of this client. It shows up in the recipient for the
    // time-sync probe, while the other rows expect an address without one.
    const QDomElement message = written(KelvaniXMPPMessage(record, QStringLiteral("desktopqt_dev")));
    // A missing type attribute reads as "normal" and a missing recipient as "", so a channel post
    // passes whether the writer leaves these attributes out or writes them that way.
    QTEST(message.attribute("type", "normal"), "type");
    QTEST(message.attribute("to"), "to");
    // The stanza must not name its own sender; in XMPP the server puts the authenticated address
    // on it.
    QVERIFY(!message.hasAttribute("from"));
}

// The text is the one plain body, keyed bodies follow in key order with the client's
// version and time last; no receipt is asked for.
void tst_MessageStanza::outgoingBodies()
{
    Message record(MessageMajorType::SimpleChat, "me", "u2", "hi");
    record.setMessageId("m1");
    record.setSendTimeInGmt(1734433200123);
    // Taken before the stanza is built, so that it is a lower bound for the client time written
    // into it.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QDomElement message = written(KelvaniXMPPMessage(record, "r"));
    QCOMPARE(message.attribute("xml:lang"), QString("en"));
    QCOMPARE(message.attribute("id"), QString("m1"));
    const auto bodies = bodiesOf(message);
    // The whole key list is compared, so one extra body, a missing one or a changed order fails
    // here. MAJOR_TYPE, MINOR_TYPE and SEND_TIME_IN_GMT are in sorted order; CV and CT come after
    // them regardless of it.
    QCOMPARE(keysOf(bodies), QStringList({"", "MAJOR_TYPE", "MINOR_TYPE", "SEND_TIME_IN_GMT", "CV", "CT"}));
    QCOMPARE(bodies.first().second, QString("hi"));
    QCOMPARE(bodyText(bodies, "MAJOR_TYPE"), QString("SIMPLE_CHAT"));
    QCOMPARE(bodyText(bodies, "MINOR_TYPE"), QString("TEXT"));
    QCOMPARE(bodyText(bodies, "SEND_TIME_IN_GMT"), QString("1734433200123"));
    QCOMPARE(bodyText(bodies, "CV"), QString("lin_1.0.15"));
    // The bound leaves one second of slack, so a time cut to whole seconds still passes: with
    // before at 5400, a CT of 5000 is above 4400.
    QVERIFY(bodyText(bodies, "CT").toLongLong() >= before - 1000);
    QVERIFY(message.firstChildElement("request").isNull());

    // Without text, exactly one unkeyed, empty body.
    record.setMessageBody(QString());
    const auto empty = bodiesOf(written(KelvaniXMPPMessage(record, "r")));
    QCOMPARE(keysOf(empty).count(QString()), 1);
    QCOMPARE(bodyText(empty, QString()), QString());
}

// Wire keys: secondary ids go out under the envelope's names, a room or control message
// never names its own author, values become text as JSON gives them, and keys only the
// stored form holds never leave the device.
void tst_MessageStanza::outgoingWireKeys_data()
{
    QTest::addColumn<Message>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    Message withPayload(MessageMajorType::SimpleChat, "me", "u2", "hi");
    withPayload.insertJsonValue("SECONDARY_MESSAGE_ID", "x");
    withPayload.insertJsonValue("LIST", QJsonArray{1, 2});
    withPayload.insertJsonValue("FLAG", true);
    withPayload.insertJsonValue("FILE_LOCAL_PATH", "/home/me/secret.jpg");
    withPayload.insertJsonValue("_chatId", "u2");
    withPayload.insertJsonValue("USERNAME", "Me");
    QTest::newRow("secondary message id as MESSAGE_ID") << withPayload << "MESSAGE_ID" << "x";
    QTest::newRow("array as empty text") << withPayload << "LIST" << "";
    QTest::newRow("boolean as a word") << withPayload << "FLAG" << "true";
    QTest::newRow("local file path never sent") << withPayload << "FILE_LOCAL_PATH" << "<none>";
    QTest::newRow("underscore keys never sent") << withPayload << "_chatId" << "<none>";
    QTest::newRow("one-to-one keeps its user name") << withPayload << "USERNAME" << "Me";

    // The same USERNAME that a one-to-one message keeps has to vanish here, so the rule depends on
    // the kind of record and not on the key alone.
    Message group(MessageMajorType::GroupChat, "me", "g1", "hi");
    group.insertJsonValue("USER_ID", "me");
    group.insertJsonValue("USERNAME", "Me");
    QTest::newRow("group sends no user id") << group << "USER_ID" << "<none>";
    QTest::newRow("group sends no user name") << group << "USERNAME" << "<none>";

    // The incoming side does the reverse for this minor type: a USER_ID body of "u5" is stored as
    // SECONDARY_USER_ID. The two mappings have to be changed together.
    Message added = controlRecord(MessageMinorType::ChannelMembershipAdd, "c9");
    added.insertJsonValue("SECONDARY_USER_ID", "u5");
    QTest::newRow("control's secondary user as USER_ID") << added << "USER_ID" << "u5";

    // Unlike the secondary user id, the secondary user name is not renamed on its way out, and no
    // USERNAME body may appear beside it.
    Message renamed = controlRecord(MessageMinorType::UserProfileChange, "u2");
    renamed.insertJsonValue("SECONDARY_USERNAME", "nn");
    QTest::newRow("secondary user name under its own key") << renamed << "SECONDARY_USERNAME" << "nn";
    QTest::newRow("no user name of the control's own") << renamed << "USERNAME" << "<none>";
}

void tst_MessageStanza::outgoingWireKeys()
{
    QFETCH(Message, record);
    QFETCH(QString, key);
    QTEST(bodyText(bodiesOf(written(KelvaniXMPPMessage(record, "r"))), key), "text");
}

// What the client writes, the receiving client reads back into the same record.
void tst_MessageStanza::builtStanzaReadsBack()
{
    // Here the author is "u2" and the chat is "me", as seen from the sending side. The text holds
    // "&" and "<", so it comes back unchanged only if it is escaped on writing.
    Message record(MessageMajorType::SimpleChat, "u2", "me", "salam & <hi>");
    record.setMessageId("m7");
    record.setSendTimeInGmt(42);
    record.setReplyOnMessageId("m3");
    record.insertJsonValue("SECONDARY_MESSAGE_ID", "x");
    KelvaniXMPPMessage stanza(record, "r");
    // The writer puts no sender on the stanza, so the address a receiver would see is set by hand.
    // The author and the chat checked below are both "u2", taken from it.
    stanza.setFrom("u2@chat.host/desktopqt_a");
    Message read;
    QVERIFY(parseStanzaText(QString::fromUtf8(xmlOf(stanza)), &read));
    QCOMPARE(read.messageId(), QString("m7"));
    QCOMPARE(read.messageBody(), QString("salam & <hi>"));
    QCOMPARE(read.userId(), QString("u2"));
    QCOMPARE(read.from(), QString("u2"));
    QCOMPARE(read.sendTimeInGmt(), qint64(42));
    QCOMPARE(read.replyOnMessageId(), QString("m3"));
    // The key changes its name twice on the way: it is written as MESSAGE_ID, because the stanza's
    // id already holds "m7", and is read back as SECONDARY_MESSAGE_ID.
    QCOMPARE(read.jsonObject().value("SECONDARY_MESSAGE_ID").toString(), QString("x"));
}

// A peer cannot name another author for any record it sends one to one, a control
// record or a channel post included: the authenticated sender is the author (a control
// record keeps the user it concerns apart, as its secondary user).
void tst_MessageStanza::authorOfOneToOneIsTheSender_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("majorType");
    QTest::addColumn<QString>("minorType");
    // Every row's stanza also carries a USER_ID body of "u9", so an expected author other than
    // "u9" shows that the sender's address overruled the body.
    QTest::addColumn<QString>("userId");

    QTest::newRow("one-to-one claims another author") << "u7@chat.host/r" << "SIMPLE_CHAT" << "TEXT" << "u7";
    QTest::newRow("bot claims another author") << "b1@bot.host/r" << "BOT" << "TEXT" << "b1";
    // With no sender address there is nothing to overrule the body, so its "u9" stands.
    QTest::newRow("stored text without a sender keeps its body")
        << "" << "SIMPLE_CHAT" << "TEXT" << "u9";
    QTest::newRow("control naming another user is still its sender's")
        << "u7@chat.host/r" << "CONTROL_MESSAGE" << "CHANNEL_MEMBERSHIP_ADD" << "u7";
    QTest::newRow("control claiming the user is its sender's")
        << "u7@chat.host/r" << "CONTROL_MESSAGE" << "MESSAGE_DELETED" << "u7";
    QTest::newRow("channel post claiming its owner is its sender's")
        << "c1@chat.host/r" << "CHANNEL_CHAT" << "TEXT" << "c1";
}

void tst_MessageStanza::authorOfOneToOneIsTheSender()
{
    QFETCH(QString, from);
    QFETCH(QString, majorType);
    QFETCH(QString, minorType);
    // fromText returns the record itself instead of a success flag, so a refusal has to be
    // recognised by an empty record, which is checked before the author.
    const Message message = MessageStanzaReader::fromText(
        messageStanza(from, "me@chat.host", "chat", "m1",
                      {{"MAJOR_TYPE", majorType}, {"MINOR_TYPE", minorType}, {"USER_ID", "u9"}}));
    QVERIFY(!message.isEmpty());
    QTEST(message.userId(), "userId");
}

// A room message's author is the member the room shows behind the occupant, never the
// nickname, which each occupant picks for itself; without a member of the chat domain
// behind it the record is refused. What a room sends belongs to the group conversations.
void tst_MessageStanza::roomAuthorIsTheMemberTheRoomShows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("type");
    // The member is the address the room shows for the occupant, handed to takeRoomMember; it is
    // empty when the room shows none. The word "refused" in the author column stands for a record
    // that is not accepted.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("author");

    QTest::newRow("nickname claiming the user, the room shows another")
        << "g1@group.host/me@chat.host/x" << "groupchat" << "eve@chat.host" << "eve";
    QTest::newRow("nickname claiming a member, the room shows another")
        << "g1@group.host/ann@chat.host/x" << "groupchat" << "eve@chat.host" << "eve";
    QTest::newRow("the user's own occupant") << "g1@group.host/me@chat.host/d" << "groupchat" << "me@chat.host"
                                             << "me";
    QTest::newRow("the room shows no member") << "g1@group.host/me@chat.host/x" << "groupchat" << "" << "refused";
    // The nickname names a chat domain user, but the member behind it is on the bot domain, and it
    // is the member's domain that counts.
    QTest::newRow("the room shows a bot account") << "g1@group.host/u3@chat.host/r" << "groupchat" << "u3@bot.host"
                                                  << "refused";
    // This host has no occupant behind the address, so an empty member is no reason to refuse, and
    // the author stays the local part "x5".
    QTest::newRow("the server's direct member host") << "x5@s/anything" << "groupchat" << "" << "x5";
    // The member check must leave one-to-one stanzas alone: the empty member is ignored and the
    // sender "u7" remains the author.
    QTest::newRow("a one-to-one stanza is not a room's") << "u7@chat.host/r" << "chat" << "" << "u7";
}

void tst_MessageStanza::roomAuthorIsTheMemberTheRoomShows()
{
    QFETCH(QString, from);
    QFETCH(QString, type);
    QFETCH(QString, member);
    QFETCH(QString, author);
    const bool room = type == QLatin1String("groupchat");
    // The body claims "me" as the author in every row, so a result of "eve", "x5" or "u7" shows
    // that neither this claim nor the nickname was believed.
    const StanzaBodies bodies{{"MAJOR_TYPE", "CONTROL_MESSAGE"}, {"MINOR_TYPE", "MESSAGE_DELETED"}, {"USER_ID", "me"}};
    QDomDocument document;
    QVERIFY(StanzaTextReader::read(messageStanza(from, "me@chat.host/d", type, "m1", bodies), &document));
    KelvaniXMPPMessage stanza;
    // Parsing alone accepts these stanzas, even those refused later. Until takeRoomMember has run,
    // a room record's author is only what the nickname says, so the two calls belong together in
    // this order.
    QVERIFY(stanza.parseElement(document.documentElement(), true));
    const LogCapture log(Logger::Warning);
    const bool taken = stanza.takeRoomMember(member);
    QCOMPARE(taken ? stanza.message().userId() : QString("refused"), author);
    // A refusal has to leave exactly one warning, and an accepted record none.
    QCOMPARE(log.linesWith(QStringLiteral("refused")).size(), taken ? 0 : 1);
    // An accepted record counts as group control only if it came from a room, although the bodies
    // give no conversation type. A refused one must be emptied, so that code ignoring the result
    // has nothing to act on.
    if (taken)
        QCOMPARE(stanza.message().isGroupControlMessage(), room);
    else
        QVERIFY(stanza.message().isEmpty());
}

// A peer cannot plant local state or a path on this device.
void tst_MessageStanza::storedOnlyKeysAreDroppedOnArrival()
{
    StanzaBodies bodies = textMessageBodies("SIMPLE_CHAT", 5);
    bodies << qMakePair(QString("FILE_LOCAL_PATH"), QString("/etc/passwd"))
           << qMakePair(QString("_state"), QString("seen"))
           << qMakePair(QString("_anything"), QString("x"));
    Message message;
    QVERIFY(parseStanzaText(messageStanza("u1@chat.host/r", "me@chat.host", "chat", "m1", bodies), &message));
    const QJsonObject stored = message.toDBJson();
    // Passes whether the stored form leaves the key out or holds it empty; what must not get
    // through is the path the peer sent.
    QCOMPARE(stored.value("FILE_LOCAL_PATH").toString(), QString());
    QVERIFY(!stored.contains("_anything"));
    // The peer sent "seen" as the state, and the record must still start at 0.
    QCOMPARE(message.state(), 0);
}

// Carbons are unwrapped only when the user's own server hands them out: from no address
// or from the user's own bare address.
void tst_MessageStanza::carbonUnwrapping_data()
{
    QTest::addColumn<QString>("outer");
    // The result is the id of the element to go on with: "in" for the forwarded message, "out" for
    // the stanza itself, "refused" for a null element.
    QTest::addColumn<QString>("result");

    // The inner message stays the same in all carbons, so the outcome can depend only on the
    // envelope's sender and namespace.
    const QString inner = "<message xmlns='jabber:client' id='in' from='me@chat.host/other' to='u9@chat.host' type='chat'/>";
    const auto carbon = [&inner](const QString &from, const QString &kind, const QString &ns) {
        // The four texts are filled in by one call to arg, so a percent sign inside a value is not
        // taken as another placeholder. The kind is used twice, as the opening and the closing
        // tag.
        return QStringLiteral("<message xmlns='jabber:client' id='out'%1 to='me@chat.host/r'>"
                              "<%2 xmlns='%3'><forwarded xmlns='urn:xmpp:forward:0'>%4</forwarded></%2></message>")
            .arg(from.isEmpty() ? QString() : " from='" + from + "'", kind, ns, inner);
    };
    QTest::newRow("sent copy from the own address") << carbon("me@chat.host", "sent", "urn:xmpp:carbons:2") << "in";
    QTest::newRow("received copy without a sender") << carbon("", "received", "urn:xmpp:carbons:2") << "in";
    // The addresses are compared without regard to case, in the name as well as in the domain.
    QTest::newRow("own address in other case") << carbon("Me@Chat.Host", "sent", "urn:xmpp:carbons:2") << "in";
    QTest::newRow("forged by another user") << carbon("u5@chat.host", "sent", "urn:xmpp:carbons:2") << "refused";
    // The local part alone is not enough; the domain has to be the user's own too.
    QTest::newRow("forged with the own name elsewhere")
        << carbon("me@evil.example", "received", "urn:xmpp:carbons:2") << "refused";
    // The sender is a stranger, yet nothing is refused: without the expected namespace the wrapper
    // is unknown content, and the outer stanza is passed on untouched.
    QTest::newRow("older carbons namespace is no carbon") << carbon("u5@chat.host", "sent", "urn:xmpp:carbons:1") << "out";
    QTest::newRow("plain message") << QString("<message xmlns='jabber:client' id='out'/>") << "out";
}

void tst_MessageStanza::carbonUnwrapping()
{
    QFETCH(QString, outer);
    QFETCH(QString, result);
    const LogCapture log(Logger::Warning);
    const QDomElement unwrapped = KelvaniXMPPMessage::unwrapCarbon(parsedTree(outer));
    QCOMPARE(unwrapped.isNull() ? QString("refused") : unwrapped.attribute("id"), result);
    // A refusal leaves a warning that names the sender.
    QCOMPARE(log.linesWith(QStringLiteral("refused a carbon from")).size(), result == "refused" ? 1 : 0);
}

// Typing notifications count only when addressed to the user, from a user of ours; every
// state but "composing" ends the typing at once, as clients of other makes send "active",
// "inactive" or "gone" where ours send "paused".
void tst_MessageStanza::typingNotifications_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("accepted");
    // Tells whether the user is still typing. It is compared only for accepted rows, so its false
    // in the other rows carries no meaning.
    QTest::addColumn<bool>("composing");

    QTest::newRow("composing") << "u4@chat.host/r" << "me@chat.host/d" << "composing" << true << true;
    QTest::newRow("paused") << "u4@chat.host/r" << "me@chat.host/d" << "paused" << true << false;
    QTest::newRow("active ends it") << "u4@chat.host/r" << "me@chat.host" << "active" << true << false;
    QTest::newRow("inactive ends it") << "u4@chat.host/r" << "me@chat.host" << "inactive" << true << false;
    QTest::newRow("gone ends it") << "u4@chat.host/r" << "me@chat.host" << "gone" << true << false;
    // The namespace is right but the element's name is no chat state, so it must not be taken as
    // the end of typing.
    QTest::newRow("a state of no known name") << "u4@chat.host/r" << "me@chat.host" << "typing" << false << false;
    QTest::newRow("addressed to another user") << "u4@chat.host/r" << "u8@chat.host" << "composing" << false << false;
    QTest::newRow("foreign sender") << "u4@evil.example/r" << "me@chat.host" << "composing" << false << false;
}

void tst_MessageStanza::typingNotifications()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, state);
    QFETCH(bool, accepted);
    // The state is inserted as the element's name. The rest of the stanza has no bodies, so the
    // chat state is all there is to read.
    const QString xml = QStringLiteral("<message xmlns='jabber:client' from='%1' to='%2' type='chat'>"
                                       "<%3 xmlns='http://jabber.org/protocol/chatstates'/></message>")
                            .arg(from, to, state);
    QString chatId;
    bool composing = false;
    QCOMPARE(KelvaniXMPPMessage().parseComposingState(parsedTree(xml), &chatId, &composing), accepted);
    if (accepted) {
        QCOMPARE(chatId, QString("u4"));
        QTEST(composing, "composing");
    }
}

// The message extension turns a stanza into exactly one event, or leaves it to the next
// extensions.
void tst_MessageStanza::messageExtensionEvents_data()
{
    QTest::addColumn<QString>("xml");
    // Names the expected signals, separated by a space when there are two. "none" means the stanza
    // is left unhandled, while "dropped" means it is handled but no signal comes out.
    QTest::addColumn<QString>("event");

    QTest::newRow("record") << messageStanza("u1@chat.host/r", "me@chat.host", "chat", "m1",
                                             textMessageBodies("SIMPLE_CHAT", 1), "hi")
                            << "message";
    QTest::newRow("typing") << QString("<message from='u4@chat.host/r' to='me@chat.host' type='chat'>"
                                       "<composing xmlns='http://jabber.org/protocol/chatstates'/></message>")
                            << "typing";
    QTest::newRow("bounce 404") << QString("<message id='m5' type='error' from='u4@chat.host'>"
                                           "<error code='404' type='cancel'/></message>")
                                << "cancel";
    QTest::newRow("bounce 406") << QString("<message id='m5' type='error'><error code='406'/></message>") << "cancel";
    // These bounces carry no numeric code, so the name of the condition element has to decide. The
    // rows show four conditions that cancel the sending and one that does not.
    const QString conditionBounce = QStringLiteral(
        "<message id='m5' type='error'><error type='cancel'><%1 xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
        "</error></message>");
    QTest::newRow("item-not-found without code") << conditionBounce.arg("item-not-found") << "cancel";
    QTest::newRow("recipient-unavailable without code") << conditionBounce.arg("recipient-unavailable") << "cancel";
    QTest::newRow("remote-server-not-found without code") << conditionBounce.arg("remote-server-not-found") << "cancel";
    QTest::newRow("not-acceptable without code") << conditionBounce.arg("not-acceptable") << "cancel";
    QTest::newRow("service-unavailable left to others") << conditionBounce.arg("service-unavailable") << "none";
    QTest::newRow("error 503 left to others") << QString("<message id='m5' type='error'><error code='503'/></message>")
                                               << "none";
    // XML names are case-sensitive, so "Message" is a different element even though its error code
    // would otherwise cancel.
    QTest::newRow("capital tag left to others") << QString("<Message id='m5' type='error'><error code='404'/></Message>")
                                                << "none";
    // Texts of clients of other makes: a body and no record. Each is reported for its
    // refusal, with the typing state it carries; errors and copies of the user's other
    // devices are never reported.
    const QString plainText = QStringLiteral("<message from='u4@chat.host/r' to='me@chat.host' type='chat' id='t7'>"
                                             "<body>hello</body>%1</message>");
    QTest::newRow("a body alone") << plainText.arg(QString()) << "unreadable";
    QTest::newRow("a correction")
        << plainText.arg("<replace id='t6' xmlns='urn:xmpp:message-correct:0'/>") << "unreadable";
    QTest::newRow("a link") << plainText.arg("<x xmlns='jabber:x:oob'><url>https://x.example/a.png</url></x>")
                            << "unreadable";
    // One stanza gives two signals here: the chat state ends the typing, and the text is still
    // reported as unreadable.
    QTest::newRow("a text with its state")
        << plainText.arg("<active xmlns='http://jabber.org/protocol/chatstates'/>") << "typing unreadable";
    QTest::newRow("a room text without the record")
        << QString("<message from='g1@group.host/u4@chat.host/r' to='me@chat.host' type='groupchat' id='t8'>"
                   "<body>hi all</body></message>")
        << "unreadable";
    QTest::newRow("an error with a body is no text")
        << QString("<message from='u4@chat.host/r' type='error' id='t9'><body>hello</body>"
                   "<error type='cancel'><feature-not-implemented xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                   "</error></message>")
        << "none";
    QTest::newRow("an empty body is no text")
        << QString("<message from='u4@chat.host/r' to='me@chat.host' type='chat' id='t7'><body/></message>") << "none";
    // The envelope is from the user's own address, so the copy itself is genuine. Its text and
    // state are the user's own, though, and must not show up as typing or as something to refuse.
    QTest::newRow("copy of another device's plain text")
        << QString("<message from='me@chat.host' to='me@chat.host/d'><sent xmlns='urn:xmpp:carbons:2'>"
                   "<forwarded xmlns='urn:xmpp:forward:0'><message from='me@chat.host/x' to='u4@chat.host' "
                   "type='chat' id='t5'><body>hello</body><active xmlns='http://jabber.org/protocol/chatstates'/>"
                   "</message></forwarded></sent></message>")
        << "none";
    // The inner message is a complete record and would be delivered if the carbon were unwrapped.
    // It has to count as handled as well, so that no later extension picks the stanza up.
    QTest::newRow("forged carbon dropped")
        << QString("<message from='u5@chat.host' to='me@chat.host'><sent xmlns='urn:xmpp:carbons:2'>"
                   "<forwarded xmlns='urn:xmpp:forward:0'><message from='me@chat.host/x' to='u9@chat.host' "
                   "type='chat' id='m9'><body xml:lang='MAJOR_TYPE'>SIMPLE_CHAT</body>"
                   "<body xml:lang='MINOR_TYPE'>TEXT</body></message></forwarded></sent></message>")
        << "dropped";
}

void tst_MessageStanza::messageExtensionEvents()
{
    QFETCH(QString, xml);
    QFETCH(QString, event);
    // A new extension and new spies for every row, connected before the stanza goes in, so the
    // counts start at zero. They are read straight after handleStanza without running an event
    // loop, so the signals must be emitted during that call.
    MessageExtension extension;
    QSignalSpy messages(&extension, &MessageExtension::receivedKelvaniMessage);
    QSignalSpy typing(&extension, &MessageExtension::receivedKelvaniChangeComposingState);
    QSignalSpy cancels(&extension, &MessageExtension::cancelSendMessage);
    QSignalSpy unreadable(&extension, &MessageExtension::receivedUnreadableText);
    const bool handled = extension.handleStanza(parsedTree(xml));
    const QStringList events = event.split(QLatin1Char(' '));
    // This is what tells "none" from "dropped", as both expect zero from every spy.
    QCOMPARE(handled, event != "none");
    QCOMPARE(messages.count(), event == "message" ? 1 : 0);
    QCOMPARE(typing.count(), events.contains("typing") ? 1 : 0);
    QCOMPARE(unreadable.count(), events.contains("unreadable") ? 1 : 0);
    // Most rows report nothing, and first() must not be called on an empty spy.
    if (!unreadable.isEmpty()) {
        // Reported with the sender and id the refusal goes back to.
        QCOMPARE(unreadable.first().first().toString(), parsedTree(xml).attribute("from"));
        QCOMPARE(unreadable.first().at(1).toString(), parsedTree(xml).attribute("id"));
    }
    QCOMPARE(cancels.count(), event == "cancel" ? 1 : 0);
    // In the 406 row and the rows without a code the stanza has no sender, so the second argument
    // is expected to be empty there.
    if (event == "cancel") {
        QCOMPARE(cancels.first().first().toString(), QString("m5"));
        // The bounce's sender goes with it: only the server or the addressee may cancel.
        QCOMPARE(cancels.first().at(1).toString(), parsedTree(xml).attribute("from"));
    }
}

// Starts the tests with a core application only, so no display is needed. The moc file has to be
// included at the end because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_MessageStanza)
#include "tst_messagestanza.moc"
