/*
 * Exercises the value types behind a conversation list: filters, filter results, list rows, reply
 * pages and small command payloads. Table-driven tests come in pairs, where the slot ending in
 * _data fills columns that the slot of the same name fetches row by row. The helpers build rows
 * and messages with few fields set, so a test states just what matters to it. The setup slot
 * registers the meta types before the later tests look them up by name and send values between
 * threads. The closing tests check two sides of one design: copied rows behave as separate values,
 * yet share memory until one is changed.
 */
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/ConversationFilter.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/ConversationType.h"
#include "model/command/GroupAddMemberPair.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/NotificationMessage.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/Session.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"

#include "support/MetaTypeSupport.h"

#include <QtTest>

#include <malloc.h>

namespace {

// Sets just the id and type and leaves contact, group, channel and bot at their defaults, so a
// test that needs a title fills those parts itself.
ChatWidgetData row(const QString &id, int type = ConversationType::User)
{
    Conversation conversation;
    conversation.setId(id);
    conversation.setType(type);
    ChatWidgetData data;
    data.setConversation(conversation);
    return data;
}

// The time doubles as the message id, which lets an expected order be written as ids: {10, 30, 20}
// gives messages "10", "30", "20", in that unsorted order.
QList<Message> messagesAt(const QList<qint64> &times)
{
    QList<Message> messages;
    for (qint64 time : times) {
        Message message(MessageMajorType::SimpleChat, "u1", "u1", "text");
        message.setMessageId(QString::number(time));
        message.setSendTimeInGmt(time);
        messages.append(message);
    }
    return messages;
}

QStringList idsOf(const QList<Message> &messages)
{
    QStringList ids;
    for (const Message &message : messages)
        ids.append(message.messageId());
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with the _data suffix is
// not run as a test of its own but called before its partner.
class tst_ConversationList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filterEquivalence_data();
    void filterEquivalence();
    void filterPaging();
    void resultEmptiness_data();
    void resultEmptiness();
    void resultRows();
    void rowTitles_data();
    void rowTitles();
    void replyPageOrderAndTrim_data();
    void replyPageOrderAndTrim();
    void replyDefaultsAndLookups();
    void payloadRules();
    void registeredUnderClassName_data();
    void registeredUnderClassName();
    void valuesCrossThreadsAsCopies();
    void rowCopiesStayValues_data();
    void rowCopiesStayValues();
    void rowCopiesShareTheirRecord();
};

// Qt Test calls this once before the first test, so the user name and the registered types are in
// place for the whole run.
void tst_ConversationList::initTestCase()
{
    Globals::setUserName("me");
    registerConversationMetaTypes();
}

// The rows fit one rule: tab and search text must match, and so must the end of the page, offset
// plus count. 0+30 and 10+20 both end at 30 and are equivalent, while 0+30 and 10+30 end at 30 and
// 40 and are not.
void tst_ConversationList::filterEquivalence_data()
{
    QTest::addColumn<ConversationFilter>("a");
    QTest::addColumn<ConversationFilter>("b");
    QTest::addColumn<bool>("equivalent");
    QTest::newRow("same end, other offset") << ConversationFilter(1, 0, 30) << ConversationFilter(1, 10, 20) << true;
    QTest::newRow("same offset, other count") << ConversationFilter(1, 0, 30) << ConversationFilter(1, 0, 20) << false;
    QTest::newRow("same page") << ConversationFilter(2, 30, 30, "ab") << ConversationFilter(2, 30, 30, "ab") << true;
    QTest::newRow("other search") << ConversationFilter(1, 0, 30, "a") << ConversationFilter(1, 0, 30, "b") << false;
    QTest::newRow("other tab") << ConversationFilter(1, 0, 30) << ConversationFilter(2, 0, 30) << false;
    QTest::newRow("other offset and end") << ConversationFilter(1, 0, 30) << ConversationFilter(1, 10, 30) << false;
}

void tst_ConversationList::filterEquivalence()
{
    QFETCH(ConversationFilter, a);
    QFETCH(ConversationFilter, b);
    QTEST(a.isEquivalent(b), "equivalent");
    // Asked from the other side as well, since equivalence has to be symmetric.
    QTEST(b.isEquivalent(a), "equivalent");
}

void tst_ConversationList::filterPaging()
{
    // Expanding keeps the tab and search but covers everything from the start to the end of the
    // page: offset 60 with count 30 becomes offset 0 with count 90.
    const ConversationFilter expanded = ConversationFilter::expandedFrom(ConversationFilter(2, 60, 30, "ab"));
    QVERIFY(expanded == ConversationFilter(2, 0, 90, "ab"));
    QCOMPARE(expanded.toString(), QString("ConversationFilter(GROUP,0,90,\"ab\")"));

    ConversationFilter filter(3, 45, 5, "x");
    // A reset goes back to the first page at the base count, 30 here, and keeps tab 3 and search
    // "x".
    filter.reset();
    QVERIFY(filter == ConversationFilter(3, 0, 30, "x"));
    // The base count is static, so it applies to filters that already exist: the next call picks
    // up 12. Unlike reset(), initial() also drops the tab and the search.
    ConversationFilter::setBaseCount(12);
    filter.initial();
    QVERIFY(filter == ConversationFilter(0, 0, 12));
    // Puts the shared value back, because a base count of 12 would otherwise carry over into the
    // tests that run after this one.
    ConversationFilter::setBaseCount(30);
    // A filter that asks for no rows counts as empty.
    filter.setCount(0);
    QVERIFY(filter.isEmpty());
}

// The count column is the filter's count, not the number of rows. A result is empty if it has no
// rows or its filter asks for 0; the selective one is also empty when there is no id to select.
void tst_ConversationList::resultEmptiness_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("selectId");
    QTest::addColumn<bool>("resultEmpty");
    QTest::addColumn<bool>("selectiveEmpty");
    QTest::newRow("rows and count") << 2 << 30 << "g1" << false << false;
    QTest::newRow("rows but count 0") << 2 << 0 << "g1" << true << true;
    QTest::newRow("no rows") << 0 << 30 << "g1" << true << true;
    QTest::newRow("nothing to select") << 2 << 30 << "" << false << true;
}

