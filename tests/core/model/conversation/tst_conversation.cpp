#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "support/JsonEdit.h"
#include "support/StanzaText.h"

#include <QtTest>

using TestSupport::messageStanza;
using TestSupport::withValue;
using TestSupport::textMessageBodies;

namespace {

const QString Me = QStringLiteral("me");
const QString Partner = QStringLiteral("u1");

// A conversation-list entry as the web API sends it.
QJsonObject wireEntry()
{
    return QJsonObject{
        {"Id", "u1@chat.host"},
        {"Type", "USER"},
        {"DraftMessage", "draft"},
        {"DraftReplyMessageId", "r1"},
        {"DraftUpdateTime", "900"},
        {"LastClearTime", "100"},
        {"LastMessage", "DELETED"},
        {"LastMessageId", "m1"},
        {"LastMessageState", "3"},
        {"LastMessageTime", "1000"},
        {"LastSeen", "800"},
        {"Mute", "1"},
        {"Pinned", "0"},
        {"UnreadCount", "4"},
        {"LastUpdate", "1200"},
    };
}

Message chatMessage(const QString &id, qint64 time, const QString &sender, int state = MessageState::Sent)
{
    Message message(MessageMajorType::SimpleChat, sender, Partner, QStringLiteral("text of ") + id);
    message.setMessageId(id);
    message.setSendTimeInGmt(time);
    message.setState(state);
    return message;
}

// A one-to-one conversation whose last message is the partner's "a" at 100 ms.
Conversation userConversation()
{
    Conversation conversation;
    conversation.setId(Partner);
    conversation.setType(ConversationType::User);
    conversation.setLastMessage(chatMessage("a", 100, Partner));
    conversation.setLastMessageId("a");
    conversation.setLastMessageTime(100);
    conversation.setLastMessageCondition(LastMessageCondition::Valid);
    conversation.setLastMessageState(MessageState::None);
    conversation.setLastSeen(50);
    conversation.setUnreadCount(2);
    return conversation;
}

Message editOf(const QString &editedId, qint64 time, const QString &editor, const QString &chatId = Partner)
{
    Message source = chatMessage(editedId, 100, editor);
    Message edit;
    edit.prepareEdit(source, QStringLiteral("new text"));
    edit.setUserId(editor);
    edit.setFrom(chatId);
    QJsonObject payload = edit.jsonObject();
    payload.insert("UPDATE_TIMESTAMP", QString::number(time));
    edit.setJsonObject(payload);
    return edit;
}

} // namespace

class tst_Conversation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conditionWords_data();
    void conditionWords();
    void idRules_data();
    void idRules();
    void wireDefaults_data();
    void wireDefaults();
    void writtenForm();
    void storedFormRoundTrip();
    void storedFormDefaults();
    void lastMessageWordOrStanza_data();
    void lastMessageWordOrStanza();
    void lastMessageEvents_data();
    void lastMessageEvents();
    void noticeMovesOnlyTheRowOfItsChat_data();
    void noticeMovesOnlyTheRowOfItsChat();
    void listRecordLeavesTheNewerLastMessage_data();
    void listRecordLeavesTheNewerLastMessage();
    void editRules_data();
    void editRules();
    void removalRules_data();
    void removalRules();
    void deletionLeavesWhatTheChatShows_data();
    void deletionLeavesWhatTheChatShows();
    void readStateRules_data();
    void readStateRules();
    void draftsAndOrder();
};

void tst_Conversation::initTestCase()
{
    Globals::setUserName(Me);
    Globals::setChatDomain("chat.host");
    Globals::setGroupDomain("group.host");
}

void tst_Conversation::conditionWords_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("readBack");
    QTest::newRow("message deleted") << 0 << "MESSAGE_DELETED" << 0;
    QTest::newRow("cleared") << 1 << "CLEARED" << 1;
    QTest::newRow("deleted") << 2 << "DELETED" << 2;
    QTest::newRow("valid") << 3 << "VALID" << 3;
    QTest::newRow("unknown value") << 9 << "MESSAGE_DELETED" << 0;
}

void tst_Conversation::conditionWords()
{
    QFETCH(int, condition);
    QFETCH(QString, word);
    QCOMPARE(lastMessageConditionName(condition), word);
    QTEST(lastMessageConditionFromName(word), "readBack");
    QCOMPARE(lastMessageConditionFromName(QString()), 0);
    QCOMPARE(lastMessageConditionFromName("cleared"), 3);
}

