/*
 * Runs the bot, channel and group conversation objects against real stores in the data folder and
 * checks what they keep, change and report. Small builders make messages, bots and a channel
 * holding one post; a test then calls the object under test and reads the result back through its
 * store, its signals or its return value. The data folder is the state the tests share, so it is
 * deleted before each run of a test. Tests that come with a table of rows run once per row, and
 * the row carries both the input and the expected outcome.
 */
#include "managers/bots/Bot.h"
#include "managers/bots/BotDBController.h"
#include "managers/bots/BotManager.h"
#include "managers/bots/BotMessageRequestController.h"
#include "managers/channels/Channel.h"
#include "managers/chats/Chat.h"
#include "managers/groups/Group.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LVReply.h"
#include "model/command/LikePair.h"
#include "model/conversation/MessageReply.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessageMinorType.h"
#include "runtime/DataBase.h"

#include <QtTest>

namespace {

// Ids shared by the builders and the tests. A row that uses another id, such as "other" or
// "nobot", stands for a conversation the object under test does not hold.
const QString kChannel = QStringLiteral("channel1");
const QString kGroup = QStringLiteral("group1");
const QString kBot = QStringLiteral("bot1");

// Builds a message that counts as already sent. The user id is fixed to "author", which the group
// deletion rows rely on: a notice sent by "author" comes from the writer of the message, one sent
// by any other name does not.
Message post(int majorType, const QString &chatId, const QString &id, qint64 sendTime)
{
    Message message(majorType, QStringLiteral("author"), chatId, QStringLiteral("text of ") + id);
    message.setMessageId(id);
    message.setSendTimeInGmt(sendTime);
    message.setState(MessageState::Sent);
    return message;
}

// Reads a message back from the owner's store, so that a test compares what was kept and not the
// object it passed in. The result of findMessage is not checked, so callers ask for ids they have
// stored before.
Message stored(ChatOwner &owner, const QString &id)
{
    Message message;
    owner.findMessage(id, &message);
    return message;
}

// Gives a channel in stored mode that holds the single post "p1" with the given counts. The chat
// is initialised before the post is added, and the counts are set on the message first so that
// they are stored with it. The caller owns the channel.
std::unique_ptr<Channel> channelWithPost(int likes, int views)
{
    ChannelInfo info;
    info.setChannelID(kChannel);
    auto channel = std::make_unique<Channel>(info);
    channel->initChat(Chat::StoredMode);
    Message message = post(MessageMajorType::ChannelChat, kChannel, QStringLiteral("p1"), 100);
    message.setLikes(likes);
    message.setViews(views);
    channel->addMessage(message, nullptr);
    return channel;
}

BotData bot(const QString &id)
{
    BotData data;
    data.setId(id);
    data.setName(QStringLiteral("name of ") + id);
    return data;
}

// A QSet has no defined iteration order, so its ids are sorted before they are compared with a
// list. Expected lists must therefore be written in ascending order.
QStringList sorted(QSet<QString> set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, and the column names there must match the QFETCH names in
// the test.
class tst_ConversationObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void botIdListReading_data();
    void botIdListReading();
    void botRecordsAddUpdateRemove();
    void botChatAnswersItsFirstPageOnlyOnce_data();
    void botChatAnswersItsFirstPageOnlyOnce();
    void channelLikesAndViewsApplyOnlyToItsPosts_data();
    void channelLikesAndViewsApplyOnlyToItsPosts();
    void channelBulkRemovalListsEveryId_data();
    void channelBulkRemovalListsEveryId();
    void channelStoredStateFlowsBackToTheCaller();
    void groupDeletesOnlyGroupRecords_data();
    void groupDeletesOnlyGroupRecords();
    void groupStoresOnlyNewMessages();
    void groupMembersFromJson_data();
    void groupMembersFromJson();
    void groupStoreStartsAgainAfterRemoval();
};

// Runs once before the tests. The messages, commands and conversation records are custom types,
// which must be known to Qt's meta-type system before signals and signal spies can carry them as
// variants.
void tst_ConversationObjects::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerMessageMetaTypes();
}

