/*
 * Checks how a message passes between its JSON forms: the wire form, the stored form with local
 * keys added, and the meta form without sender, chat and body, along with the readers for archive
 * items and stanzas. A typical test builds a message or a wire object, changes one thing, reads or
 * writes it, and compares getters or key lists. Many tables give types and states as bare numbers,
 * so the tests hold those numbers fixed too. The own user name is process-wide state in Globals:
 * it is set once before the tests, and the one test that changes it puts it back.
 */
#include "model/control/MessageBreaker.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageStanzaReader.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The account name in force during the tests; isMine() and the one-to-one archive rows depend on
// it.
const QString kOwnName = QStringLiteral("me");

// Builds a plain text message as it comes over the wire. The chat id's key is a parameter because
// channel messages use CHANNEL_ID where others use FROM.
QJsonObject wireText(const QString &major, const QString &chatKey, const QString &chatId)
{
    // The send time is a JSON number, held as a double. 1700000000123 is far below 2^53, so it
    // keeps every digit.
    return QJsonObject{{"MAJOR_TYPE", major},
                       {"MINOR_TYPE", "TEXT"},
                       {"MESSAGE_ID", "id1"},
                       {"MESSAGE_BODY", "hello"},
                       {"MESSAGE_USERNAME", "bob"},
                       {"USER_ID", "alice"},
                       {"SEND_TIME_IN_GMT", 1700000000123.0},
                       {chatKey, chatId}};
}

// Gives 40 lower-case hex digits over the UTF-8 bytes; the message id test compares the first five
// of them with parts of the id.
QString sha1Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

// The slots share no members; what they have in common is the user name in Globals. Where a test
// has a _data slot, that slot runs first and supplies its rows.
class tst_Message : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void chatIdKeyFollowsMajorType_data();
    void chatIdKeyFollowsMajorType();
    void channelIdWinsForChannelMessages();
    void readRefusesObjectsWithoutTypeKeys();
    void unknownMajorWordReadsAsEmptyAndKeepsChatId();
    void sendTimeForms_data();
    void sendTimeForms();
    void readResetsLocalCountersButKeepsCondition();

    void formsCarryTheirKeys();
    void wireFormNeverHoldsLocalKeys();
    void replyIdsWrittenOnlyWhenSet();
    void metaFormKeyPrecedence_data();
    void metaFormKeyPrecedence();
    void storedFormRoundTrips();
    void localFlagPrecedence_data();
    void localFlagPrecedence();
    void peerCannotSetLocalKeys_data();
    void peerCannotSetLocalKeys();
    void storedFormRestoresLocalKeys();

    void archiveItem_data();
    void archiveItem();
    void archiveItemStripsLocalKeys();
    void groupArchiveItem_data();
    void groupArchiveItem();

    void messageIdFormat_data();
    void messageIdFormat();

    void predicates_data();
    void predicates();
    void shownInChatMinorTypes();
    void equalityIsByIdOnly();
    void textConstructorAndClear();
    void copyDBFieldsTakesLocalStateOnly();
    void receivedBodiesKeepTheLongestAMessageHolds_data();
    void receivedBodiesKeepTheLongestAMessageHolds();
};

// Qt Test calls this once, ahead of all the other slots, so the name is in place before any
// message is compared with it.
void tst_Message::initTestCase()
{
    Globals::setUserName(kOwnName);
}

// Goes through the major types 0 to 8. Types 3, 4 and 5 keep the chat id under CHANNEL_ID, 1, 2, 6
// and 7 under FROM, and 0 and 8 write no chat id at all.
void tst_Message::chatIdKeyFollowsMajorType_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("key");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("simple") << 1 << "FROM";
    QTest::newRow("group") << 2 << "FROM";
    QTest::newRow("channel") << 3 << "CHANNEL_ID";
    QTest::newRow("channel reply") << 4 << "CHANNEL_ID";
    QTest::newRow("channel direct") << 5 << "CHANNEL_ID";
    QTest::newRow("control") << 6 << "FROM";
    QTest::newRow("bot") << 7 << "FROM";
    QTest::newRow("eight") << 8 << QString();
}

// Checks the wire and the stored form of each type, then reads the wire form back to see that the
// reader looks under the same key as the writer.
void tst_Message::chatIdKeyFollowsMajorType()
{
    QFETCH(int, major);
    QFETCH(QString, key);
    Message message;
    message.setMajorType(major);
    message.setMinorType(MessageMinorType::Text);
    message.setFrom(QStringLiteral("chat"));
    for (const QJsonObject &form : {message.toJson(), message.toDBJson()}) {
        // For an empty key both comparisons expect false, so neither of the two keys may be
        // written.
        QCOMPARE(form.contains("FROM"), key == "FROM");
        QCOMPARE(form.contains("CHANNEL_ID"), key == "CHANNEL_ID");
        if (!key.isEmpty())
            QCOMPARE(form.value(key).toString(), QStringLiteral("chat"));
    }
    if (key.isEmpty())
        return;
    Message read;
    QVERIFY(read.fromJson(message.toJson()));
    QCOMPARE(read.from(), QStringLiteral("chat"));
    // The reader moves the chat id into its own field; left in the payload as well, it would be
    // held twice and the two could come to differ.
    QVERIFY(!read.jsonObject().contains(key));
}