void tst_Conversation::idRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("wireId");
    QTest::addColumn<QString>("chatDomain");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("writtenId");

    QTest::newRow("user address cut at @") << "USER" << "u1@other.host" << "chat.host" << true << "u1" << "u1@chat.host";
    QTest::newRow("bare user id") << "USER" << "u1" << "chat.host" << true << "u1" << "u1@chat.host";
    QTest::newRow("user before configuration") << "USER" << "u1" << "" << true << "u1" << "u1@";
    QTest::newRow("group cut at @") << "GROUP" << "g1@x.host" << "chat.host" << true << "g1" << "g1@group.host";
    QTest::newRow("bot cut at @, written bare") << "BOT" << "b1@bot.host" << "chat.host" << true << "b1" << "b1";
    QTest::newRow("channel kept whole") << "CHANNEL" << "c1@x" << "chat.host" << true << "c1@x" << "c1@x";
    QTest::newRow("unknown type kept whole") << "ROOM" << "z@x" << "chat.host" << false << "z@x" << "z@x";
    QTest::newRow("address without user") << "USER" << "@chat.host" << "chat.host" << false << "" << "@chat.host";
}

void tst_Conversation::idRules()
{
    QFETCH(QString, type);
    QFETCH(QString, wireId);
    QFETCH(QString, chatDomain);
    QFETCH(QString, id);
    Globals::setChatDomain(chatDomain);
    Conversation conversation;
    QTEST(conversation.fromJson(withValue(withValue(wireEntry(), "Type", type), "Id", wireId)), "read");
    QCOMPARE(conversation.id(), id);
    QTEST(conversation.toJson().value("Id").toString(), "writtenId");
    Globals::setChatDomain("chat.host");
}

void tst_Conversation::wireDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qlonglong>("expected");

    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("unread count absent") << "UnreadCount" << absent << "unread" << -1LL;
    QTest::newRow("unread count as text") << "UnreadCount" << QJsonValue("7") << "unread" << 7LL;
    QTest::newRow("unread count as number") << "UnreadCount" << QJsonValue(7) << "unread" << 0LL;
    QTest::newRow("mute 1") << "Mute" << QJsonValue("1") << "mute" << 1LL;
    QTest::newRow("mute true is no 1") << "Mute" << QJsonValue("true") << "mute" << 0LL;
    QTest::newRow("mute absent") << "Mute" << absent << "mute" << 0LL;
    QTest::newRow("pinned 1") << "Pinned" << QJsonValue("1") << "pinned" << 1LL;
    QTest::newRow("time absent") << "LastMessageTime" << absent << "lastMessageTime" << 0LL;
    QTest::newRow("time as number") << "LastSeen" << QJsonValue(5000) << "lastSeen" << 0LL;
    QTest::newRow("time not a number") << "LastUpdate" << QJsonValue("soon") << "lastUpdate" << 0LL;
    QTest::newRow("time beyond 32 bits") << "DraftUpdateTime" << QJsonValue("1700000000123") << "draftUpdateTime" << 1700000000123LL;
    QTest::newRow("clear time empty") << "LastClearTime" << QJsonValue("") << "lastClearTime" << 0LL;
    QTest::newRow("state absent") << "LastMessageState" << absent << "state" << 0LL;
    QTest::newRow("state digit 1 is sent") << "LastMessageState" << QJsonValue("1") << "state" << 2LL;
}

void tst_Conversation::wireDefaults()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, field);
    const QHash<QString, std::function<qlonglong(const Conversation &)>> fields = {
        {"unread", [](const Conversation &c) { return qlonglong(c.unreadCount()); }},
        {"mute", [](const Conversation &c) { return qlonglong(c.mute()); }},
        {"pinned", [](const Conversation &c) { return qlonglong(c.pinned()); }},
        {"lastMessageTime", [](const Conversation &c) { return qlonglong(c.lastMessageTime()); }},
        {"lastSeen", [](const Conversation &c) { return qlonglong(c.lastSeen()); }},
        {"lastUpdate", [](const Conversation &c) { return qlonglong(c.lastUpdate()); }},
        {"draftUpdateTime", [](const Conversation &c) { return qlonglong(c.draftUpdateTime()); }},
        {"lastClearTime", [](const Conversation &c) { return qlonglong(c.lastClearTime()); }},
        {"state", [](const Conversation &c) { return qlonglong(c.lastMessageState()); }},
    };
    Conversation conversation;
    conversation.setDraftForce(true);
    QVERIFY(conversation.fromJson(withValue(wireEntry(), key, value)));
    QTEST(fields.value(field)(conversation), "expected");
    QVERIFY(!conversation.draftForce());
}

