#include "ConversationFixtures.h"

#include "conversationstore/ConversationDataBase.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"

#include <QProcess>
#include <QtTest>

#include <functional>

#include <unistd.h>

using namespace ConversationFixtures;

namespace {

using Lines = QStringList;

// A start that takes a whole list and ends, without any clean-up, once its first part is written.
const char kCutShortChild[] = "KELVANI_CONVERSATIONSTORE_CHILD";
constexpr int kTakenList = 2500;
constexpr qint64 kStoredRequestTime = 5;
constexpr qint64 kListRequestTime = 77;

QHash<QString, Conversation> numberedList(int count)
{
    QHash<QString, Conversation> list;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        list.insert(id, conversation(id, "USER", 1700000000000 + i, i % 3));
    }
    return list;
}
// A rule operation run against the store: its result, with the changed conversation.
using Operation = std::function<bool(ConversationDataBase &, Conversation *)>;

QString sorted(QStringList ids)
{
    ids.sort();
    return ids.join(',');
}

QString sorted(const QSet<QString> &ids)
{
    return sorted(QStringList(ids.cbegin(), ids.cend()));
}

// The store's announcements, in order.
struct Announcements
{
    Lines lines;

    explicit Announcements(ConversationDataBase &store)
    {
        QObject::connect(&store, &ConversationDataBase::conversationAdded,
                         [this](Conversation c) { lines << "added " + c.id(); });
        QObject::connect(&store, &ConversationDataBase::conversationUpdated,
                         [this](Conversation c) { lines << "updated " + c.id(); });
        QObject::connect(&store, &ConversationDataBase::conversationRemoved,
                         [this](QString id) { lines << "removed " + id; });
    }
};

} // namespace

Q_DECLARE_METATYPE(Operation)

// The conversation database: the id set, records, announcements, the request time and the
// rule operations, on a real encrypted database in the test's own data folder.
class tst_ConversationDataBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void idSetText_data();
    void idSetText();
    void addAnnounces_data();
    void addAnnounces();
    void emptyConversationIsRefused();
    void removeAnnounces();
    void unreadableRecordsAreSkipped();
    void recordsSurviveReopening();
    void requestTime();
    void importedEntriesAreRead();
    void ruleOperations_data();
    void ruleOperations();
    void failedWritesAnnounceNothing();
    void takenListAnswersFromMemoryUntilWritten_data();
    void takenListAnswersFromMemoryUntilWritten();
    void listCutShortLeavesTheStoreAsBefore();
    void largeListIsWrittenInSlices();
};

void tst_ConversationDataBase::initTestCase()
{
    setUpSession();
}

void tst_ConversationDataBase::init()
{
    removeStore();
}

// The stored id text is split at "," with empty parts dropped: the set is what a user's
// list holds, however an older version joined it.
void tst_ConversationDataBase::idSetText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("ids");
    QTest::newRow("separators at the ends and doubled") << ",a,,b," << "a,b";
    QTest::newRow("an id listed twice") << "a,a" << "a";
    QTest::newRow("empty text") << "" << "";
    QTest::newRow("no text stored") << QString() << "";
}

void tst_ConversationDataBase::idSetText()
{
    QFETCH(QString, stored);
    ConversationDataBase store;
    if (!stored.isNull())
        QVERIFY(store.putStrings({{"_conversationIds", stored}}));
    QTEST(sorted(store.loadConversationIds()), "ids");
}

// A new id is announced as added, a known one as updated (its id text unchanged), and
// nothing is announced when the caller says not to: the handler's working set follows
// exactly these announcements.
void tst_ConversationDataBase::addAnnounces_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<Lines>("heard");
    QTest::newRow("new id") << false << true << Lines{"added u2"};
    QTest::newRow("known id") << true << true << Lines{"updated u2"};
    QTest::newRow("new id, told not to notify") << false << false << Lines{};
    QTest::newRow("known id, told not to notify") << true << false << Lines{};
}