// For a channel message FROM is not the chat id but an ordinary key, so it has to stay in the
// payload and be written out again unchanged.
void tst_Message::channelIdWinsForChannelMessages()
{
    QJsonObject json = wireText("CHANNEL_CHAT", "CHANNEL_ID", "chan");
    json.insert("FROM", "someone");
    Message message;
    QVERIFY(message.fromJson(json));
    QCOMPARE(message.from(), QStringLiteral("chan"));
    QCOMPARE(message.jsonObject().value("FROM").toString(), QStringLiteral("someone"));
    QCOMPARE(message.toJson().value("FROM").toString(), QStringLiteral("someone"));
}

// A refused read must leave the record exactly as it was. The comparison uses the stored form
// because that one shows the local fields too.
void tst_Message::readRefusesObjectsWithoutTypeKeys()
{
    Message message(MessageMajorType::SimpleChat, "u", "c", "text");
    const QJsonObject before = message.toDBJson();
    for (const QString &missing : {QStringLiteral("MAJOR_TYPE"), QStringLiteral("MINOR_TYPE")}) {
        QJsonObject json = wireText("SIMPLE_CHAT", "FROM", "x");
        json.remove(missing);
        // Both readers are tried before the comparison, so neither of them may have touched the
        // message.
        QVERIFY(!message.fromJson(json));
        QVERIFY(!message.fromDBJson(json));
        QCOMPARE(message.toDBJson(), before);
    }
}

// An unknown major word is handled differently from a missing type key: the read returns false,
// yet the body has already been taken over. Without a known type there is no telling which key
// holds the chat id, so the earlier one stays.
void tst_Message::unknownMajorWordReadsAsEmptyAndKeepsChatId()
{
    Message message;
    message.setFrom(QStringLiteral("kept"));
    QVERIFY(!message.fromJson(wireText("simple_chat", "FROM", "other")));
    QVERIFY(message.isEmpty());
    QCOMPARE(message.from(), QStringLiteral("kept"));
    QCOMPARE(message.messageBody(), QStringLiteral("hello"));
    // An unknown minor word is only a minor type of 0.
    QJsonObject json = wireText("BOT", "FROM", "bot1");
    json.insert("MINOR_TYPE", "NEW_KIND");
    QVERIFY(message.fromJson(json));
    QCOMPARE(message.minorType(), 0);
}

// Each row gives a JSON value and the milliseconds it must read as. Values that make no number
// give 0, not the time the record held before.
void tst_Message::sendTimeForms_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("time");
    QTest::newRow("number") << QJsonValue(1700000000123.0) << Q_INT64_C(1700000000123);
    QTest::newRow("digits") << QJsonValue("1700000000123") << Q_INT64_C(1700000000123);
    // The whole text has to be a number; the leading 12 is not picked out.
    QTest::newRow("letters in digits") << QJsonValue("12ab") << Q_INT64_C(0);
    // 10.6 must become 11, where a plain cast would cut it to 10.
    QTest::newRow("fraction rounds") << QJsonValue(10.6) << Q_INT64_C(11);
    QTest::newRow("true") << QJsonValue(true) << Q_INT64_C(1);
    QTest::newRow("array") << QJsonValue(QJsonArray{1}) << Q_INT64_C(0);
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << Q_INT64_C(0);
    // 1e30 is far above the largest qint64, about 9.2e18. It has to stop at that limit, since
    // converting such a double directly is undefined in C++.
    QTest::newRow("huge") << QJsonValue(1e30) << std::numeric_limits<qint64>::max();
}

void tst_Message::sendTimeForms()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, time);
    QJsonObject json = wireText("SIMPLE_CHAT", "FROM", "c");
    // An undefined value stands for a key that is not there at all.
    if (value.isUndefined())
        json.remove("SEND_TIME_IN_GMT");
    else
        json.insert("SEND_TIME_IN_GMT", value);
    Message message;
    // A time other than 0 is set first, so that a 0 afterwards proves the read wrote the field.
    message.setSendTimeInGmt(99);
    QVERIFY(message.fromJson(json));
    QCOMPARE(message.sendTimeInGmt(), time);
}

// A wire read drops the counters, the liked flag and the state but leaves the condition and the
// conversation type alone. A stored read differs: it sets those last two even when the object has
// no key for them, as localFlagPrecedence() checks.
void tst_Message::readResetsLocalCountersButKeepsCondition()
{
    Message message;
    message.setLikes(5);
    message.setViews(6);
    message.setLiked(true);
    message.setState(MessageState::Seen);
    message.setCondition(MessageCondition::Deleted);
    message.setControlMessageConversationType(2);
    QVERIFY(message.fromJson(wireText("SIMPLE_CHAT", "FROM", "c")));
    QCOMPARE(message.likes(), 0);
    QCOMPARE(message.views(), 0);
    QCOMPARE(message.liked(), false);
    QCOMPARE(message.state(), 0);
    QCOMPARE(message.condition(), int(MessageCondition::Deleted));
    QCOMPARE(message.controlMessageConversationType(), 2);
}