void tst_Conversation::writtenForm()
{
    Conversation conversation;
    QVERIFY(conversation.fromJson(wireEntry()));
    conversation.setLastSeen(0);
    conversation.setUnreadCount(0);
    const QJsonObject json = conversation.toJson();
    QCOMPARE(json.size(), 16);
    QCOMPARE(json.value("Type").toString(), QString("USER"));
    QCOMPARE(json.value("LastSeen").toString(), QString(""));
    QCOMPARE(json.value("LastMessageTime").toString(), QString("1000"));
    QCOMPARE(json.value("UnreadCount").toString(), QString("0"));
    QCOMPARE(json.value("Mute").toString(), QString("1"));
    QCOMPARE(json.value("Pinned").toString(), QString("0"));
    QCOMPARE(json.value("LastMessageCondition").toString(), QString("DELETED"));
    QCOMPARE(json.value("LastMessageState").toString(), QString("3"));
    QVERIFY(json.value("LastMessage").isObject());
    QCOMPARE(conversation.toDBJson(), json);
}

void tst_Conversation::storedFormRoundTrip()
{
    Conversation original = userConversation();
    original.setMute(true);
    original.setPinned(true);
    original.setLastUpdate(1234);
    original.setLastMessageState(MessageState::Seen);

    Conversation read;
    QVERIFY(read.fromDBJson(original.toDBJson()));
    QCOMPARE(read.id(), Partner);
    QCOMPARE(read.lastMessageCondition(), int(LastMessageCondition::Valid));
    QCOMPARE(read.lastMessage().messageId(), QString("a"));
    QCOMPARE(read.lastMessage().messageBody(), QString("text of a"));
    QCOMPARE(read.lastMessageState(), int(MessageState::Seen));
    QVERIFY(read.mute() && read.pinned());
    QCOMPARE(read.unreadCount(), 2);
    QCOMPARE(read.lastUpdate(), qint64(1234));
    QCOMPARE(read.toDBJson(), original.toDBJson());
}

void tst_Conversation::storedFormDefaults()
{
    QJsonObject stored = userConversation().toDBJson();
    stored.remove("LastMessageCondition");
    stored.insert("LastMessage", "VALID");
    Conversation read;
    QVERIFY(read.fromDBJson(stored));
    QCOMPARE(read.lastMessageCondition(), int(LastMessageCondition::Deleted));
    QVERIFY(read.lastMessage().isEmpty());

    // Clearing keeps the condition and the update time.
    read.setLastMessageCondition(LastMessageCondition::Cleared);
    read.setLastUpdate(77);
    read.clear();
    QCOMPARE(read.lastMessageCondition(), int(LastMessageCondition::Cleared));
    QCOMPARE(read.lastUpdate(), qint64(77));
    QVERIFY(read.isEmpty());
    QCOMPARE(read.lastMessageState(), int(MessageState::NotSent));
}

void tst_Conversation::lastMessageWordOrStanza_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<QString>("userId");

    const QString chat = messageStanza("u1@chat.host/r", "me@chat.host", "chat", "m9",
                                       textMessageBodies("SIMPLE_CHAT", 1000), "hello");
    const QString own = messageStanza("me@chat.host/r", "u1@chat.host", "chat", "m8",
                                      textMessageBodies("SIMPLE_CHAT", 1000), "hello");
    const QString withDocumentType = QStringLiteral(
        "<!DOCTYPE message [<!ENTITY x \"expanded\">]><message id='m7' from='u1@chat.host' "
        "to='me@chat.host' type='chat'><body>&x;</body><body xml:lang='MAJOR_TYPE'>SIMPLE_CHAT</body>"
        "<body xml:lang='MINOR_TYPE'>TEXT</body></message>");

    QTest::newRow("cleared word") << QJsonValue("CLEARED") << 1 << "" << "";
    QTest::newRow("deleted word") << QJsonValue("DELETED") << 2 << "" << "";
    QTest::newRow("message deleted word") << QJsonValue("MESSAGE_DELETED") << 0 << "" << "";
    QTest::newRow("empty text") << QJsonValue("") << 0 << "" << "";
    QTest::newRow("partner's stanza") << QJsonValue(chat) << 3 << "m9" << "u1";
    QTest::newRow("own stanza") << QJsonValue(own) << 3 << "m8" << "me";
    QTest::newRow("xml that is no message stanza") << QJsonValue("<presence/>") << 3 << "" << "";
    QTest::newRow("text that is no xml") << QJsonValue("hello <") << 3 << "" << "";
    QTest::newRow("stanza with a document type") << QJsonValue(withDocumentType) << 3 << "" << "";
    // Neither a word nor a stanza: what the record held stays.
    QTest::newRow("number keeps the old") << QJsonValue(5) << 2 << "old" << "u1";
    QTest::newRow("absent clears the message only") << QJsonValue(QJsonValue::Undefined) << 2 << "" << "";
}