// Runs before every test and also before every row of a table. Without it a message from one row
// would be found by the next: the bot row that expects no local messages would see "m1" from the
// row before it.
void tst_ConversationObjects::init()
{
    QDir(DataBase::dataFolder()).removeRecursively();
}

void tst_ConversationObjects::botIdListReading_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("two ids, an empty part and a trailing comma") << "b1,,b2," << QStringList{"b1", "b2"};
    QTest::newRow("empty text") << "" << QStringList();
}

// The stored id list tolerates empty parts, and an empty list is stored as empty text.
void tst_ConversationObjects::botIdListReading()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ids);
    {
        // The id list is written directly, past the controller, because the controller's own
        // writing would not produce empty parts. The database and key names must be the ones the
        // controller reads. The block ends the raw handle's life before the controller opens the
        // store.
        DataBase raw;
        raw.setDBName(QStringLiteral("_botManager"), true);
        raw.putString(QStringLiteral("_botIds"), stored);
    }
    BotDBController store;
    store.openDB();
    QCOMPARE(sorted(store.botIds()), ids);
    // Splitting an empty text gives one empty part in Qt, so reading back an empty list must yield
    // no id at all and not a set holding one empty id.
    store.saveBotIds({});
    QVERIFY(store.botIds().isEmpty());
}

// Adding is idempotent for the list but announces every time; a keyboard change needs a listed bot
// with a readable record; a removed bot is gone from every read.
void tst_ConversationObjects::botRecordsAddUpdateRemove()
{
    BotDBController store;
    store.openDB();
    QSignalSpy added(&store, &BotDBController::botAdded);
    QSignalSpy removed(&store, &BotDBController::botRemoved);
    // The same bot is added twice: two signals, but one id in the list.
    store.addBot(bot(QStringLiteral("b1")));
    store.addBot(bot(QStringLiteral("b1")));
    QCOMPARE(added.count(), 2);
    QCOMPARE(sorted(store.botIds()), QStringList{"b1"});

    store.updateKeyboard(QStringLiteral("unknown"), CustomKeyboard());
    QCOMPARE(added.count(), 2);
    // Lists an id without writing a record for it, so the keyboard change passes the list check
    // and stops at the missing record. The signal count stays at 2.
    store.addBotId(QStringLiteral("listed-without-record"));
    store.updateKeyboard(QStringLiteral("listed-without-record"), CustomKeyboard());
    QCOMPARE(added.count(), 2);
    // A keyboard change that succeeds is announced through botAdded as well, which takes the count
    // from 2 to 3.
    store.updateKeyboard(QStringLiteral("b1"), CustomKeyboard());
    QCOMPARE(added.count(), 3);

    QHash<QString, BotData> all;
    // The list now holds "b1" and the id without a record. Loading skips the latter, so one bot
    // comes back.
    store.loadAllBots(&all);
    QCOMPARE(all.keys(), QStringList{"b1"});
    store.removeBot(QStringLiteral("b1"));
    QCOMPARE(removed.count(), 1);
    // Cleared so that the hash shows the second load alone and not what the first one left in it.
    all.clear();
    store.loadAllBots(&all);
    QVERIFY(all.isEmpty());
    BotData data;
    QVERIFY(!store.loadBot(QStringLiteral("b1"), &data));
}