// Fixes the exact set of keys of the three forms. Whole lists are compared, so a key that turns up
// in a form fails as surely as one that goes missing.
void tst_Message::formsCarryTheirKeys()
{
    Message message(MessageMajorType::GroupChat, "alice", "grp", "hi");
    message.setMessageId(QStringLiteral("id9"));
    message.setReplyOnMessageId(QStringLiteral("r1"));
    message.insertJsonValue(QStringLiteral("EXTRA"), 7);
    message.setState(MessageState::Sent);
    message.setControlMessageConversationType(4);

    // Listed in alphabetical order because QJsonObject::keys() returns its keys sorted.
    const QStringList envelope = {"EXTRA", "FROM", "MAJOR_TYPE", "MESSAGE_BODY", "MESSAGE_ID",
                                  "MESSAGE_USERNAME", "MINOR_TYPE", "REPLY_ON_MESSAGE_ID",
                                  "SEND_TIME_IN_GMT", "USER_ID"};
    QCOMPARE(message.toJson().keys(), envelope);

    QStringList stored = envelope;
    // The stored form adds six keys to the envelope. _edited and _group_controlmsg are not among
    // them, although the stored form's reader understands both.
    stored << "_cnv_type_controlmsg" << "_condition" << "_liked" << "_likes" << "_state" << "_views";
    stored.sort();
    const QJsonObject db = message.toDBJson();
    QCOMPARE(db.keys(), stored);
    // State, condition and conversation type are stored as words and not as numbers: the 4 set
    // above comes out as BOT.
    QCOMPARE(db.value("_state").toString(), QStringLiteral("sent"));
    QCOMPARE(db.value("_condition").toString(), QStringLiteral("NORMAL"));
    QCOMPARE(db.value("_cnv_type_controlmsg").toString(), QStringLiteral("BOT"));
    QCOMPARE(db.value("MAJOR_TYPE").toString(), QStringLiteral("GROUP_CHAT"));
    QVERIFY(db.value("SEND_TIME_IN_GMT").isDouble());

    const QJsonObject meta = message.toMetaJson();
    // Compared with the envelope, the meta form leaves out FROM, MESSAGE_BODY, MESSAGE_ID,
    // MESSAGE_USERNAME and USER_ID.
    QCOMPARE(meta.keys(), (QStringList{"EXTRA", "MAJOR_TYPE", "MINOR_TYPE", "REPLY_ON_MESSAGE_ID",
                                       "SEND_TIME_IN_GMT"}));
}

// Local keys can get into the payload through insertJsonValue(), so the forms have to filter them
// when written and cannot rely on the reader having done it.
void tst_Message::wireFormNeverHoldsLocalKeys()
{
    Message message(MessageMajorType::SimpleChat, "alice", "bob", "hi");
    // FILE_LOCAL_PATH is the one key here without a leading underscore, so a rule on the prefix
    // alone would let it through.
    for (const char *key : {"_likes", "_views", "_liked", "_state", "_condition", "_edited",
                            "_group_controlmsg", "_cnv_type_controlmsg", "FILE_LOCAL_PATH"})
        message.insertJsonValue(QLatin1String(key), 1);
    for (const QJsonObject &form : {message.toJson(), message.toMetaJson()}) {
        for (const QString &key : form.keys())
            QVERIFY2(!key.startsWith('_') && key != "FILE_LOCAL_PATH", qPrintable(key));
    }
}

// The reply ids go by the record's own fields. While those are empty, payload keys of the same
// names must not show in any form.
void tst_Message::replyIdsWrittenOnlyWhenSet()
{
    Message message(MessageMajorType::SimpleChat, "alice", "bob", "hi");
    message.insertJsonValue(QStringLiteral("REPLY_ON_MESSAGE_ID"), QStringLiteral("stale"));
    message.insertJsonValue(QStringLiteral("REPLY_ON_THREAD_ID"), QStringLiteral("stale"));
    for (const QJsonObject &form : {message.toJson(), message.toDBJson(), message.toMetaJson()}) {
        QVERIFY(!form.contains("REPLY_ON_MESSAGE_ID"));
        QVERIFY(!form.contains("REPLY_ON_THREAD_ID"));
    }
    // Once the field is set, its value is written and not the payload's "stale".
    message.setReplyOnThreadId(QStringLiteral("t1"));
    QCOMPARE(message.toJson().value("REPLY_ON_THREAD_ID").toString(), QStringLiteral("t1"));
}

// In the meta form the payload decides the type words and the send time, the record's field
// decides the reply id, and stored-only keys are left out.
void tst_Message::metaFormKeyPrecedence_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("payloadValue");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("payload major word wins") << "MAJOR_TYPE" << QJsonValue("BOT") << QJsonValue("BOT");
    QTest::newRow("payload minor word wins") << "MINOR_TYPE" << QJsonValue("POLL") << QJsonValue("POLL");
    QTest::newRow("payload send time wins") << "SEND_TIME_IN_GMT" << QJsonValue(5) << QJsonValue(5);
    QTest::newRow("reply id member wins") << "REPLY_ON_MESSAGE_ID" << QJsonValue("stale")
                                          << QJsonValue("r1");
    // value() gives Undefined for a key that is not in the object, so this row expects the key to
    // be absent.
    QTest::newRow("stored-only key dropped") << "_likes" << QJsonValue(3) << QJsonValue(QJsonValue::Undefined);
}

void tst_Message::metaFormKeyPrecedence()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, payloadValue);
    QFETCH(QJsonValue, expected);
    // The record is itself a channel text message with its own send time, so BOT, POLL and 5 can
    // come only from the payload.
    Message message(MessageMajorType::ChannelChat, "alice", "chan", "post");
    message.setReplyOnMessageId(QStringLiteral("r1"));
    message.insertJsonValue(key, payloadValue);
    QCOMPARE(message.toMetaJson().value(key), expected);
}