void tst_Conversation::lastMessageWordOrStanza()
{
    QFETCH(QJsonValue, value);
    Conversation conversation;
    conversation.setLastMessageCondition(LastMessageCondition::Deleted);
    conversation.setLastMessage(chatMessage("old", 1, Partner));
    QVERIFY(conversation.fromJson(withValue(wireEntry(), "LastMessage", value)));
    QTEST(conversation.lastMessageCondition(), "condition");
    const Message last = conversation.lastMessage();
    QTEST(last.messageId(), "messageId");
    QTEST(last.userId(), "userId");
    if (last.messageId().startsWith('m')) {
        QCOMPARE(last.messageBody(), QString("hello"));
        QCOMPARE(last.from(), Partner);
        QCOMPARE(last.state(), int(MessageState::Seen)); // the entry's "LastMessageState"
    }
}

void tst_Conversation::lastMessageEvents_data()
{
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<qlonglong>("sendTime");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<int>("minorType");
    QTest::addColumn<int>("condition");
    QTest::addColumn<bool>("keepUnread");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("unreadIncreased");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("lastMessageId");
    QTest::addColumn<int>("state");
    QTest::addColumn<qlonglong>("lastSeen");

    const int text = MessageMinorType::Text;
    const int valid = LastMessageCondition::Valid;
    QTest::newRow("newer message of the partner")
        << "b" << 200LL << Partner << Partner << text << valid << false
        << true << true << 3 << "b" << 0 << 50LL;
    QTest::newRow("newer message, unread kept")
        << "b" << 200LL << Partner << Partner << text << valid << true
        << true << false << 2 << "b" << 0 << 50LL;
    QTest::newRow("own newer message")
        << "b" << 200LL << Me << Partner << text << valid << false
        << true << false << 0 << "b" << int(MessageState::Sent) << 200LL;
    // Sent in the same millisecond, it came after the last one.
    QTest::newRow("equal time, another id")
        << "b" << 100LL << Partner << Partner << text << valid << false
        << true << true << 3 << "b" << 0 << 50LL;
    QTest::newRow("equal time, another id, from an archive page")
        << "b" << 100LL << Partner << Partner << text << valid << true
        << false << false << 2 << "a" << 0 << 50LL;
    QTest::newRow("older message")
        << "b" << 99LL << Partner << Partner << text << valid << false
        << false << false << 2 << "a" << 0 << 50LL;
    QTest::newRow("same id, new state")
        << "a" << 100LL << Partner << Partner << text << valid << false
        << true << false << 2 << "a" << int(MessageState::Sent) << 50LL;
    QTest::newRow("same id of own message moves last seen")
        << "a" << 100LL << Me << Partner << text << valid << false
        << true << false << 2 << "a" << int(MessageState::Sent) << 100LL;
    QTest::newRow("same id under DELETED")
        << "a" << 100LL << Partner << Partner << text << int(LastMessageCondition::Deleted) << false
        << false << false << 2 << "a" << 0 << 50LL;
    QTest::newRow("another chat")
        << "b" << 200LL << Partner << "u2" << text << valid << false
        << false << false << 2 << "a" << 0 << 50LL;
    QTest::newRow("kind not shown in the chat")
        << "b" << 200LL << Partner << Partner << int(MessageMinorType::Seen) << valid << false
        << false << false << 2 << "a" << 0 << 50LL;
}

void tst_Conversation::noticeMovesOnlyTheRowOfItsChat_data()
{
    QTest::addColumn<int>("conversationType");
    QTest::addColumn<int>("minorType");
    QTest::addColumn<bool>("taken");
    const int user = ConversationType::User;
    const int group = ConversationType::Group;
    const int channel = ConversationType::Channel;
    QTest::newRow("channel role change over the one-to-one chat")
        << user << int(MessageMinorType::ChannelMembershipChangeRole) << false;
    QTest::newRow("channel role change in the channel")
        << channel << int(MessageMinorType::ChannelMembershipChangeRole) << true;
    QTest::newRow("channel's new data over the one-to-one chat")
        << user << int(MessageMinorType::ChannelChangeMetadata) << false;
    QTest::newRow("group notice in the group") << group << int(MessageMinorType::GroupLeave) << true;
    QTest::newRow("group notice over the one-to-one chat") << user << int(MessageMinorType::GroupLeave) << false;
    QTest::newRow("group notice in a channel") << channel << int(MessageMinorType::GroupJoin) << false;
    QTest::newRow("missed call in the one-to-one chat") << user << int(MessageMinorType::MissedCall) << true;
}