void tst_ConversationDataBase::addAnnounces()
{
    QFETCH(bool, known);
    QFETCH(bool, notify);
    ConversationDataBase store;
    QVERIFY(store.addConversation(conversation("u1", "USER"), false));
    if (known)
        QVERIFY(store.addConversation(conversation("u2", "USER", 100), false));
    Announcements heard(store);

    QVERIFY(store.addConversation(conversation("u2", "USER", 200, 3), notify));

    QTEST(heard.lines, "heard");
    QCOMPARE(sorted(store.loadConversationIds()), QString("u1,u2"));
    Conversation stored;
    QVERIFY(store.loadConversation("u2", &stored));
    QCOMPARE(stored.lastMessageTime(), 200);
    QCOMPARE(stored.unreadCount(), 3);
}

// A conversation without a type has no record to write: it is refused, neither listed
// nor announced.
void tst_ConversationDataBase::emptyConversationIsRefused()
{
    ConversationDataBase store;
    Announcements heard(store);
    Conversation typeless;
    typeless.setId("u1");

    QVERIFY(!store.addConversation(typeless, true));

    QVERIFY(heard.lines.isEmpty());
    QVERIFY(store.loadConversationIds().isEmpty());
}

// Removal unlists and deletes the record and is announced even for an id that was never
// stored, so a row the tabs hold always goes.
void tst_ConversationDataBase::removeAnnounces()
{
    ConversationDataBase store;
    QVERIFY(store.addConversations({{"u1", conversation("u1", "USER")}, {"g1", conversation("g1", "GROUP")}})
                    .size() == 2);
    Announcements heard(store);

    QVERIFY(store.removeConversation("g1"));
    QVERIFY(store.removeConversation("x"));

    QCOMPARE(heard.lines, (Lines{"removed g1", "removed x"}));
    QCOMPARE(sorted(store.loadConversationIds()), QString("u1"));
    Conversation c;
    QVERIFY(!store.loadConversation("g1", &c));
    // The record itself is gone, not only its id.
    QVERIFY(store.putStrings({{"_conversationIds", "u1,g1"}}));
    QVERIFY(!store.loadConversation("g1", &c));
}

// A listed id without a readable record, and a record without a listed id, are never
// loaded; the id set is left as it is.
void tst_ConversationDataBase::unreadableRecordsAreSkipped()
{
    ConversationDataBase store;
    QVERIFY(store.addConversation(conversation("u1", "USER", 100), false));
    QVERIFY(store.addConversationData(conversation("u9", "USER", 100)));
    QVERIFY(store.putStrings({{"_conversationIds", "u1,lost,typeless"},
                              {"_conversation_typeless", R"({"Id":"typeless","Type":"ROOM"})"}}));

    const QHash<QString, Conversation> all = store.loadAllConversations();

    QCOMPARE(sorted(all.keys()), QString("u1"));
    QCOMPARE(sorted(store.loadConversationIds()), QString("lost,typeless,u1"));
    Conversation c;
    QVERIFY(!store.loadConversation("u9", &c));
}

// What was stored is read back whole after the store is opened again, as at the next start.
void tst_ConversationDataBase::recordsSurviveReopening()
{
    Conversation written = conversation("g1", "GROUP", 1700000000123, 4);
    written.setDraftMessage("draft");
    written.setDraftUpdateTime(1700000000200);
    written.setDraftForce(true);
    written.setMute(true);
    written.setPinned(true);
    written.setLastSeen(1700000000100);
    written.setLastUpdate(1700000000300);
    written.setLastClearTime(1700000000000);
    {
        ConversationDataBase store;
        QVERIFY(store.addConversation(written, false));
    }
    ConversationDataBase reopened;

    const QHash<QString, Conversation> all = reopened.loadAllConversations();

    QCOMPARE(all.size(), 1);
    const Conversation read = all.value("g1");
    QCOMPARE(read.toDBJson(), written.toDBJson());
    QCOMPARE(read.lastMessage().messageBody(), QString("text of m1700000000123"));
    // The draft's force flag lives in memory only.
    QVERIFY(!read.draftForce());
}