// The local fields get values other than their defaults, so one that the stored form lost would
// come back as a default and be noticed.
void tst_Message::storedFormRoundTrips()
{
    Message message(MessageMajorType::ChannelChat, "alice", "chan", "post");
    message.setMessageId(QStringLiteral("id1"));
    message.setReplyOnMessageId(QStringLiteral("r"));
    message.setReplyOnThreadId(QStringLiteral("t"));
    message.setLikes(3);
    message.setViews(40);
    message.setLiked(true);
    message.setCondition(MessageCondition::Edited);
    message.setState(MessageState::Failedsend);
    message.setControlMessageConversationType(3);
    message.insertJsonValue(QStringLiteral("FILE_LOCAL_PATH"), QStringLiteral("/tmp/a.jpg"));
    message.insertJsonValue(QStringLiteral("KEYBOARD_DATA"), QStringLiteral("kb"));

    Message read;
    QVERIFY(read.fromDBJson(message.toDBJson()));
    // Equal stored forms would not reveal a key that both sides leave out, so the getters below
    // check the fields one by one.
    QCOMPARE(read.toDBJson(), message.toDBJson());
    QCOMPARE(read.from(), QStringLiteral("chan"));
    QCOMPARE(read.sendTimeInGmt(), message.sendTimeInGmt());
    QCOMPARE(read.likes(), 3);
    QCOMPARE(read.views(), 40);
    QVERIFY(read.liked());
    QCOMPARE(read.condition(), int(MessageCondition::Edited));
    QCOMPARE(read.state(), int(MessageState::Failedsend));
    QCOMPARE(read.controlMessageConversationType(), 3);
    QCOMPARE(read.replyOnThreadId(), QStringLiteral("t"));
}

// Condition and conversation type can each stand under two keys. A boolean _edited goes before
// _condition, and the word in _cnv_type_controlmsg goes before the boolean _group_controlmsg. The
// expected numbers are 2 deleted, 3 edited and 4 normal for the condition, and 1 user, 2 group and
// 4 bot for the type.
void tst_Message::localFlagPrecedence_data()
{
    QTest::addColumn<QJsonObject>("flags");
    QTest::addColumn<int>("condition");
    QTest::addColumn<int>("conversationType");
    // With neither key stored, the defaults 4 and 0 must replace what the message held before the
    // read.
    QTest::newRow("nothing stored") << QJsonObject() << 4 << 0;
    QTest::newRow("edited true wins over condition")
        << QJsonObject{{"_edited", true}, {"_condition", "DELETED"}} << 3 << 0;
    // A false _edited is an answer too: it gives 4, and the DELETED beside it is not used.
    QTest::newRow("edited false wins as normal")
        << QJsonObject{{"_edited", false}, {"_condition", "DELETED"}} << 4 << 0;
    QTest::newRow("edited not a bool is normal") << QJsonObject{{"_edited", "true"}} << 4 << 0;
    QTest::newRow("condition word") << QJsonObject{{"_condition", "DELETED"}} << 2 << 0;
    QTest::newRow("unknown condition word") << QJsonObject{{"_condition", "GONE"}} << 4 << 0;
    QTest::newRow("group flag false is user") << QJsonObject{{"_group_controlmsg", false}} << 4 << 1;
    QTest::newRow("group flag true is group") << QJsonObject{{"_group_controlmsg", true}} << 4 << 2;
    QTest::newRow("type word wins over group flag")
        << QJsonObject{{"_cnv_type_controlmsg", "BOT"}, {"_group_controlmsg", true}} << 4 << 4;
    // The word key decides by being there. "bot" in lower case is no known word and gives 0; the
    // group flag is not used as a second choice.
    QTest::newRow("unknown type word is none")
        << QJsonObject{{"_cnv_type_controlmsg", "bot"}, {"_group_controlmsg", true}} << 4 << 0;
}

void tst_Message::localFlagPrecedence()
{
    QFETCH(QJsonObject, flags);
    QFETCH(int, condition);
    QFETCH(int, conversationType);
    QJsonObject json = wireText("CONTROL_MESSAGE", "FROM", "c");
    for (auto it = flags.begin(); it != flags.end(); ++it)
        json.insert(it.key(), it.value());
    Message message;
    // No row expects a draft or type 3, so a value left over from before the read cannot pass.
    message.setCondition(MessageCondition::Draft);
    message.setControlMessageConversationType(3);
    QVERIFY(message.fromDBJson(json));
    QCOMPARE(message.condition(), condition);
    QCOMPARE(message.controlMessageConversationType(), conversationType);
    // The local keys read here end up in fields, so none may remain in the payload.
    for (const QString &key : message.jsonObject().keys())
        QVERIFY2(!key.startsWith('_'), qPrintable(key));
}

// The rows take the one local key without an underscore, two keys that have a field of their own,
// and one more underscore key, to show that the prefix itself is what counts.
void tst_Message::peerCannotSetLocalKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("file path") << "FILE_LOCAL_PATH";
    QTest::newRow("state") << "_state";
    QTest::newRow("likes") << "_likes";
    QTest::newRow("any local key") << "_isMyContact";
}

// Keys that belong to this client must be dropped from a wire object. Kept in the payload, they
// would go into the store and be read back from there as the client's own, which
// storedFormRestoresLocalKeys() shows is accepted.
void tst_Message::peerCannotSetLocalKeys()
{
    QFETCH(QString, key);
    QJsonObject json = wireText("SIMPLE_CHAT", "FROM", "peer");
    json.insert(key, QStringLiteral("/home/user/.ssh/id_rsa"));
    // An ordinary payload key has to survive, which shows that the filter drops no more than the
    // local ones.
    json.insert(QStringLiteral("FILE_ID"), QStringLiteral("f1"));
    Message message;
    QVERIFY(message.fromJson(json));
    QVERIFY(!message.jsonObject().contains(key));
    QVERIFY(message.jsonObject().contains("FILE_ID"));
    QVERIFY(!message.toDBJson().contains("FILE_LOCAL_PATH"));
    QCOMPARE(message.state(), 0);
    QCOMPARE(message.likes(), 0);
}