// A control record moves a row (its time, its last line, its unread count) only when the
// chat of that row shows it: a channel's role change the owner's client sends over the
// one-to-one chat shows in no chat there, and must neither move that row nor count unread.
void tst_Conversation::noticeMovesOnlyTheRowOfItsChat()
{
    QFETCH(int, conversationType);
    QFETCH(int, minorType);
    QFETCH(bool, taken);
    Conversation conversation = userConversation();
    conversation.setType(conversationType);
    Message notice = chatMessage("n", 200, Partner);
    notice.setMajorType(MessageMajorType::ControlMessage);
    notice.setMinorType(minorType);
    bool unreadIncreased = false;
    QCOMPARE(conversation.processForLastMessage(notice, &unreadIncreased, false), taken);
    QCOMPARE(conversation.lastMessageId(), taken ? QStringLiteral("n") : QStringLiteral("a"));
    QCOMPARE(conversation.lastMessageTime(), taken ? qint64(200) : qint64(100));
    QCOMPARE(conversation.unreadCount(), taken ? 3 : 2);
}

void tst_Conversation::listRecordLeavesTheNewerLastMessage_data()
{
    QTest::addColumn<QString>("recordId");
    QTest::addColumn<qlonglong>("recordTime");
    QTest::addColumn<int>("recordCondition");
    QTest::addColumn<qlonglong>("recordClear");
    QTest::addColumn<int>("deviceCondition");
    QTest::addColumn<QString>("shownId");
    QTest::addColumn<bool>("kept");
    const int valid = LastMessageCondition::Valid;
    const int deleted = LastMessageCondition::Deleted;
    // The device's last message is the group's leave notice "n" at 200 ms.
    QTest::newRow("record knows an older message") << "a" << 100LL << valid << 0LL << valid << "n" << true;
    QTest::newRow("record knows a newer message") << "b" << 300LL << valid << 0LL << valid << "b" << false;
    QTest::newRow("record knows the same message") << "n" << 200LL << valid << 0LL << valid << "n" << true;
    QTest::newRow("same time, another message: the record's") << "b" << 200LL << valid << 0LL << valid << "b" << false;
    QTest::newRow("record says the same message is gone") << "n" << 200LL << deleted << 0LL << valid << "n" << false;
    QTest::newRow("record cleared the chat since") << "a" << 100LL << valid << 250LL << valid << "a" << false;
    QTest::newRow("device holds no last message") << "a" << 100LL << valid << 0LL << deleted << "a" << false;
}

// A restart's list update carries the group's record as the list knows it: a list that
// has not caught up with the chat (or keeps no notices) knows an older last message, and
// the row went back from the chat's last entry (a leave notice) to the text before it. The
// device's newer one stays, and its own copy of the same one (drawn with the names it
// knew); a newer record, a clear since, or the record's word that the message is gone win.
void tst_Conversation::listRecordLeavesTheNewerLastMessage()
{
    QFETCH(QString, recordId);
    QFETCH(qlonglong, recordTime);
    QFETCH(int, recordCondition);
    QFETCH(qlonglong, recordClear);
    QFETCH(int, deviceCondition);
    QFETCH(QString, shownId);
    QFETCH(bool, kept);
    Conversation device = userConversation();
    device.setType(ConversationType::Group);
    Message notice = chatMessage("n", 200, Partner);
    notice.setMajorType(MessageMajorType::ControlMessage);
    notice.setMinorType(MessageMinorType::GroupLeave);
    notice.insertJsonValue(QStringLiteral("LOCAL_NAMES_MARK"), QStringLiteral("device's"));
    device.setLastMessage(notice);
    device.setLastMessageId("n");
    device.setLastMessageTime(200);
    device.setLastMessageCondition(deviceCondition);
    device.setLastMessageState(MessageState::Sent);

    Conversation record = userConversation();
    record.setType(ConversationType::Group);
    record.setLastMessage(chatMessage(recordId, recordTime, Partner));
    record.setLastMessageId(recordId);
    record.setLastMessageTime(recordTime);
    record.setLastMessageCondition(recordCondition);
    record.setLastMessageState(MessageState::Seen);
    record.setLastClearTime(recordClear);
    record.setUnreadCount(5);

    QCOMPARE(record.keepNewerLastMessage(device), kept);
    QCOMPARE(record.lastMessageId(), shownId);
    if (kept) {
        QCOMPARE(record.lastMessageTime(), qint64(200));
        QCOMPARE(record.lastMessageCondition(), int(LastMessageCondition::Valid));
        QCOMPARE(record.lastMessage().jsonObject().value(QStringLiteral("LOCAL_NAMES_MARK")).toString(),
                 QStringLiteral("device's"));
        // The same message keeps the record's later state; another takes the device's.
        QCOMPARE(record.lastMessageState(), recordId == QLatin1String("n") ? int(MessageState::Seen)
                                                                          : int(MessageState::Sent));
    }
    // The unread count is the record's: the read state has its own rule.
    QCOMPARE(record.unreadCount(), 5);
}