// The request time of the last reply is kept across starts; 0 before any reply.
void tst_ConversationDataBase::requestTime()
{
    {
        ConversationDataBase store;
        QCOMPARE(store.conversationListRequestTime(), 0);
        store.conversationRequestTimeChanged(1700000000123);
    }
    ConversationDataBase reopened;
    QCOMPARE(reopened.conversationListRequestTime(), 1700000000123);
}

// The entries an older version kept in the chat manager's database are taken over as
// they stand and read like the store's own.
void tst_ConversationDataBase::importedEntriesAreRead()
{
    ConversationDataBase store;
    const QString record = QString::fromUtf8(
            QJsonDocument(conversation("u1", "USER", 500, 2).toDBJson()).toJson(QJsonDocument::Compact));

    QVERIFY(store.putStrings({{"_conversationIds", "u1,"},
                              {"_conversation_u1", record},
                              {"conversationListRequestTime", "1700000000999"}}));

    QCOMPARE(store.loadAllConversations().value("u1").unreadCount(), 2);
    QCOMPARE(store.conversationListRequestTime(), 1700000000999);
}

void tst_ConversationDataBase::ruleOperations_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("id");
    // The stored conversation's field afterwards, as "field=value".
    QTest::addColumn<QString>("field");

    // The store holds partner "u1" (last message m100 by u1, 2 unread, read up to 50),
    // group "g1" (m100, 1 unread) and channel "c1" (m100).
    QTest::newRow("a newer message raises the unread count")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               bool raised = false;
               return s.updateLastMessage(message("u1", "m2", 200, "u1"), &raised, out, false) && raised;
           })
        << true << "u1" << "unread=3";
    QTest::newRow("an archive message raises nothing")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               bool raised = true;
               return s.updateLastMessage(message("u1", "m2", 200, "u1"), &raised, out, true) && !raised;
           })
        << true << "u1" << "unread=2";
    QTest::newRow("a message of a conversation not stored")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               bool raised = false;
               return s.updateLastMessage(message("u7", "m2", 200, "u7"), &raised, out, false);
           })
        << false << "u1" << "unread=2";
    QTest::newRow("an edit by the author")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               return s.updateLastMessageByEdit(
                       controlMessage(MessageMinorType::EditMessage, "u1", "u1", EditMessage("new", 150, "m100").toJson()),
                       out);
           })
        << true << "u1" << "body=new";
    QTest::newRow("an edit by somebody else leaves the preview")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               return s.updateLastMessageByEdit(
                       controlMessage(MessageMinorType::EditMessage, "u1", Me, EditMessage("new", 150, "m100").toJson()),
                       out);
           })
        << false << "u1" << "body=text of m100";
    QTest::newRow("a channel's last post edited")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               Message post = message("c1", "m100", 100, Me, MessageMajorType::ChannelChat);
               post.setMessageBody(QStringLiteral("new"));
               return s.updateLastMessageByEditedPost(post, out);
           })
        << true << "c1" << "body=new";
    QTest::newRow("an earlier post edited leaves the preview")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               Message post = message("c1", "m9", 90, Me, MessageMajorType::ChannelChat);
               post.setMessageBody(QStringLiteral("new"));
               return s.updateLastMessageByEditedPost(post, out);
           })
        << false << "c1" << "body=text of m100";
    QTest::newRow("the last message deleted")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               MessageDeletedMessage deleted;
               deleted.setConversationId("u1");
               deleted.setConversationType(ConversationType::User);
               deleted.setMessageIds({"m100"});
               deleted.setDeleteTimestamp(300);
               return s.updateLastMessageByDelete(deleted, {}, Message(), out);
           })
        << true << "u1" << "condition=0";
    QTest::newRow("a channel's last post removed in bulk")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               ChannelBulkMessageRemovedMessage removed;
               removed.setChannelId("c1");
               removed.setMessageIds({"m100", "m9"});
               return s.updateLastMessageByBulkRemove(removed, {}, Message(), 400, out);
           })
        << true << "c1" << "condition=0";
    QTest::newRow("muted")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               ConversationMuteStatusUpdate mute;
               mute.setConversationId("g1");
               mute.setConversationType(ConversationType::Group);
               mute.setMuteStatus(true);
               mute.setUpdateTimestamp(300);
               return s.updateMuteStatus(mute, out);
           })
        << true << "g1" << "mute=1";
    QTest::newRow("pinned")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               UpdateConvPinStatusMessage pin;
               pin.setConversationId("g1");
               pin.setConversationType(ConversationType::Group);
               pin.setPinStatus(true);
               pin.setUpdateTimestamp(300);
               return s.updatePinStatus(pin, out);
           })
        << true << "g1" << "pinned=1";
    QTest::newRow("a newer draft")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               DraftMessage draft;
               draft.setConversationId("u1");
               draft.setConversationType(ConversationType::User);
               draft.setDraftMessage("hello");
               draft.setUpdateTimestamp(300);
               return s.updateDraft(draft, out);
           })
        << true << "u1" << "draft=hello";
    QTest::newRow("cleared after the last message")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               ConversationClearedMessage cleared;
               cleared.setConversationId("u1");
               cleared.setConversationType(ConversationType::User);
               cleared.setClearTimestamp(300);
               return s.updateByClear(cleared, out);
           })
        << true << "u1" << "condition=1";
    QTest::newRow("seen by the partner")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               SeenMessage seen;
               seen.setFrom("u1");
               seen.setMessageIds({"m100"});
               seen.setSecondaryMessageId("m100");
               seen.setSeenTime(300);
               return s.processSeen(seen, out);
           })
        << true << "u1" << "unread=0";
    QTest::newRow("a group read on another device")
        << Operation([](ConversationDataBase &s, Conversation *out) {
               SelfSeenMessage selfSeen;
               selfSeen.setConversationId("g1");
               selfSeen.setConversationType(ConversationType::Group);
               selfSeen.setMsgTimestamp(300);
               return s.processSelfSeen(selfSeen, out);
           })
        << true << "g1" << "unread=0";
    QTest::newRow("a group marked read")
        << Operation([](ConversationDataBase &s, Conversation *out) { return s.markConversationSeen("g1", out); })
        << true << "g1" << "unread=0";
    QTest::newRow("a chat's unread count reset")
        << Operation([](ConversationDataBase &s, Conversation *out) { return s.resetUnreadCount("u1", out); })
        << true << "u1" << "unread=0";
    QTest::newRow("a group's unread count is not reset")
        << Operation([](ConversationDataBase &s, Conversation *out) { return s.resetUnreadCount("g1", out); })
        << false << "g1" << "unread=1";
    QTest::newRow("unread count set to 1 whatever it was")
        << Operation([](ConversationDataBase &s, Conversation *out) { return s.setUnreadCountTo1("u1", out); })
        << true << "u1" << "unread=1";
}