// The same kind of key that is dropped from the wire is accepted from the store. The path and the
// note stay in the payload, while _state moves into its field.
void tst_Message::storedFormRestoresLocalKeys()
{
    QJsonObject json = wireText("SIMPLE_CHAT", "FROM", "peer");
    json.insert("FILE_LOCAL_PATH", "/data/Downloads/a.jpg");
    json.insert("_localNote", "kept");
    json.insert("_state", "seen");
    Message message;
    QVERIFY(message.fromDBJson(json));
    const QJsonObject payload = message.jsonObject();
    QCOMPARE(payload.value("FILE_LOCAL_PATH").toString(), QStringLiteral("/data/Downloads/a.jpg"));
    QCOMPARE(payload.value("_localNote").toString(), QStringLiteral("kept"));
    QVERIFY(!payload.contains("_state"));
    QCOMPARE(message.state(), int(MessageState::Seen));
    QCOMPARE(message.toDBJson().value("FILE_LOCAL_PATH").toString(), QStringLiteral("/data/Downloads/a.jpg"));
    // The path is written back to the store, but it must stay out of the wire form.
    QVERIFY(!message.toJson().contains("FILE_LOCAL_PATH"));
}

// Each row changes a complete item in one respect. Names and state are given for failing rows as
// well, because they show how far the reader came before it stopped.
void tst_Message::archiveItem_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("username");
    QTest::addColumn<int>("state");

    const QJsonObject m{{"MAJOR_TYPE", "SIMPLE_CHAT"}, {"MINOR_TYPE", "TEXT"},
                        {"SEND_TIME_IN_GMT", "1700000000000"}};
    const QJsonObject full{{"M", m}, {"F", "me@host"}, {"I", "id1"}, {"B", "hi"},
                           {"S", "NORMAL"}, {"MS", "3"}};
    // Both lambdas work on their own copy of the complete item, so one row cannot affect the next.
    auto without = [&](const char *key) { QJsonObject o = full; o.remove(QLatin1String(key)); return o; };
    auto with = [&](const char *key, const QJsonValue &v) { QJsonObject o = full; o.insert(QLatin1String(key), v); return o; };

    // The sender is the part of F before the at sign, and the addressee is the other side:
    // "me@host" gives me and partner, while "partner@host/res" gives partner and me.
    QTest::newRow("own message") << full << true << kOwnName << "partner" << 3;
    QTest::newRow("partner's message") << with("F", "partner@host/res") << true << "partner" << kOwnName << 3;
    // Leading at signs have to be skipped first; cutting at the first one would leave an empty
    // name.
    QTest::newRow("leading at sign ignored") << with("F", "@@me@host") << true << kOwnName << "partner" << 3;
    // The digit is not the state's own number: "1" must give state 2, while "3" gives state 3. "0"
    // gives state 1, and with that the read fails.
    QTest::newRow("state digit 1 is sent") << with("MS", "1") << true << kOwnName << "partner" << 2;
    QTest::newRow("state 0 fails at notSent") << with("MS", "0") << false << kOwnName << "partner" << 1;
    QTest::newRow("no state fails at notSent") << without("MS") << false << kOwnName << "partner" << 1;
    QTest::newRow("no M") << without("M") << false << QString() << QString() << 0;
    QTest::newRow("no F") << without("F") << false << QString() << QString() << 0;
    // The names are already set here but the state is still 0, so the reader fills in the names
    // before it needs S, and the state only after that.
    QTest::newRow("no S") << without("S") << false << kOwnName << "partner" << 0;
    // F still says me@host in this row, so "sender" and "addressee" can come only from the keys
    // inside M.
    QJsonObject named = full;
    QJsonObject namedM = m;
    namedM.insert("USER_ID", "sender");
    namedM.insert("USERNAME", "addressee");
    named.insert("M", namedM);
    QTest::newRow("names inside M win") << named << true << "sender" << "addressee" << 3;
}

void tst_Message::archiveItem()
{
    QFETCH(QJsonObject, item);
    QFETCH(bool, ok);
    QFETCH(QString, userId);
    QFETCH(QString, username);
    QFETCH(int, state);
    Message message;
    QCOMPARE(message.readArchiveItem(item, QStringLiteral("partner")), ok);
    QCOMPARE(message.userId(), userId);
    QCOMPARE(message.messageUsername(), username);
    QCOMPARE(message.state(), state);
    // A failed read leaves the record partly filled, so the remaining fields are checked only
    // after a success.
    if (!ok)
        return;
    QCOMPARE(message.from(), QStringLiteral("partner"));
    QCOMPARE(message.messageId(), QStringLiteral("id1"));
    QCOMPARE(message.messageBody(), QStringLiteral("hi"));
    QCOMPARE(message.majorType(), int(MessageMajorType::SimpleChat));
    QCOMPARE(message.sendTimeInGmt(), Q_INT64_C(1700000000000));
    QCOMPARE(message.condition(), int(MessageCondition::Normal));
}