void tst_Conversation::lastMessageEvents()
{
    QFETCH(QString, messageId);
    QFETCH(qlonglong, sendTime);
    QFETCH(QString, sender);
    QFETCH(QString, chatId);
    QFETCH(int, minorType);
    QFETCH(int, condition);
    QFETCH(bool, keepUnread);

    Conversation conversation = userConversation();
    conversation.setLastMessageCondition(condition);
    Message message = chatMessage(messageId, sendTime, sender);
    message.setFrom(chatId);
    message.setMinorType(minorType);
    bool unreadIncreased = true;
    QTEST(conversation.processForLastMessage(message, &unreadIncreased, keepUnread), "changed");
    QTEST(unreadIncreased, "unreadIncreased");
    QTEST(conversation.unreadCount(), "unread");
    QTEST(conversation.lastMessageId(), "lastMessageId");
    QCOMPARE(conversation.lastMessage().messageId(), conversation.lastMessageId());
    QTEST(conversation.lastMessageState(), "state");
    QTEST(qlonglong(conversation.lastSeen()), "lastSeen");
    QFETCH(bool, changed);
    if (changed) {
        QCOMPARE(conversation.lastMessageTime(), qint64(sendTime));
        QCOMPARE(conversation.lastMessageCondition(), int(LastMessageCondition::Valid));
    }
}

void tst_Conversation::editRules_data()
{
    QTest::addColumn<QString>("editedId");
    QTest::addColumn<qlonglong>("editTime");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<int>("condition");
    QTest::addColumn<bool>("applied");

    const int valid = LastMessageCondition::Valid;
    QTest::newRow("the author edits") << "a" << 150LL << Partner << Partner << valid << true;
    QTest::newRow("edit at the message's own time") << "a" << 100LL << Partner << Partner << valid << true;
    QTest::newRow("another user edits") << "a" << 150LL << Me << Partner << valid << false;
    QTest::newRow("edit older than the message") << "a" << 99LL << Partner << Partner << valid << false;
    QTest::newRow("edit of another message") << "z" << 150LL << Partner << Partner << valid << false;
    QTest::newRow("edit in another chat") << "a" << 150LL << Partner << "u2" << valid << false;
    QTest::newRow("last message cleared") << "a" << 150LL << Partner << Partner
                                          << int(LastMessageCondition::Cleared) << false;
}

void tst_Conversation::editRules()
{
    QFETCH(QString, editedId);
    QFETCH(qlonglong, editTime);
    QFETCH(QString, editor);
    QFETCH(QString, chatId);
    QFETCH(int, condition);
    QFETCH(bool, applied);

    Conversation conversation = userConversation();
    conversation.setLastMessageCondition(condition);
    QCOMPARE(conversation.applyEdit(editOf(editedId, editTime, editor, chatId)), applied);
    QCOMPARE(conversation.lastMessage().messageBody(), QString(applied ? "new text" : "text of a"));
    QCOMPARE(conversation.lastUpdate(), applied ? qint64(editTime) : qint64(0));
}

void tst_Conversation::removalRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("condition");
    QTest::addColumn<int>("unread");
    QTest::addColumn<int>("state");

    enum { Seen, SeenOfOlder, Delete, DeleteOther, Cleared, ClearedBeforeLast };
    const int valid = LastMessageCondition::Valid;
    QTest::newRow("seen of the last message") << int(Seen) << true << valid << 0 << int(MessageState::Seen);
    QTest::newRow("seen of other messages") << int(SeenOfOlder) << false << valid << 2 << 0;
    QTest::newRow("delete of the last message") << int(Delete) << true << 0 << 2 << 0;
    QTest::newRow("delete of another message") << int(DeleteOther) << false << valid << 2 << 0;
    QTest::newRow("cleared after the last message") << int(Cleared) << true << 1 << 2 << 0;
    QTest::newRow("cleared before the last message") << int(ClearedBeforeLast) << false << valid << 2 << 0;
}