// Each rule operation loads the conversation the event names, applies its rule and writes
// the record back only when the rule changed it; the caller gets what was stored.
void tst_ConversationDataBase::ruleOperations()
{
    QFETCH(Operation, operation);
    QFETCH(bool, changed);
    QFETCH(QString, id);
    QFETCH(QString, field);
    ConversationDataBase store;
    Conversation user = conversation("u1", "USER", 100, 2);
    user.setLastSeen(50);
    QVERIFY(store.addConversations({{"u1", user},
                                    {"g1", conversation("g1", "GROUP", 100, 1)},
                                    {"c1", conversation("c1", "CHANNEL", 100)}})
                    .size() == 3);
    Announcements heard(store);

    Conversation out;
    QCOMPARE(operation(store, &out), changed);

    Conversation stored;
    QVERIFY(store.loadConversation(id, &stored));
    const QHash<QString, QString> fields{
        {"unread", QString::number(stored.unreadCount())},
        {"body", stored.lastMessage().messageBody()},
        {"condition", QString::number(stored.lastMessageCondition())},
        {"mute", QString::number(stored.mute())},
        {"pinned", QString::number(stored.pinned())},
        {"draft", stored.draftMessage()},
    };
    const QString name = field.section('=', 0, 0);
    QCOMPARE(name + '=' + fields.value(name), field);
    if (changed)
        QCOMPARE(stored.toDBJson(), out.toDBJson());
    else
        QVERIFY(out.isEmpty());
    // Rule operations store quietly; the callers announce.
    QVERIFY(heard.lines.isEmpty());
}