// The keys inside M compete here with the outer ones. The id has to come from I, and neither the
// inner id nor the inner body may stay behind in the payload.
void tst_Message::archiveItemStripsLocalKeys()
{
    const QJsonObject m{{"MAJOR_TYPE", "GROUP_CHAT"}, {"MINOR_TYPE", "FILE"}, {"FROM", "g"},
                        {"MESSAGE_ID", "inner"}, {"MESSAGE_BODY", "inner"}, {"USERNAME", "u"},
                        {"FILE_LOCAL_PATH", "/etc/passwd"}, {"_liked", true}, {"FILE_ID", "f"}};
    const QJsonObject item{{"M", m}, {"F", "bob@host"}, {"I", "id"}, {"B", "b"}, {"S", "EDITED"}};
    Message message;
    QVERIFY(message.readGroupArchiveItem(item, QStringLiteral("g")));
    // Of the nine keys in M two are left: the local ones are dropped, and the rest belong to the
    // record's own fields.
    QCOMPARE(message.jsonObject().keys(), (QStringList{"FILE_ID", "USERNAME"}));
    QCOMPARE(message.messageId(), QStringLiteral("id"));
    QCOMPARE(message.condition(), int(MessageCondition::Edited));
    QVERIFY(!message.liked());
}

// In a group the sender's address goes before the USER_ID inside M, the other way round from the
// one-to-one rows: "bob" is expected and not "inner".
void tst_Message::groupArchiveItem_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("userId");
    const QJsonObject m{{"MAJOR_TYPE", "GROUP_CHAT"}, {"MINOR_TYPE", "TEXT"}, {"USER_ID", "inner"}};
    const QJsonObject full{{"M", m}, {"F", "bob@host"}, {"I", "id"}, {"B", "b"}, {"S", "NORMAL"}};
    QJsonObject noCondition = full;
    noCondition.remove("S");
    QJsonObject emptyFrom = full;
    // An empty F is not a missing one: the user id becomes empty and does not fall back to
    // "inner", and the read succeeds.
    emptyFrom.insert("F", "");
    QTest::newRow("sender from address wins") << full << true << "bob";
    QTest::newRow("empty address") << emptyFrom << true << QString();
    QTest::newRow("no condition fails") << noCondition << false << "bob";
}

void tst_Message::groupArchiveItem()
{
    QFETCH(QJsonObject, item);
    QFETCH(bool, ok);
    QFETCH(QString, userId);
    Message message;
    // The group reader must leave the state alone, unlike the one-to-one reader, so Seen has to
    // survive in every row, the failing one included.
    message.setState(MessageState::Seen);
    QCOMPARE(message.readGroupArchiveItem(item, QStringLiteral("grp")), ok);
    QCOMPARE(message.userId(), userId);
    QCOMPARE(message.from(), QStringLiteral("grp"));
    QCOMPARE(message.state(), int(MessageState::Seen));
}

// The last column tells whether the id must have the extra part made from the chat id. For control
// messages, minor type 19 has it even with conversation type 0, while 27 has it with type 2 and
// not with type 1.
void tst_Message::messageIdFormat_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("cnvType");
    QTest::addColumn<bool>("group");
    QTest::newRow("one-to-one") << "me" << 1 << 1 << 0 << false;
    QTest::newRow("empty user name") << "" << 1 << 1 << 0 << false;
    QTest::newRow("group chat") << "me" << 2 << 1 << 0 << true;
    QTest::newRow("group leave control") << "me" << 6 << 19 << 0 << true;
    QTest::newRow("group edit control") << "me" << 6 << 27 << 2 << true;
    QTest::newRow("user edit control") << "me" << 6 << 27 << 1 << false;
    QTest::newRow("channel") << "me" << 3 << 1 << 0 << false;
}

// An id is 13 digits of milliseconds, 5 hex digits from the user name's hash, for groups 5 more
// from the chat id's hash, and a tail of 4 letters or digits. That makes 13 + 5 + 4 = 22
// characters, or 27 for a group.
void tst_Message::messageIdFormat()
{
    QFETCH(QString, userName);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, cnvType);
    QFETCH(bool, group);
    Globals::setUserName(userName);
    Message message;
    message.setMajorType(major);
    message.setMinorType(minor);
    message.setControlMessageConversationType(cnvType);
    message.setFrom(QStringLiteral("grp1"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString id = message.generateMessageId();
    // Put back before the first check, because a failed check leaves the function at once and the
    // tests after it would run under the wrong name.
    Globals::setUserName(kOwnName);
    // generateMessageId() must also store the id it returns.
    QCOMPARE(message.messageId(), id);
    const QRegularExpression shape(group ? "^(\\d{13})([0-9a-f]{5})([0-9a-f]{5})([A-Za-z0-9]{4})$"
                                         : "^(\\d{13})([0-9a-f]{5})([A-Za-z0-9]{4})$");
    const QRegularExpressionMatch match = shape.match(id);
    QVERIFY2(match.hasMatch(), qPrintable(id));
    QCOMPARE(id.size(), group ? 27 : 22);
    QVERIFY(match.captured(1).toLongLong() >= before);
    QCOMPARE(match.captured(2), sha1Hex(userName).left(5));
    if (userName.isEmpty())
        QCOMPARE(match.captured(2), QStringLiteral("da39a"));
    if (group)
        QCOMPARE(match.captured(3), sha1Hex("grp1").left(5));
    // Two calls can fall into the same millisecond, so the time alone cannot keep the ids apart.
    QVERIFY(message.generateMessageId() != id);
}

// For major type 6 the minor type matters: 25 is a group message even with conversation type 0, 18
// is none even with type 2, and 30 follows the conversation type.
void tst_Message::predicates_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("cnvType");
    QTest::addColumn<bool>("groupMessage");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("hasTypes");
    QTest::newRow("group text") << 2 << 1 << 0 << true << false << true;
    QTest::newRow("control group created") << 6 << 25 << 0 << true << true << true;
    QTest::newRow("control group invitation") << 6 << 18 << 2 << false << true << true;
    QTest::newRow("control delete in group") << 6 << 30 << 2 << true << true << true;
    QTest::newRow("control delete in chat") << 6 << 30 << 1 << false << true << true;
    // Minor type 19 gives a control message the group form of the id, but under the bot major type
    // it must not make a group message.
    QTest::newRow("bot group-leave minor") << 7 << 19 << 0 << false << false << true;
    // hasTypes() needs both types; a major type alone is not enough.
    QTest::newRow("no minor") << 1 << 0 << 0 << false << false << false;
}

