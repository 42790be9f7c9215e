/*
 * Checks the conversions between conversation types, their words and major types, then the records
 * that request and carry like and view counts. A request maps message ids to second ids for one
 * conversation, and a reply holds an ordered list of counted entries. Adding to either keeps what
 * is already there for an id, so the first value wins. The final test passes a like through a
 * QVariant and back.
 */
#include "model/conversation/ConversationType.h"
#include "model/conversation/LVReply.h"
#include "model/command/LVRequest.h"
#include "model/command/LikePair.h"

#include <QtTest>

using Table = QHash<QString, QString>;

class tst_LikeView : public QObject
{
    Q_OBJECT

private slots:
    void conversationTypeWords_data();
    void conversationTypeWords();
    void majorTypeMapping_data();
    void majorTypeMapping();

    void requestAddAndMergeKeepPresentEntries();
    void requestRemoveAndTake_data();
    void requestRemoveAndTake();
    void requestEmptiness_data();
    void requestEmptiness();
    void requestContainsKeysAndSecondIds();

    void replyKeepsFirstCountsPerPost();
    void replySetEntriesKeepsDuplicates();
    void likePairCarriesItsValues();
};

// readsBack is false where the word cannot lead back to the number: 5 has no word, and the empty
// word reads as 0.
void tst_LikeView::conversationTypeWords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("readsBack");
    QTest::newRow("user") << 1 << "USER" << true;
    QTest::newRow("group") << 2 << "GROUP" << true;
    QTest::newRow("channel") << 3 << "CHANNEL" << true;
    QTest::newRow("bot") << 4 << "BOT" << true;
    QTest::newRow("none") << 0 << QString() << true;
    QTest::newRow("five") << 5 << QString() << false;
}

void tst_LikeView::conversationTypeWords()
{
    QFETCH(int, type);
    QFETCH(QString, word);
    QFETCH(bool, readsBack);
    QCOMPARE(conversationTypeToString(type), word);
    if (readsBack)
        QCOMPARE(conversationTypeFromString(word), type);
    // Words are matched case-sensitively, so "user" gives 0 just as an unknown word does, and so
    // does "Channel" below.
    if (!word.isEmpty())
        QCOMPARE(conversationTypeFromString(word.toLower()), 0);
    QCOMPARE(conversationTypeFromString(QStringLiteral("Channel")), 0);
}

void tst_LikeView::majorTypeMapping_data()
{
    QTest::addColumn<int>("conversationType");
    QTest::addColumn<int>("majorType");
    QTest::addColumn<int>("backFromMajor");
    // conversation type -> major type, and what that major type maps back to
    QTest::newRow("user") << 1 << 1 << 1;
    QTest::newRow("group") << 2 << 2 << 2;
    QTest::newRow("channel") << 3 << 3 << 3;
    // The one row where the two numberings differ: type 4 becomes major type 7, so casting one to
    // the other would be wrong for bots.
    QTest::newRow("bot") << 4 << 7 << 4;
    QTest::newRow("none") << 0 << 0 << 0;
    // An unknown number falls to 0 rather than being passed through.
    QTest::newRow("unknown") << 9 << 0 << 0;
}

void tst_LikeView::majorTypeMapping()
{
    QFETCH(int, conversationType);
    QFETCH(int, majorType);
    QFETCH(int, backFromMajor);
    QCOMPARE(toRequestType(conversationType), majorType);
    QCOMPARE(toConversationType(majorType), backFromMajor);
    // Channel replies, direct and control messages belong to no conversation type.
    for (int major : {4, 5, 6, 8, -1})
        QCOMPARE(toConversationType(major), 0);
}

// Neither adding nor merging may overwrite a second id that is already stored.
void tst_LikeView::requestAddAndMergeKeepPresentEntries()
{
    LVRequest request(QStringLiteral("ch1"), Table{{QStringLiteral("m1"), QStringLiteral("f1")}});
    request.addMessage(QStringLiteral("m1"), QStringLiteral("other"));
    QCOMPARE(request.messages().value(QStringLiteral("m1")), QStringLiteral("f1"));

    // m1 arrives with an empty second id and must not erase "f1", while m2 is new and is added
    // with its empty one. The count is therefore 2, not 3.
    request.mergeMessages(Table{{QStringLiteral("m1"), QString()}, {QStringLiteral("m2"), QString()}});
    QCOMPARE(request.count(), 2);
    QCOMPARE(request.messages().value(QStringLiteral("m1")), QStringLiteral("f1"));
    QVERIFY(request.messages().contains(QStringLiteral("m2")));
}

// Taking moves entries out, so taken plus left equals entries in each row: taking 5 of 2 yields 2
// and leaves 0. A negative number takes nothing rather than everything.
void tst_LikeView::requestRemoveAndTake_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("take");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("left");
    QTest::newRow("two of three") << 3 << 2 << 2 << 1;
    QTest::newRow("zero takes none") << 3 << 0 << 0 << 3;
    QTest::newRow("negative takes none") << 3 << -1 << 0 << 3;
    QTest::newRow("more than there are") << 2 << 5 << 2 << 0;
}