void tst_ConversationList::resultEmptiness()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(QString, selectId);
    SelectiveConversationFilterResult result(ConversationFilter(0, 0, count));
    for (int i = 0; i < rows; ++i)
        result.append(row(QString::number(i)));
    result.setSelectId(selectId);
    // The qualified name calls the base class's rule on the same object, so both rules are
    // compared on identical data; the next call uses the derived class's rule.
    QTEST(result.ConversationFilterResult::isEmpty(), "resultEmpty");
    QTEST(result.isEmpty(), "selectiveEmpty");
}

void tst_ConversationList::resultRows()
{
    // The filter's count of 3 is the capacity that isFull() compares with: two rows are not full,
    // the third fills it.
    ConversationFilterResult result(ConversationFilter(1, 0, 3));
    result.append(row("a"));
    result.append(row("b"));
    QVERIFY(!result.isFull());
    // Repeats an id on purpose. The result keeps both rows, and indexOf() reports the first, which
    // is now 0 rather than 2.
    result.insert(0, row("b"));
    QVERIFY(result.isFull());
    QCOMPARE(result.conversationIds(), QStringList({"b", "a", "b"}));
    QCOMPARE(result.indexOf("b"), 0);
    QCOMPARE(result.indexOf("zz"), -1);
    QVERIFY(result.containsId("a"));

    ConversationTabUnreadCount tab;
    QVERIFY(tab.isEmpty());
    // Empty here means that no count was set. A count of 0 is a real value and makes the object
    // non-empty.
    tab.setCount(0);
    QVERIFY(!tab.isEmpty());
}

void tst_ConversationList::rowTitles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::newRow("user") << int(ConversationType::User) << "Ali";
    QTest::newRow("group") << int(ConversationType::Group) << "Friends";
    QTest::newRow("channel") << int(ConversationType::Channel) << "News";
    QTest::newRow("bot") << int(ConversationType::Bot) << "Helper";
    // Without a type there is no record to take the title from, so it stays empty although a
    // contact with a name is present.
    QTest::newRow("no type, contact set") << 0 << "";
}

// Fills the contact, group, channel and bot names for every type, so the right title can come only
// from choosing the part by the conversation type.
void tst_ConversationList::rowTitles()
{
    QFETCH(int, type);
    ChatWidgetData data = row("x", type);
    Contact contact("u1", "98912", "Ali", "");
    contact.setIsMyContact(true);
    data.setContact(contact);
    data.groupInfoRef().setGroupName("Friends");
    data.channelInfoRef().setName("News");
    data.botDataRef().setName("Helper");
    QTEST(data.title(), "title");
    QCOMPARE(data.conversationType(), type);
}

// The count column is what was requested, countAfter what the reply reports once its messages are
// set. The ids are expected newest first.
void tst_ConversationList::replyPageOrderAndTrim_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("countAfter");
    // Sorting gives 30, 20, 10 and the count of 2 cuts off 10. Trimming before sorting would have
    // kept 10 and 30 instead.
    QTest::newRow("newest two of three") << QList<qint64>{10, 30, 20} << 2 << QStringList{"30", "20"} << 2;
    // A count of 0 means no limit, and the reply then takes the number of messages, 3, as its
    // count. A count above the size, as in the next row, stays as requested.
    QTest::newRow("count 0 keeps all") << QList<qint64>{10, 30, 20} << 0 << QStringList{"30", "20", "10"} << 3;
    QTest::newRow("count above size") << QList<qint64>{5, 7} << 20 << QStringList{"7", "5"} << 20;
    QTest::newRow("empty page") << QList<qint64>{} << 20 << QStringList{} << 20;
}