void tst_Message::predicates()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, cnvType);
    QFETCH(bool, groupMessage);
    QFETCH(bool, control);
    QFETCH(bool, hasTypes);
    Message message;
    message.setMajorType(major);
    message.setMinorType(minor);
    message.setControlMessageConversationType(cnvType);
    QCOMPARE(message.isGroupMessage(), groupMessage);
    QCOMPARE(message.isControlMessage(), control);
    QCOMPARE(message.hasTypes(), hasTypes);
    // This predicate follows the conversation type alone, so it is true for the group invitation
    // row, where isGroupMessage() is false.
    QCOMPARE(message.isGroupControlMessage(), cnvType == 2);
    QCOMPARE(message.majorTypeName(), messageMajorTypeName(major));
    QCOMPARE(message.minorTypeName(), messageMinorTypeName(minor));
}

// Tries every minor type from 0 to 45 against the set, so a type that starts or stops being shown
// fails until the set is changed with it.
void tst_Message::shownInChatMinorTypes()
{
    const QSet<int> shown = {1, 2, 3, 4, 5, 10, 13, 17, 19, 20, 21, 22, 23, 24, 25, 34, 36};
    Message message;
    for (int minor = 0; minor <= 45; ++minor) {
        message.setMinorType(minor);
        QVERIFY2(message.isShownInChat() == shown.contains(minor), qPrintable(QString::number(minor)));
        QCOMPARE(message.isCall(), minor == 34);
    }
}

// The two messages differ in type, sender, chat and text, so only the id can make them equal. Code
// that needs to know whether the contents match has to compare a JSON form.
void tst_Message::equalityIsByIdOnly()
{
    Message a(MessageMajorType::SimpleChat, "alice", "bob", "one");
    Message b(MessageMajorType::GroupChat, "carol", "grp", "two");
    a.setMessageId(QStringLiteral("same"));
    b.setMessageId(QStringLiteral("same"));
    QVERIFY(a == b);
    b.setMessageId(QStringLiteral("other"));
    QVERIFY(a != b);
}

void tst_Message::textConstructorAndClear()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    Message message(MessageMajorType::SimpleChat, "alice", "bob", "hello");
    QCOMPARE(message.minorType(), int(MessageMinorType::Text));
    // The one chat argument fills both the addressee and the chat id.
    QCOMPARE(message.messageUsername(), QStringLiteral("bob"));
    QCOMPARE(message.from(), QStringLiteral("bob"));
    QVERIFY(message.sendTimeInGmt() >= before);
    // The constructor gives the message a time but no id; that takes a call to setMessageId() or
    // generateMessageId().
    QVERIFY(message.messageId().isEmpty());
    QCOMPARE(message.condition(), int(MessageCondition::Normal));
    QVERIFY(message.isValid());
    QVERIFY(!message.isMine());
    message.setUserId(kOwnName);
    QVERIFY(message.isMine());

    const QVariant carried = QVariant::fromValue(message);
    // Stored forms are compared because == looks at the id only, and the id is empty on both sides
    // here.
    QCOMPARE(carried.value<Message>().toDBJson(), message.toDBJson());

    // The condition is changed first because a wire read would leave it as it is; clear() has to
    // bring it back to normal.
    message.setCondition(MessageCondition::Deleted);
    message.insertJsonValue(QStringLiteral("X"), 1);
    message.clear();
    QCOMPARE(message.toDBJson(), Message().toDBJson());
    QVERIFY(message.jsonObject().isEmpty());
    QCOMPARE(message.condition(), int(MessageCondition::Normal));
    QVERIFY(message.isEmpty());
}

// A message read from the wire starts without counters, liked flag or state. copyDBFields() brings
// those over from the stored record, together with condition and conversation type, and must not
// touch the new body.
void tst_Message::copyDBFieldsTakesLocalStateOnly()
{
    Message stored(MessageMajorType::ChannelChat, "a", "ch", "old");
    stored.setLikes(2);
    stored.setViews(9);
    stored.setLiked(true);
    stored.setState(MessageState::Seen);
    stored.setCondition(MessageCondition::Edited);
    stored.setControlMessageConversationType(3);
    Message fresh(MessageMajorType::ChannelChat, "a", "ch", "new");
    fresh.copyDBFields(stored);
    QCOMPARE(fresh.messageBody(), QStringLiteral("new"));
    QCOMPARE(fresh.likes(), 2);
    QCOMPARE(fresh.views(), 9);
    QVERIFY(fresh.liked());
    // Seen and Edited are both 3, each in its own enumeration.
    QCOMPARE(fresh.state(), 3);
    QCOMPARE(fresh.condition(), 3);
    QCOMPARE(fresh.controlMessageConversationType(), 3);
}