void tst_ConversationObjects::botChatAnswersItsFirstPageOnlyOnce_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<bool>("withMessages");
    // The number of responses expected for the first request, the second and so on. The length of
    // the list also sets how many requests the test sends.
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("first and second page of a bot chat") << int(MessageMajorType::Bot) << kBot << true
                                                          << QList<int>{1, 0};
    // The empty first request uses up the local answer too, even though it produced no response.
    QTest::newRow("a first request that found nothing still counts") << int(MessageMajorType::Bot) << kBot
                                                                      << false << QList<int>{0, 0};
    QTest::newRow("not a bot request") << int(MessageMajorType::GroupChat) << kBot << true << QList<int>{0, 0};
    QTest::newRow("no such bot") << int(MessageMajorType::Bot) << "nobot" << true << QList<int>{0, 0};
}

// The local store answers only the first page of each bot chat per run; later pages come from the
// server archive, so a second local answer would show the same messages twice.
void tst_ConversationObjects::botChatAnswersItsFirstPageOnlyOnce()
{
    QFETCH(int, type);
    QFETCH(QString, conversation);
    QFETCH(bool, withMessages);
    QFETCH(QList<int>, answers);
    BotManager manager;
    // Written by an earlier run and listed as at a start: loading opens the store, and the
    // central manager has the bots loaded while it builds the conversation list.
    {
        BotDBController writer;
        writer.openDB();
        writer.addBot(bot(kBot));
    }
    manager.startLoading();
    manager.loadAllBots();
    // A separate Chat object with the bot's id writes the message, and the manager finds it
    // through the store on disk. Without this step the bot is known but its chat is empty.
    if (withMessages) {
        Chat chat;
        chat.setChatId(kBot);
        QVERIFY(chat.addMessage(post(MessageMajorType::Bot, kBot, QStringLiteral("m1"), 100)));
    }
    MessageRequest request;
    request.setConversationId(conversation);
    request.setType(type);
    // More than the one stored message, so the first page already covers the whole local chat.
    request.setCount(30);
    QSignalSpy answered(&manager, &CommandReceiver::commandResponse);
    QList<int> seen;
    for (int i = 0; i < answers.size(); ++i) {
        manager.requestArchive(request);
        // The count is noted and then cleared, so each entry belongs to one request. For the first
        // row this gives 1, then 0, instead of a running total of 1, 1.
        seen << answered.count();
        answered.clear();
    }
    QCOMPARE(seen, answers);
}

void tst_ConversationObjects::channelLikesAndViewsApplyOnlyToItsPosts_data()
{
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<int>("likes");
    QTest::addColumn<int>("views");
    // The post starts with 5 likes and 20 views in both rows.
    QTest::newRow("another channel: unchanged") << "other" << 5 << 20;
    QTest::newRow("this channel: like added, views never go down") << kChannel << 6 << 20;
}

// Counts of another channel never land on this one's posts; a lower view count from the server does
// not lower the stored one.
void tst_ConversationObjects::channelLikesAndViewsApplyOnlyToItsPosts()
{
    QFETCH(QString, conversation);
    QFETCH(int, likes);
    QFETCH(int, views);
    auto channel = channelWithPost(5, 20);
    LVReply reply(conversation);
    // The numbers 5 and 3 leave the stored 5 likes and 20 views as they are. The single like that
    // follows then raises 5 to 6 when the conversation matches; for "other" both calls are
    // ignored.
    reply.addEntry(QStringLiteral("p1"), 5, 3);
    channel->setLikesViews(reply);
    channel->setLike(LikePair(conversation, QStringLiteral("p1"), true));
    const Message message = stored(*channel, QStringLiteral("p1"));
    QCOMPARE(message.likes(), likes);
    QCOMPARE(message.views(), views);
}

void tst_ConversationObjects::channelBulkRemovalListsEveryId_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("another channel: nothing") << "other" << QStringList();
    QTest::newRow("this channel: stored and unknown ids") << kChannel << QStringList{"p1", "never-stored"};
}