// When the database cannot be written (here another holder keeps it locked), every write
// says so and nothing is announced: the working set never gains a conversation the store
// does not hold.
void tst_ConversationDataBase::failedWritesAnnounceNothing()
{
    ConversationDataBase holder;
    QVERIFY(holder.addConversation(conversation("u1", "USER", 100), false));
    ConversationDataBase store;
    QVERIFY(!store.isOpened());
    Announcements heard(store);

    QVERIFY(!store.addConversation(conversation("u2", "USER", 100), true));
    QVERIFY(store.addConversations({{"u3", conversation("u3", "USER")}}).isEmpty());
    QVERIFY(!store.removeConversation("u1"));
    bool raised = true;
    Conversation out;
    QVERIFY(!store.updateLastMessage(message("u1", "m2", 200, "u1"), &raised, &out, false));
    QVERIFY(!raised);
    QVERIFY(!store.setConversationListRequestTime(5));
    QCOMPARE(store.conversationListRequestTime(), 0);

    QVERIFY(heard.lines.isEmpty());
    QCOMPARE(sorted(holder.loadConversationIds()), QString("u1"));
}

// A whole list is taken at once and written a part at a time: meanwhile the store answers
// for every conversation of it as if written, a change made meanwhile is what ends on disk
// (never the list's older record), and the list's request time is written after the rest.
void tst_ConversationDataBase::takenListAnswersFromMemoryUntilWritten_data()
{
    QTest::addColumn<Operation>("meanwhile");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("unread");
    QTest::addColumn<Lines>("heard");
    // c2499 goes in the list's last part.
    QTest::newRow("nothing") << Operation() << kTakenList << 2499 % 3 << Lines();
    QTest::newRow("a rule changes it")
            << Operation([](ConversationDataBase &store, Conversation *out) {
                   return store.setUnreadCountTo1("c2499", out);
               })
            << kTakenList << 1 << Lines();
    QTest::newRow("it is stored anew")
            << Operation([](ConversationDataBase &store, Conversation *) {
                   return store.addConversation(conversation("c2499", "USER", 1800000000000, 9), true);
               })
            << kTakenList << 9 << Lines{"updated c2499"};
    QTest::newRow("it is removed")
            << Operation([](ConversationDataBase &store, Conversation *) { return store.removeConversation("c2499"); })
            << kTakenList - 1 << -1 << Lines{"removed c2499"};
}

void tst_ConversationDataBase::takenListAnswersFromMemoryUntilWritten()
{
    QFETCH(Operation, meanwhile);
    QFETCH(int, stored);
    QFETCH(int, unread);
    QFETCH(Lines, heard);
    {
        ConversationDataBase store;
        QSignalSpy written(&store, &ConversationDataBase::listWritten);
        QCOMPARE(store.takeConversationList(numberedList(kTakenList)).size(), kTakenList);
        QVERIFY(store.setConversationListRequestTime(kListRequestTime));
        QVERIFY(store.isWritingList());
        QCOMPARE(store.loadConversationIds().size(), kTakenList);
        QCOMPARE(store.conversationListRequestTime(), kListRequestTime);
        Conversation read;
        QVERIFY(store.loadConversation("c2499", &read));
        QCOMPARE(read.unreadCount(), 2499 % 3);
        Announcements announced(store);
        if (meanwhile) {
            Conversation out;
            QVERIFY(meanwhile(store, &out));
        }
        QCOMPARE(announced.lines, heard);
        QVERIFY(written.wait(10000));
        QVERIFY(!store.isWritingList());
    }
    ConversationDataBase reopened;
    QCOMPARE(reopened.loadConversationIds().size(), stored);
    QCOMPARE(reopened.loadAllConversations().size(), stored);
    QCOMPARE(reopened.conversationListRequestTime(), kListRequestTime);
    Conversation last;
    QCOMPARE(reopened.loadConversation("c2499", &last), unread >= 0);
    if (unread >= 0)
        QCOMPARE(last.unreadCount(), unread);
}