void tst_LikeView::requestRemoveAndTake()
{
    QFETCH(int, entries);
    QFETCH(int, take);
    QFETCH(int, taken);
    QFETCH(int, left);
    LVRequest request;
    request.setConversationId(QStringLiteral("ch"));
    // removeMessage() returns how many entries it removed, which is 0 for an id that is not there.
    QCOMPARE(request.removeMessage(QStringLiteral("m0")), 0);
    for (int i = 0; i < entries; ++i)
        request.addMessage(QStringLiteral("m%1").arg(i), QString());
    // QHash has no defined order, so which entries are taken is open. The test checks the counts
    // and that no taken id is still in the request.
    const Table out = request.takeMessages(take);
    QCOMPARE(out.size(), taken);
    QCOMPARE(request.count(), left);
    for (auto it = out.begin(); it != out.end(); ++it)
        QVERIFY(!request.messages().contains(it.key()));
    // With nothing left, begin() equals end() and has no key to read.
    if (left > 0) {
        // Kept as a string of its own, because the entry it names is removed on the next line.
        const QString remaining = request.messages().begin().key();
        QCOMPARE(request.removeMessage(remaining), 1);
        QVERIFY(!request.contains(remaining));
    }
}

// A request needs both a conversation id and at least one post. A post with an empty second id
// still counts, as the last row shows.
void tst_LikeView::requestEmptiness_data()
{
    QTest::addColumn<QString>("conversationId");
    QTest::addColumn<Table>("messages");
    QTest::addColumn<bool>("empty");
    QTest::newRow("id without posts") << "ch" << Table() << true;
    QTest::newRow("posts without id") << QString() << Table{{"m", ""}} << true;
    QTest::newRow("id and posts") << "ch" << Table{{"m", ""}} << false;
}

void tst_LikeView::requestEmptiness()
{
    QFETCH(QString, conversationId);
    QFETCH(Table, messages);
    QFETCH(bool, empty);
    LVRequest request(conversationId, messages);
    QCOMPARE(request.isEmpty(), empty);
    QCOMPARE(request.isValid(), !empty);
    // Clearing drops the conversation id along with the posts.
    request.clear();
    QVERIFY(request.isEmpty());
    QVERIFY(request.conversationId().isEmpty());
}

// contains() looks through the second ids as well as the keys, so a post is found under either. As
// a result an empty string is found as soon as one post has no second id.
void tst_LikeView::requestContainsKeysAndSecondIds()
{
    const LVRequest request(QStringLiteral("ch"), Table{{QStringLiteral("m1"), QStringLiteral("fwd1")},
                                                       {QStringLiteral("m2"), QString()}});
    QVERIFY(request.contains(QStringLiteral("m1")));
    QVERIFY(request.contains(QStringLiteral("fwd1")));
    QVERIFY(request.contains(QString())); // m2's empty second id
    QVERIFY(!request.contains(QStringLiteral("M1")));
}

// Covers the three ways of adding. m1 stays at 3 and 10 although 9 and 90 follow, M1 is a separate
// id, and the repeated m2 inside one list is dropped in favour of 5 and 6.
void tst_LikeView::replyKeepsFirstCountsPerPost()
{
    LVReply reply(QStringLiteral("ch"));
    QVERIFY(reply.isEmpty());
    reply.addEntry(QStringLiteral("m1"), 3, 10);
    reply.addEntry(QStringLiteral("m1"), 9, 90);
    reply.addEntry(LVItem(QStringLiteral("M1"), 1, 2));
    reply.addEntries({LVItem(QStringLiteral("m2"), 5, 6), LVItem(QStringLiteral("m2"), 7, 8)});
    QVERIFY(reply.isValid());
    QCOMPARE(reply.messageIds(), (QStringList{"m1", "M1", "m2"}));
    QCOMPARE(reply.likes(QStringLiteral("m1")), 3);
    QCOMPARE(reply.views(QStringLiteral("m1")), 10);
    QCOMPARE(reply.likes(QStringLiteral("m2")), 5);
    // An id without an entry reads as 0, so a caller cannot tell it from a post with no likes by
    // this value alone.
    QCOMPARE(reply.likes(QStringLiteral("absent")), 0);
    QCOMPARE(reply.views(QStringLiteral("absent")), 0);
    reply.clear();
    QVERIFY(reply.isEmpty());
    QVERIFY(reply.conversationId().isEmpty());
}

// Setting the list replaces it as given, without the check for repeated ids that adding makes.
// Lookups then return the first match, 1 rather than 2.
void tst_LikeView::replySetEntriesKeepsDuplicates()
{
    LVReply reply(QStringLiteral("ch"));
    reply.setEntries({LVItem(QStringLiteral("m"), 1, 1), LVItem(QStringLiteral("m"), 2, 2)});
    QCOMPARE(reply.entries().size(), 2);
    QCOMPARE(reply.likes(QStringLiteral("m")), 1);
}

// The pair has to be a type QVariant can hold, and its three values must survive the trip. A
// default pair is not liked.
void tst_LikeView::likePairCarriesItsValues()
{
    const LikePair pair(QStringLiteral("ch"), QStringLiteral("m"), true);
    const QVariant carried = QVariant::fromValue(pair);
    const LikePair back = carried.value<LikePair>();
    QCOMPARE(back.conversationId(), QStringLiteral("ch"));
    QCOMPARE(back.messageId(), QStringLiteral("m"));
    QVERIFY(back.liked());
    QVERIFY(!LikePair().liked());
}

// No GUI application is created, as these records need none.
QTEST_GUILESS_MAIN(tst_LikeView)
#include "tst_likeview.moc"