// A bulk removal names every listed post back, stored or not, and marks the stored ones deleted.
void tst_ConversationObjects::channelBulkRemovalListsEveryId()
{
    QFETCH(QString, channel);
    QFETCH(QStringList, listed);
    auto object = channelWithPost(0, 0);
    ChannelBulkMessageRemovedMessage removed;
    removed.setChannelId(channel);
    removed.setMessageIds({QStringLiteral("p1"), QStringLiteral("never-stored")});
    QStringList result = object->processBulkRemoved(removed);
    // Both lists are sorted because the order of the returned ids is not part of what is checked.
    result.sort();
    listed.sort();
    QCOMPARE(result, listed);
    // The expected condition follows from the row: an empty list means the notice was for another
    // channel, so the post must still be normal.
    QCOMPARE(stored(*object, QStringLiteral("p1")).condition(),
             int(listed.isEmpty() ? MessageCondition::Normal : MessageCondition::Deleted));
}

// Storing a post again hands the caller the stored local state rather than the fresh copy's.
void tst_ConversationObjects::channelStoredStateFlowsBackToTheCaller()
{
    auto channel = channelWithPost(7, 40);
    Message again = post(MessageMajorType::ChannelChat, kChannel, QStringLiteral("p1"), 100);
    // Adding a post that is already stored still succeeds, unlike addMessageIfNew of a group. The
    // message is passed by reference and comes back changed: the fresh copy had no counts set and
    // now carries 7 and 40.
    QVERIFY(channel->addMessage(again, nullptr));
    QCOMPARE(again.likes(), 7);
    QCOMPARE(again.views(), 40);
}

void tst_ConversationObjects::groupDeletesOnlyGroupRecords_data()
{
    QTest::addColumn<int>("conversationType");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("condition");
    // The enum values are copied into plain ints because the columns are declared as int, and Qt
    // Test requires the streamed type to match the column's type exactly.
    const int group = ConversationType::Group;
    const int deleted = MessageCondition::Deleted;
    const int normal = MessageCondition::Normal;
    QTest::newRow("a group's record from the author") << group << QStringLiteral("author") << deleted;
    QTest::newRow("a channel's record") << int(ConversationType::Channel) << QStringLiteral("author") << normal;
    QTest::newRow("another member's message") << group << QStringLiteral("member") << normal;
    QTest::newRow("an administrator deletes any") << group << QStringLiteral("admin") << deleted;
    QTest::newRow("the owner deletes any") << group << QStringLiteral("owner") << deleted;
    QTest::newRow("no sender") << group << QString() << normal;
}

// A deletion notice changes the group's store only when it is a group's, and only for
// messages its sender wrote, unless the sender owns or administers the group.
void tst_ConversationObjects::groupDeletesOnlyGroupRecords()
{
    QFETCH(int, conversationType);
    QFETCH(QString, sender);
    QFETCH(int, condition);
    Group group;
    GroupInfo info;
    info.setGroupJID(kGroup);
    group.setInfo(info);
    QHash<QString, GroupMember> members;
    // Files a member under its own name, the key by which the group looks up the sender's role.
    const auto add = [&members](const QString &name, MemberRole::Type role) {
        GroupMember member(name);
        member.setRole(role);
        members.insert(name, member);
    };
    // The writer, "author", is left out of the table on purpose of the first row: that deletion
    // succeeds through authorship and not through a role. "member" is listed but has a plain role,
    // so it may not delete another's message.
    add(QStringLiteral("member"), MemberRole::Member);
    add(QStringLiteral("admin"), MemberRole::Admin);
    add(QStringLiteral("owner"), MemberRole::Owner);
    group.setMembers(members);
    QVERIFY(group.addMessageIfNew(post(MessageMajorType::GroupChat, kGroup, QStringLiteral("g1"), 100), nullptr));
    MessageDeletedMessage deleted;
    deleted.setConversationId(kGroup);
    deleted.setConversationType(conversationType);
    deleted.setMessageIds({QStringLiteral("g1")});
    // The deletion record travels as the JSON body of a control message. The right to delete is
    // judged by the user id of this notice, while the conversation type comes from the record
    // inside it.
    Message notice;
    notice.setMajorType(MessageMajorType::ControlMessage);
    notice.setMinorType(MessageMinorType::MessageDeleted);
    notice.setUserId(sender);
    notice.setJsonObject(deleted.toJson());
    group.processMessageDeleted(notice);
    QCOMPARE(stored(group, QStringLiteral("g1")).condition(), condition);
}