// A start that ends while a taken list is still being written (here after its first
// part) leaves the ids and the request time as they were, so the next start asks for the
// list again: no conversation is listed without its record, none silently missing.
void tst_ConversationDataBase::listCutShortLeavesTheStoreAsBefore()
{
    {
        ConversationDataBase store;
        QVERIFY(store.addConversation(conversation("u1", "USER", 1600000000000, 1), false));
        QVERIFY(store.setConversationListRequestTime(kStoredRequestTime));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kCutShortChild, "1");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 3);

    ConversationDataBase reopened;
    QCOMPARE(sorted(reopened.loadConversationIds()), QString("u1"));
    QCOMPARE(reopened.conversationListRequestTime(), kStoredRequestTime);
    QCOMPARE(reopened.loadAllConversations().value("u1").unreadCount(), 1);
}

// A list of 20,000 is written a few milliseconds a turn of the event loop, other events
// handled between the parts, each part written after the one before, and what ends on disk
// is the list, record for record: nothing lost, doubled or left from before.
void tst_ConversationDataBase::largeListIsWrittenInSlices()
{
    constexpr int kLarge = 20000;
    const QHash<QString, Conversation> list = numberedList(kLarge);
    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(0);
    {
        ConversationDataBase store;
        QVERIFY(store.addConversation(conversation("old", "USER", 1600000000000, 1), false));
        QSignalSpy written(&store, &ConversationDataBase::listWritten);
        QList<int> waiting;
        QSet<int> partTurns;
        connect(&store, &ConversationDataBase::partWritten, [&](int left) {
            waiting << left;
            partTurns.insert(turns);
        });
        QCOMPARE(store.takeConversationList(list).size(), kLarge);
        QVERIFY(waiting.isEmpty());
        QVERIFY(written.wait(60000));
        // A part is a few milliseconds' worth, some tens of records here: a part of a
        // thousand records held the core thread for tens of milliseconds at a time.
        QVERIFY2(partTurns.size() > kLarge / 500,
                 qPrintable(QStringLiteral("%1 parts in %2 turns").arg(waiting.size()).arg(partTurns.size())));
        for (int i = 1; i < waiting.size(); ++i)
            QVERIFY(waiting[i] < waiting[i - 1]);
        QCOMPARE(waiting.last(), 0);
    }
    ConversationDataBase reopened;
    QSet<QString> expectedIds(list.keyBegin(), list.keyEnd());
    expectedIds.insert("old");
    QCOMPARE(reopened.loadConversationIds(), expectedIds);
    const QHash<QString, Conversation> stored = reopened.loadAllConversations();
    QCOMPARE(stored.size(), kLarge + 1);
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        QCOMPARE(stored.value(it.key()).toDBJson(), it->toDBJson());
}

// The child of listCutShortLeavesTheStoreAsBefore: ends with 3 as soon as the first part
// of its list is written while more wait, as a killed program would.
int cutShortChild()
{
    setUpSession();
    ConversationDataBase store;
    QObject::connect(&store, &ConversationDataBase::partWritten, [](int waiting) { _exit(waiting > 0 ? 3 : 1); });
    store.takeConversationList(numberedList(kTakenList));
    store.setConversationListRequestTime(kListRequestTime);
    QTimer::singleShot(10000, [] { _exit(2); });
    return QCoreApplication::exec();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty(kCutShortChild))
        return cutShortChild();
    tst_ConversationDataBase test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_conversationdatabase.moc"