void tst_Conversation::removalRules()
{
    QFETCH(int, rule);
    Conversation conversation = userConversation();
    auto seen = [&](const QString &id) {
        SeenMessage receipt;
        receipt.set(Partner, id, {id});
        receipt.setSeenTime(300);
        return conversation.applySeen(receipt);
    };
    auto remove = [&](const QString &id) {
        MessageDeletedMessage deleted;
        deleted.setConversationId(Partner);
        deleted.setConversationType(ConversationType::User);
        deleted.addMessageId(id);
        deleted.setDeleteTimestamp(300);
        return conversation.applyDelete(deleted, {}, Message());
    };
    auto clear = [&](qint64 time) {
        ConversationClearedMessage cleared;
        cleared.setConversationId(Partner);
        cleared.setConversationType(ConversationType::User);
        cleared.setClearTimestamp(time);
        return conversation.applyCleared(cleared);
    };
    const std::function<bool()> rules[] = {
        [&] { return seen("a"); }, [&] { return seen("old"); },
        [&] { return remove("a"); }, [&] { return remove("b"); },
        [&] { return clear(300); }, [&] { return clear(99); },
    };
    QTEST(rules[rule](), "applied");
    QTEST(conversation.lastMessageCondition(), "condition");
    QTEST(conversation.unreadCount(), "unread");
    QTEST(conversation.lastMessageState(), "state");
    QFETCH(bool, applied);
    QCOMPARE(conversation.lastUpdate(), applied ? qint64(300) : qint64(0));
    if (conversation.lastMessageCondition() != LastMessageCondition::Valid)
        QVERIFY(conversation.lastMessage().isEmpty());

    ChannelBulkMessageRemovedMessage bulk;
    bulk.setChannelId(Partner);
    bulk.addMessageId("a");
    QVERIFY2(!conversation.applyChannelBulkRemove(bulk, {}, Message(), 400), "only channels lose posts in bulk");
}

void tst_Conversation::deletionLeavesWhatTheChatShows_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("newestLeft");
    QTest::addColumn<QString>("lastMessage");
    QTest::addColumn<qlonglong>("lastTime");
    QTest::addColumn<int>("unread");
    QTest::addColumn<bool>("applied");

    // The record: last message "a" at 100 ms, 2 unread: "a" and "b" (90 ms) unread, "r"
    // (80 ms) read, "m" (70 ms) the user's own; "o" is another chat's.
    QTest::newRow("the last message: the one before takes its place") << QStringList{"a"} << "b" << "b" << 90LL << 1 << true;
    QTest::newRow("the last message, nothing left") << QStringList{"a"} << "" << "" << 100LL << 1 << true;
    QTest::newRow("an older unread message: the count drops") << QStringList{"b"} << "a" << "a" << 100LL << 1 << true;
    QTest::newRow("an older read message: nothing") << QStringList{"r"} << "a" << "a" << 100LL << 2 << false;
    QTest::newRow("the user's own: nothing") << QStringList{"m"} << "a" << "a" << 100LL << 2 << false;
    QTest::newRow("both unread: none left unread") << QStringList{"a", "b"} << "r" << "r" << 80LL << 0 << true;
    QTest::newRow("another chat's message never takes the row") << QStringList{"a"} << "o" << "" << 100LL << 1 << true;
}

// Pins a deletion on the list's record: a deleted last message gives way to the newest
// message the chat still shows, with that message's time, and every unread message deleted
// leaves the unread count.
void tst_Conversation::deletionLeavesWhatTheChatShows()
{
    QFETCH(QStringList, deleted);
    QFETCH(QString, newestLeft);
    QFETCH(QString, lastMessage);
    QFETCH(qlonglong, lastTime);
    QFETCH(int, unread);
    QFETCH(bool, applied);
    Message other = chatMessage("o", 95, Partner);
    other.setFrom(QStringLiteral("u2"));
    const QHash<QString, Message> history{{"a", chatMessage("a", 100, Partner)},
                                          {"b", chatMessage("b", 90, Partner)},
                                          {"r", chatMessage("r", 80, Partner, MessageState::Seen)},
                                          {"m", chatMessage("m", 70, Me)},
                                          {"o", other}};
    Conversation conversation = userConversation();
    MessageDeletedMessage record;
    record.setConversationId(Partner);
    record.setConversationType(ConversationType::User);
    QList<Message> removed;
    for (const QString &id : deleted) {
        record.addMessageId(id);
        removed << history.value(id);
    }
    record.setDeleteTimestamp(300);
    QCOMPARE(conversation.applyDelete(record, removed, history.value(newestLeft)), applied);
    QCOMPARE(conversation.lastMessage().messageId(), lastMessage);
    QCOMPARE(conversation.lastMessageCondition(),
             lastMessage.isEmpty() && applied ? int(LastMessageCondition::MessageDeleted) : int(LastMessageCondition::Valid));
    if (!lastMessage.isEmpty())
        QCOMPARE(conversation.lastMessageTime(), qint64(lastTime));
    QCOMPARE(conversation.unreadCount(), unread);
    QCOMPARE(conversation.lastUpdate(), applied ? qint64(300) : qint64(0));
}