// A message the group already holds is not stored again: its local state stays.
void tst_ConversationObjects::groupStoresOnlyNewMessages()
{
    Group group;
    GroupInfo info;
    info.setGroupJID(kGroup);
    group.setInfo(info);
    Message first = post(MessageMajorType::GroupChat, kGroup, QStringLiteral("g1"), 100);
    // The stored copy is marked seen, whereas post() gives the second copy the state sent. Had the
    // second one been stored, the state read back would show it.
    first.setState(MessageState::Seen);
    QVERIFY(group.addMessageIfNew(first, nullptr));
    QVERIFY(!group.addMessageIfNew(post(MessageMajorType::GroupChat, kGroup, QStringLiteral("g1"), 100), nullptr));
    QCOMPARE(stored(group, QStringLiteral("g1")).state(), int(MessageState::Seen));
    QCOMPARE(group.messageCount(), 1);
}

void tst_ConversationObjects::groupMembersFromJson_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<int>("members");
    const QJsonObject member{{QStringLiteral("Username"), QStringLiteral("u2")},
                             {QStringLiteral("Role"), QStringLiteral("MEMBER")},
                             {QStringLiteral("AddedByMe"), 0},
                             {QStringLiteral("LastActivity"), 0},
                             {QStringLiteral("Profile"), QJsonObject()}};
    QTest::newRow("no Members: kept") << QJsonObject() << 1;
    QTest::newRow("Members not an array: kept") << QJsonObject{{"Members", "u2"}} << 1;
    QTest::newRow("empty array: emptied") << QJsonObject{{"Members", QJsonArray()}} << 0;
    // The table is keyed by user name, so the two equal elements become one entry, and 42 is
    // skipped because it is not an object. The earlier member "u1" is replaced.
    QTest::newRow("an array: replaced, unreadable elements skipped")
            << QJsonObject{{"Members", QJsonArray{member, 42, member}}} << 1;
}

// The member table changes only through a real member array.
void tst_ConversationObjects::groupMembersFromJson()
{
    QFETCH(QJsonObject, object);
    QFETCH(int, members);
    Group group;
    QVERIFY(group.membersToJson().isEmpty());
    // The group starts with one member, so a result of 1 in the first two rows means the table was
    // left alone, and 0 means it was emptied.
    group.setMembers({{QStringLiteral("u1"), GroupMember(QStringLiteral("u1"))}});
    group.readMembers(object);
    QCOMPARE(group.members().size(), members);
    QCOMPARE(group.membersToJson().size(), members);
}

// Removing a group's store deletes its messages; the next message starts a new, empty store.
void tst_ConversationObjects::groupStoreStartsAgainAfterRemoval()
{
    Group group;
    GroupInfo info;
    info.setGroupJID(kGroup);
    group.setInfo(info);
    QVERIFY(group.addMessageIfNew(post(MessageMajorType::GroupChat, kGroup, QStringLiteral("g1"), 100), nullptr));
    group.removeChat();
    QCOMPARE(group.messageCount(), 0);
    // A different id is used after the removal. If "g1" had survived, the count would be 2 instead
    // of 1.
    QVERIFY(group.addMessageIfNew(post(MessageMajorType::GroupChat, kGroup, QStringLiteral("g2"), 200), nullptr));
    QCOMPARE(group.messageCount(), 1);
}

// Supplies a main() with a core application and no GUI, so the tests run without a display. The
// moc file is included below it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(tst_ConversationObjects)
#include "tst_conversationobjects.moc"