void tst_ConversationList::replyPageOrderAndTrim()
{
    QFETCH(QList<qint64>, times);
    QFETCH(int, count);
    // The count has to be in the reply before the messages are set, because setMessages() sorts
    // and trims by it.
    MessageReply reply(MessageRequest("u1", QString(), count));
    reply.setMessages(messagesAt(times));
    QTEST(idsOf(reply.messages()), "ids");
    QTEST(reply.count(), "countAfter");
    QFETCH(QStringList, ids);
    // The last id belongs to the oldest message that was kept, "20" for the first row, and is an
    // empty string for an empty page.
    QCOMPARE(reply.lastMessageId(), ids.isEmpty() ? QString() : ids.last());
}

void tst_ConversationList::replyDefaultsAndLookups()
{
    MessageReply reply;
    // A default reply claims to come from the archive and to have more messages behind it, even
    // though it holds none.
    QVERIFY(reply.fromArchive() && reply.moreMessagesExist());
    QVERIFY(reply.isEmpty());

    const QList<Message> replied = messagesAt({1, 2});
    reply.insertRepliedMessage(replied.at(0));
    // Same id, other body: the second insert must replace the first, not add a second entry.
    Message changedCopy = replied.at(0);
    changedCopy.setMessageBody("replaced");
    reply.insertRepliedMessage(changedCopy);
    // Starts out as message "2", so the failed lookup below can show that it leaves its output
    // argument untouched.
    Message out = replied.at(1);
    QVERIFY(!reply.findRepliedMessage("9", out));
    QCOMPARE(out.messageId(), QString("2"));
    QVERIFY(reply.findRepliedMessage("1", out));
    QCOMPARE(out.messageBody(), QString("replaced"));
    QCOMPARE(reply.repliedMessages().size(), 1);
}

void tst_ConversationList::payloadRules()
{
    // The fourth argument takes no part in equality: 1 and 2 still compare equal.
    QVERIFY(MessageRequest("u1", "m1", 20, 1) == MessageRequest("u1", "m1", 20, 2));
    QVERIFY(MessageRequest("u1", "m1", 0).isEmpty());

    // Members form an ordered set: the repeated "u1" is dropped, while "U1" counts as another
    // member because ids are compared case-sensitively.
    GroupAddMemberPair pair;
    pair.addMember("u1");
    pair.addMember("u1");
    pair.addMember("U1");
    QCOMPARE(pair.members(), QStringList({"u1", "U1"}));
    pair.removeMember("u1");
    QCOMPARE(pair.members(), QStringList({"U1"}));

    // A message and a URL are not enough; the notification stays empty until it has a title.
    NotificationMessage notification(messagesAt({1}).first(), "http://a", QString());
    QVERIFY(notification.isEmpty());
    notification.setTitle("Ali");
    QVERIFY(notification.isValid());

    // The first argument decides emptiness here. With 0 the change is empty despite its count of
    // 3; with 1 it is not empty even though the count is 0.
    QVERIFY(UnreadCountChange(0, "u1", 3).isEmpty());
    QVERIFY(!UnreadCountChange(1, "u1", 0).isEmpty());
}