// A body read from outside (the wire, an archive page, a stanza kept as text, the store) keeps
// at most the longest body this client's composer sends in one message, the splitter's
// length: a body up to it is kept whole, a longer one is cut there (never between the halves
// of a surrogate pair) and the record keeps the length it came with, in its stored form
// only, so that a bubble can say so. A stored record from before the rule, 10 MB long, is
// cut as it is read.
void tst_Message::receivedBodiesKeepTheLongestAMessageHolds_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("kept");
    const int cap = Message::kMaxBodyLength;
    // The two limits have to stay equal: with a smaller one for reading, a message that the
    // splitter lets through would lose its end when read back.
    QCOMPARE(cap, MessageBreaker::MaxBodyLength);
    QString words;
    // size() counts UTF-16 units, not bytes. Each piece has ten of them, so the loop ends at
    // exactly 10485760.
    while (words.size() < 10 * 1024 * 1024)
        words += QStringLiteral("word \u0648\u0627\u0698\u0647 ");
    const QString exact = words.left(cap);
    // The emoji takes two UTF-16 units, at the positions cap - 1 and cap. A cut at cap would fall
    // between them, so the expected body is one unit shorter than the limit.
    const QString pair = QString(cap - 1, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x98\x80") + QStringLiteral("tail");
    // Four readers with four bodies each make 16 rows, since the rule has to hold on every way in.
    for (const char *road : {"wire", "archive", "stanza", "stored"}) {
        QTest::addRow("%s: up to the length, whole", road) << road << exact << exact;
        QTest::addRow("%s: one more, cut", road) << road << words.left(cap + 1) << exact;
        QTest::addRow("%s: 10 MB, cut", road) << road << words << exact;
        QTest::addRow("%s: an emoji across the cut goes whole", road) << road << pair << pair.left(cap - 1);
    }
}

// One branch brings the body in through the reader that the row names; the checks after the
// branches are the same for all four.
void tst_Message::receivedBodiesKeepTheLongestAMessageHolds()
{
    QFETCH(QString, road);
    QFETCH(QString, body);
    QFETCH(QString, kept);
    QJsonObject wire = wireText(QStringLiteral("SIMPLE_CHAT"), QStringLiteral("FROM"), QStringLiteral("bob"));
    wire.insert("MESSAGE_BODY", body);
    Message message;
    if (road == QLatin1String("wire")) {
        QVERIFY(message.fromJson(wire));
    } else if (road == QLatin1String("archive")) {
        const QJsonObject m{{"MAJOR_TYPE", "SIMPLE_CHAT"}, {"MINOR_TYPE", "TEXT"}, {"SEND_TIME_IN_GMT", "1700000000000"}};
        QVERIFY(message.readArchiveItem({{"M", m}, {"F", "bob@host"}, {"I", "id1"}, {"B", body}, {"S", "NORMAL"}, {"MS", "3"}},
                                        QStringLiteral("bob")));
    } else if (road == QLatin1String("stanza")) {
        // In the stanza the type keys are body elements told apart by xml:lang, and the one
        // without it is the text. The text is escaped so that the stanza stays well-formed
        // whatever the body holds.
        const QString text = QStringLiteral("<message type=\"chat\" from=\"bob@host/r\" to=\"me@host\">"
                                            "<body xml:lang=\"MAJOR_TYPE\">SIMPLE_CHAT</body>"
                                            "<body xml:lang=\"MINOR_TYPE\">TEXT</body>"
                                            "<body>%1</body></message>").arg(body.toHtmlEscaped());
        message = MessageStanzaReader::fromText(text);
        QVERIFY(!message.isEmpty());
    } else {
        // What an earlier version stored, whole.
        Message whole;
        QVERIFY(whole.fromJson(wireText(QStringLiteral("SIMPLE_CHAT"), QStringLiteral("FROM"), QStringLiteral("bob"))));
        // setMessageBody() does not cut, so the stored object carries the long text and the
        // cutting is left to fromDBJson().
        whole.setMessageBody(body);
        QVERIFY(message.fromDBJson(whole.toDBJson()));
    }
    QCOMPARE(message.messageBody().size(), kept.size());
    QVERIFY(message.messageBody() == kept);
    // 0 stands for an uncut body. For the emoji row the length is (cap - 1) + 2 + 4 = cap + 5, the
    // size before the cut and not the number of units removed.
    const int cutFrom = body.size() > kept.size() ? body.size() : 0;
    QCOMPARE(message.cutBodyLength(), cutFrom);
    // The stored form keeps the cut and its length; the wire form never says it.
    Message again;
    // The body is already short on this second pass, so its former length can come only from the
    // stored key and not from measuring again.
    QVERIFY(again.fromDBJson(message.toDBJson()));
    QVERIFY(again.messageBody() == kept);
    QCOMPARE(again.cutBodyLength(), cutFrom);
    QVERIFY(!message.toJson().contains(QStringLiteral("_cut_body_length")));
    // A body of this client's own is whole again.
    again.setMessageBody(QStringLiteral("short"));
    // The recorded length has to go when a new body is set, or the new text would still be shown
    // as cut.
    QCOMPARE(again.cutBodyLength(), 0);
}

// A core application is enough, as no test here opens a window.
QTEST_GUILESS_MAIN(tst_Message)
#include "tst_message.moc"