void tst_Conversation::readStateRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<qlonglong>("lastSeen");
    QTest::addColumn<int>("unread");
    QTest::addColumn<int>("state");

    enum { SelfSeen, SelfSeenOfUserType, SelfSeenAtLastSeen, MarkSeen, MarkRead, MarkReadOwn, Mute, PinOther };
    const int user = ConversationType::User;
    const int group = ConversationType::Group;
    const int sent = MessageState::Sent;
    // The record: last message "a" at 100 ms, state sent, seen up to 50 ms, 2 unread.
    QTest::newRow("self seen of a group") << group << int(SelfSeen) << true << 300LL << 0 << sent;
    QTest::newRow("self seen never for a chat") << user << int(SelfSeen) << false << 50LL << 2 << sent;
    QTest::newRow("self seen of another type") << group << int(SelfSeenOfUserType) << false << 50LL << 2 << sent;
    QTest::newRow("self seen no later than last seen") << group << int(SelfSeenAtLastSeen) << false << 50LL << 2 << sent;
    QTest::newRow("group marked seen") << group << int(MarkSeen) << true << 100LL << 0 << sent;
    QTest::newRow("chat never marked seen") << user << int(MarkSeen) << false << 50LL << 2 << sent;
    QTest::newRow("chat marked read: partner's message") << user << int(MarkRead) << true << 100LL << 0 << 0;
    QTest::newRow("chat marked read: own message keeps its state") << user << int(MarkReadOwn) << true << 100LL << 0 << sent;
    QTest::newRow("bot marked read") << int(ConversationType::Bot) << int(MarkRead) << true << 100LL << 0 << 0;
    QTest::newRow("group never marked read") << group << int(MarkRead) << false << 50LL << 2 << sent;
    QTest::newRow("mute of this chat") << user << int(Mute) << true << 50LL << 2 << sent;
    QTest::newRow("pin of another chat") << user << int(PinOther) << false << 50LL << 2 << sent;
}

void tst_Conversation::readStateRules()
{
    QFETCH(int, type);
    QFETCH(int, rule);
    Conversation conversation = userConversation();
    conversation.setType(type);
    conversation.setLastMessageState(MessageState::Sent);
    auto selfSeen = [&](int seenType, qint64 time) {
        SelfSeenMessage seen;
        seen.setConversationId(Partner);
        seen.setConversationType(seenType);
        seen.setMsgTimestamp(time);
        return conversation.applySelfSeen(seen);
    };
    auto markReadOwn = [&] {
        conversation.setLastMessage(chatMessage("a", 100, Me));
        return conversation.markAsRead();
    };
    auto mute = [&] {
        ConversationMuteStatusUpdate update;
        update.setConversationId(Partner);
        update.setConversationType(type);
        update.setMuteStatus(true);
        update.setUpdateTimestamp(300);
        return conversation.applyMuteStatus(update) && conversation.mute();
    };
    auto pinOther = [&] {
        UpdateConvPinStatusMessage update;
        update.setConversationId("u2");
        update.setConversationType(type);
        update.setPinStatus(true);
        update.setUpdateTimestamp(300);
        return conversation.applyPinStatus(update) || conversation.pinned();
    };
    const std::function<bool()> rules[] = {
        [&] { return selfSeen(type, 300); }, [&] { return selfSeen(ConversationType::User, 300); },
        [&] { return selfSeen(type, 50); }, [&] { return conversation.markAsSeen(); },
        [&] { return conversation.markAsRead(); }, markReadOwn, mute, pinOther,
    };
    QTEST(rules[rule](), "applied");
    QTEST(qlonglong(conversation.lastSeen()), "lastSeen");
    QTEST(conversation.unreadCount(), "unread");
    QTEST(conversation.lastMessageState(), "state");
    QFETCH(bool, applied);
    QCOMPARE(conversation.lastUpdate() > 0, applied);
}

void tst_Conversation::draftsAndOrder()
{
    Conversation conversation = userConversation();
    QCOMPARE(conversation.sortTime(), qint64(100));

    DraftMessage draft;
    draft.setConversationId(Partner);
    draft.setConversationType(ConversationType::User);
    draft.setDraftMessage("later");
    draft.setUpdateTimestamp(500);
    draft.setForce(true);
    QVERIFY(conversation.applyDraftMessage(draft));
    QVERIFY(conversation.hasDraft() && conversation.draftForce());
    QCOMPARE(conversation.sortTime(), qint64(500));
    QCOMPARE(conversation.lastUpdate(), qint64(500));
    QVERIFY2(!conversation.applyDraftMessage(draft), "a draft no newer than the current one");
    QCOMPARE(conversation.toDraftMessage(), draft);

    draft.setDraftMessage(QString());
    draft.setUpdateTimestamp(50);
    QVERIFY(!conversation.applyDraftMessage(draft));
    QVERIFY(!conversation.toJson().contains("FORCE"));
}

QTEST_GUILESS_MAIN(tst_Conversation)
#include "tst_conversation.moc"