void tst_ConversationList::registeredUnderClassName_data()
{
    QTest::addColumn<QString>("name");
    // These strings must match the registered names exactly, template arguments included, because
    // the lookup is by text.
    const char *const names[] = {
        "Conversation", "ChatWidgetData", "ConversationFilter", "ConversationFilterResult",
        "SelectiveConversationFilterResult", "ConversationTabUnreadCount",
        "MessageRequest", "MessageReply", "MessageStateChange", "NotificationMessage",
        "UISetting", "UnreadCountChange", "GroupAddMemberPair", "GroupChangeRoleRequest",
        "Session", "QList<Session>",
    };
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_ConversationList::registeredUnderClassName()
{
    QFETCH(QString, name);
    QVERIFY2(TestSupport::isRegisteredAs(name), qPrintable(name));
}

// Sends one registered class and one registered list through QVariant to another thread and reads
// both back from what arrives.
void tst_ConversationList::valuesCrossThreadsAsCopies()
{
    ConversationFilterResult result(ConversationFilter(1, 0, 30, "a"));
    result.append(row("u7"));
    Session session;
    session.setId("s1");

    const QList<QVariant> received = TestSupport::sendAcrossThreads(
        {QVariant::fromValue(result), QVariant::fromValue(QList<Session>{session})});
    // A failed QCOMPARE returns from the test, so the at() calls below are not reached with an
    // index out of range.
    QCOMPARE(received.size(), 2);

    QCOMPARE(received.at(0).value<ConversationFilterResult>().conversationIds(), QStringList{"u7"});
    QCOMPARE(received.at(1).value<QList<Session>>().value(0).id(), QString("s1"));
}

// The words select the branch in both lambdas of the test. A word neither of them knows would fall
// through to the conversation branch, so a new part needs a new branch in each.
void tst_ConversationList::rowCopiesStayValues_data()
{
    QTest::addColumn<QString>("part");
    for (const char *part : {"contact", "group", "channel", "bot", "conversation"})
        QTest::newRow(part) << QString::fromLatin1(part);
}

// Copies of a row's record share it until one changes: a change made through any part of a
// copy, or of an empty record, reaches that copy alone; the original, the other empty
// records and what went to another thread keep what they held.
void tst_ConversationList::rowCopiesStayValues()
{
    QFETCH(QString, part);
    // Writes through the mutable accessor of the chosen part, which is the moment a shared record
    // has to be separated from its other holders.
    const auto change = [&part](ChatWidgetData &data) {
        if (part == QLatin1String("contact"))
            data.contactRef().setMemberID("changed");
        else if (part == QLatin1String("group"))
            data.groupInfoRef().setGroupName("changed");
        else if (part == QLatin1String("channel"))
            data.channelInfoRef().setName("changed");
        else if (part == QLatin1String("bot"))
            data.botDataRef().setName("changed");
        else
            data.conversationRef().setId("changed");
    };
    // Reads the same part through a const object, so checking a row does not itself go through a
    // mutable accessor.
    const auto changed = [&part](const ChatWidgetData &data) {
        const QString text = part == QLatin1String("contact")   ? data.contactCopy().memberID()
                             : part == QLatin1String("group")   ? data.groupInfo().groupName()
                             : part == QLatin1String("channel") ? data.channelInfo().name()
                             : part == QLatin1String("bot")     ? data.botData().name()
                                                                : data.conversationId();
        return text == QLatin1String("changed");
    };
    const ChatWidgetData original = row("u1");
    ChatWidgetData copy = original;
    change(copy);
    QVERIFY(changed(copy));
    QVERIFY(!changed(original));

    // Default rows may share one empty record. Writing to this one must not show up in a row
    // created afterwards.
    ChatWidgetData empty;
    change(empty);
    QVERIFY(changed(empty));
    QVERIFY(!changed(ChatWidgetData()));

    const ChatWidgetData sent = TestSupport::sendAcrossThreads({QVariant::fromValue(original)}).value(0).value<ChatWidgetData>();
    // Shares its record with the original after a copy has already crossed threads; changing it
    // must leave the received copy at "u1".
    ChatWidgetData kept = original;
    change(kept);
    QVERIFY(!changed(sent));
    QCOMPARE(sent.conversationId(), QStringLiteral("u1"));
}

// The core's lists (the merged one and the chats one) and the row each held a whole copy
// of a stranger's record, 2 KB and more a stranger; copies that nobody changed cost one.
void tst_ConversationList::rowCopiesShareTheirRecord()
{
    constexpr int kRows = 2000;
    QHash<QString, ChatWidgetData> merged;
    QHash<QString, ChatWidgetData> chats;
    QList<ChatWidgetData> shown;
    // mallinfo2() is a glibc call, and uordblks is the number of bytes currently handed out by
    // malloc. The difference from this reading is what the rows cost.
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kRows; ++i) {
        // The local row goes away at the end of each turn, which leaves three holders per record:
        // two hashes and the list.
        ChatWidgetData data = row(QStringLiteral("s%1").arg(i));
        merged.insert(data.conversationId(), data);
        chats.insert(data.conversationId(), data);
        shown.append(data);
    }
    // Converted to double before subtracting, since an unsigned difference would wrap around if
    // the heap had shrunk.
    const double perRow = (double(mallinfo2().uordblks) - double(before)) / kRows;
    // The limit covers the record, its strings and the container entries together: 2000 rows may
    // take less than 2,400,000 bytes in total.
    QVERIFY2(perRow < 1200, qPrintable(QStringLiteral("%1 bytes a row").arg(perRow, 0, 'f', 0)));
    QCOMPARE(shown.last().conversationId(), QStringLiteral("s%1").arg(kRows - 1));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_ConversationList)
#include "tst_conversationlist.moc"
