/*
 * Tests the request starters and archive readers of the web API layer by playing short text
 * scripts against them and comparing a written record of what happened. Small recorder types turn
 * signals and virtual calls into string lists, so each data row pairs a script with the list it
 * must produce. The queue tests share a clock variable that the script moves, while the paging
 * tests drive a chat handler directly with made-up pages. Two further tests check page reading
 * without a handler, and the full route from handler through facade and test server and back.
 * Order matters throughout, because the lists are compared entry by entry.
 */
#include "ArchiveFixtures.h"

#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationType.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "webapi/ApiKeys.h"
#include "webapi/handlers/ApiStarterBase.h"
#include "webapi/handlers/ChatApiHandler.h"
#include "webapi/handlers/HandlerMetaTypes.h"
#include "webapi/handlers/SingleApiStarter.h"
#include "webapi/handlers/SingleStringQueueApiStarter.h"
#include "webapi/handlers/SingleTimedStringQueueApiStarter.h"
#include "webapi/handlers/StarterQueue.h"
#include "runtime/ServerTime.h"

#include <QtTest>

namespace {

// The procedure the starters under test are built for. Its numeric value is also spelled out as 63
// in the expected message of secondStarterOfOneProcedureIsReported, so choosing another procedure
// here means changing that text too.
constexpr ApiProcedure::Type Served = ApiProcedure::GroupData;
// Used for outcomes that a starter for Served has to ignore.
constexpr ApiProcedure::Type Other = ApiProcedure::GroupLeave;
const QString IdKey = QStringLiteral("Id");

// An id that counts how often it is compared.
int g_comparisons = 0;
// Stands in for a queue item: it offers the emptiness test, equality and hash that a hashed
// duplicate check needs. Counting inside operator== makes the cost of that check measurable
// without timing anything.
struct CountedId {
    QString id;
    bool isEmpty() const { return id.isEmpty(); }
    bool operator==(const CountedId &other) const
    {
        // A global counter, because the operator is const and the queue compares its own copies or
        // keys. Each test using it must reset it first.
        ++g_comparisons;
        return id == other.id;
    }
};
// Must agree with operator==: both use only the id, so equal items hash alike. It sits in the same
// namespace as CountedId so that argument-dependent lookup finds it from inside the queue's
// templates.
uint qHash(const CountedId &item, uint seed = 0)
{
    return qHash(item.id, seed);
}

// A queued starter that writes down what a handler built on it would see: each request
// it starts and each answer it hears, as "start x1", "success x1", "failure x1 500"
// ("-" for no id in flight).
template <typename Queue>
class RecordingQueue : public Queue
{
public:
    QStringList road;
    // When set, each success asks again for the id just answered, while that id is still the
    // current one.
    bool reaskOnAnswer = false;

    RecordingQueue()
        : Queue(Served)
    {
        // Connected in the constructor, so even a request started by the very first ask is
        // recorded.
        QObject::connect(this, &ApiStarterBase::start,
                         [this](ApiProcedure::Type procedure, QHash<QString, QJsonValue> in) {
                             // A mismatch returns from the lambda only. The test is marked as
                             // failed and the entry is also absent from the road.
                             QCOMPARE(procedure, Served);
                             road << QStringLiteral("start ") + in.value(IdKey).toString();
                         });
    }

protected:
    // Puts the id under the same key that the start recorder reads back, which is how the id gets
    // into "start x1".
    QHash<QString, QJsonValue> makeInputs(QString id) override { return {{IdKey, id}}; }
    void notifySuccess(QJsonObject) override
    {
        // Relies on the queue still holding the answered id while the notification runs; if the
        // queue moved on first, the record would name the wrong id or "-".
        road << QStringLiteral("success ") + idInFlight();
        // A handler that asks again for the id just answered must not cause a rerun.
        if (reaskOnAnswer)
            this->startApiRequest(this->current());
    }
    void notifyFailure(int outcome) override
    {
        // No id is in flight when a failure arrives at an idle queue, so "fail 500" then reads
        // "failure - 500".
        road << QStringLiteral("failure %1 %2").arg(idInFlight()).arg(outcome);
    }

private:
    QString idInFlight() const
    {
        return this->current().isEmpty() ? QStringLiteral("-") : this->current();
    }
};

using RecordingStringQueue = RecordingQueue<SingleStringQueueApiStarter>;
using RecordingTimedQueue = RecordingQueue<SingleTimedStringQueueApiStarter>;

// Plays a script of steps separated by ";" against a starter: "ask x1" ("ask" alone asks
// for the empty id), "ok" (a reply of the served procedure), "fail 500", "result 200",
// "other ok" / "other fail" (outcomes of another procedure), "reask" (the handler asks
// again from inside its notification), "wait 1500" (the clock moves on, in ms).
template <typename Starter>
void play(Starter &starter, const QString &script, qint64 &now)
{
    // The clock is passed by reference because a timed starter's test clock reads the same
    // variable; a "wait" step therefore takes effect at the starter's next look at the time.
    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &rawStep : steps) {
        // Splitting on blanks and skipping empty parts also removes the blank after each ";", so
        // "ask x1; ok" gives the clean verbs "ask" and "ok".
        const QStringList words = rawStep.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        // A missing argument comes out as an empty string, which is how "ask" alone asks for the
        // empty id.
        const QString arg = words.value(1);
        // "fail" and "result" take the same path through result(); the two words only tell the
        // reader whether the code is meant as an error. An unknown verb fails the test and leaves
        // this function, but the caller still goes on to compare the road.
        if (verb == QLatin1String("ask"))
            starter.startApiRequest(arg);
        else if (verb == QLatin1String("ok"))
            starter.processReply(Served, QJsonObject{{QStringLiteral("ResultCode"), 200}});
        else if (verb == QLatin1String("fail") || verb == QLatin1String("result"))
            starter.result(Served, arg.toInt());
        else if (verb == QLatin1String("other") && arg == QLatin1String("ok"))
            starter.processReply(Other, QJsonObject());
        else if (verb == QLatin1String("other"))
            starter.result(Other, 500);
        else if (verb == QLatin1String("reask"))
            starter.reaskOnAnswer = true;
        else if (verb == QLatin1String("wait"))
            now += arg.toLongLong();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + rawStep));
    }
}

// A starter that keeps what reaches it, to follow the hand-on order of a starter tree.
class TracingStarter : public ApiStarterBase
{
public:
    // The trace is shared by all starters of a tree and not owned, so it has to outlive them.
    TracingStarter(const QString &name, QStringList *trace)
        : m_name(name)
        , m_trace(trace)
    {
    }
    // Writes its line before calling the base, which hands the reply to the children. That order
    // puts a parent ahead of its children in the trace, and without the base call the children
    // would get nothing.
    void processReply(ApiProcedure::Type procedure, QJsonObject reply) override
    {
        *m_trace << m_name + QStringLiteral(" reply");
        ApiStarterBase::processReply(procedure, reply);
    }
    void result(ApiProcedure::Type procedure, int outcome) override
    {
        *m_trace << m_name + QStringLiteral(" result");
        ApiStarterBase::result(procedure, outcome);
    }
    // Emits the signal without inputs, as if this starter itself wanted a request, so a test can
    // watch it climb the tree.
    void ask(ApiProcedure::Type procedure) { emit start(procedure); }

private:
    QString m_name;
    QStringList *m_trace;
};

// Plays a paging script against the chat handler as its manager would: "ask x m7 30"
// ("-" for an empty chat or anchor), "page x 1 m2:200,m1:100" (a reply of the chat
// archive: chat, more-flag and entries in `ArchiveFixtures::page` notation), "fail 100",
// "reconnect" (the messaging client connected again), "other" (a page of another
// procedure). Writes down the requests and the results as text.
QStringList playArchive(const QString &script)
{
    using namespace ArchiveFixtures;
    // A fresh handler for each script, so no recorded anchor or waiting call leaks from one row to
    // the next.
    ChatApiHandler handler;
    QStringList road;
    QObject::connect(&handler, &ApiStarterBase::start,
                     [&road](ApiProcedure::Type procedure, QHash<QString, QJsonValue> in) {
                         QCOMPARE(procedure, ApiProcedure::UserChatArchive);
                         // Pins the request to exactly chat, anchor and count; an extra input
                         // would fail here even though the text below would not show it.
                         QCOMPARE(in.size(), 3);
                         road << QStringLiteral("start ")
                                     + callText(ArchiveCall(in.value(ApiKeys::UserId).toString(),
                                                            in.value(ApiKeys::MessageId).toString(),
                                                            in.value(ApiKeys::Count).toInt()));
                     });
    // Results go into the same list as requests, so a row also fixes whether a follow-up request
    // starts before or after the result is reported.
    QObject::connect(&handler, &ChatApiHandler::chatArchiveReceived,
                     [&road](const ArchiveCallResult &acr) { road << resultText(acr); });

    // Scripts are split on blanks, so an empty chat or anchor needs a visible mark, which is
    // turned back into an empty string here.
    const auto word = [](const QString &text) {
        return text == QLatin1String("-") ? QString() : text;
    };
    // An unknown step ends in qFatal and not QFAIL, since QFAIL expands to a plain return and this
    // function has to return a list.
    for (const QString &rawStep : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = rawStep.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Missing words read as empty strings, so "page x 1" is a page with an empty list of
        // entries. That differs from "none", which stands for a page without any message list.
        const QString verb = w.value(0);
        if (verb == QLatin1String("ask"))
            handler.startGroupArchive(word(w.value(1)), word(w.value(2)), w.value(3).toInt());
        else if (verb == QLatin1String("page"))
            handler.processReply(ApiProcedure::UserChatArchive,
                                 page(ApiKeys::UserId, w.value(1), w.value(2), w.value(3)));
        else if (verb == QLatin1String("fail"))
            handler.result(ApiProcedure::UserChatArchive, w.value(1).toInt());
        else if (verb == QLatin1String("reconnect"))
            handler.clearArchiveReplacements();
        else if (verb == QLatin1String("other"))
            handler.processReply(ApiProcedure::GroupArchive,
                                 page(ApiKeys::GroupId, QStringLiteral("x"), QStringLiteral("0"),
                                      QStringLiteral("m1:100")));
        else
            qFatal("unknown step: %s", qPrintable(rawStep));
    }
    return road;
}

// A deleted archive entry must come out as a deletion the managers can apply: the
// deletion record of its conversation, naming exactly that entry.
void verifyDeletion(const Message &deleted, const QString &chatId, int conversationType)
{
    // The type checks come first because the record below is built from the message and means
    // something only for a deletion control message. A failed check leaves this helper only, so a
    // caller's loop carries on with the next message.
    QCOMPARE(deleted.majorType(), int(MessageMajorType::ControlMessage));
    QCOMPARE(deleted.minorType(), int(MessageMinorType::MessageDeleted));
    const MessageDeletedMessage deletion(deleted);
    QVERIFY(!deletion.isEmpty());
    QCOMPARE(deletion.conversationId(), chatId);
    QCOMPARE(deletion.conversationType(), conversationType);
    // Comparing whole sets demands exactly one id: a missing one and an extra one both fail.
    QCOMPARE(deletion.messageIds(), QSet<QString>({deleted.messageId()}));
}

} // namespace

// QtTest calls the private slots as tests in the order declared, and a slot ending in _data fills
// the table for the test of the same name.
class tst_Handlers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase() { registerHandlerMetaTypes(); }
    void starterTreeHandsOutcomesDepthFirst();
    void secondStarterOfOneProcedureIsReported();
    void starterQueues_data();
    void starterQueues();
    void timedQueueUsesServerClock();
    void offersToALongQueueStayCheap();
    void archivePaging_data();
    void archivePaging();
    void pageReaders_data();
    void pageReaders();
    void chatPageThroughTheWebApi();
};

void tst_Handlers::starterTreeHandsOutcomesDepthFirst()
{
    // Declared before the root so that it is destroyed after the starters that point to it.
    QStringList trace;
    TracingStarter root(QStringLiteral("root"), &trace);
    // The children are made with new because adding them hands them to the parent, as the parent
    // check below confirms; the root on the stack then deletes them.
    auto *a = new TracingStarter(QStringLiteral("a"), &trace);
    auto *a1 = new TracingStarter(QStringLiteral("a1"), &trace);
    auto *b = new TracingStarter(QStringLiteral("b"), &trace);
    root.addChildApiStarter(a);
    root.addChildApiStarter(b);
    // Adds the same child a second time on purpose: it must keep its place before b and still be
    // served once per outcome.
    root.addChildApiStarter(a);
    // The grandchild joins after its parent is already in the tree, so the tree has to be walked
    // at delivery time for a1 to be reached.
    a->addChildApiStarter(a1);
    QCOMPARE(a->parent(), &root);

    root.processReply(Served, QJsonObject());
    root.result(Served, 100);
    QCOMPARE(trace, QStringList({"root reply", "a reply", "a1 reply", "b reply",
                                 "root result", "a result", "a1 result", "b result"}));

    // A request climbs once through each level, even for a child added twice; the short
    // form of the signal carries an empty input map.
    int requests = 0;
    connect(&root, &ApiStarterBase::start,
            [&requests](ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs) {
                ++requests;
                QCOMPARE(procedure, Served);
                QVERIFY(inputs.isEmpty());
            });
    // Asked from the deepest starter, so the request has to pass through a before it reaches the
    // root.
    a1->ask(Served);
    QCOMPARE(requests, 1);

    // A child deleted before its parent is no longer served.
    delete b;
    trace.clear();
    root.result(Served, 100);
    QCOMPARE(trace, QStringList({"root result", "a result", "a1 result"}));
}

void tst_Handlers::secondStarterOfOneProcedureIsReported()
{
#ifdef QT_NO_DEBUG
    QSKIP("the one-starter-per-procedure check runs in debug builds");
#else
    {
        // The inner block limits the lifetime of the first two starters, so the procedure is free
        // again before the third is built.
        SingleApiStarter first(Served);
        // Has to be set before the second starter is constructed, as the report comes from there.
        // QtTest also fails the test if the announced message never arrives.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("second starter for procedure 63")));
        SingleApiStarter second(Served);
    }
    // Once the first is gone its procedure is free again: no report.
    SingleApiStarter third(Served);
    // A different procedure can have its own starter while the third one is still alive.
    SingleApiStarter otherType(Other);
#endif
}

void tst_Handlers::starterQueues_data()
{
    // The column types must match both the values streamed into each row and the types fetched in
    // starterQueues.
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("road");

    // x1 starts at once while x2 and x3 wait, and the second x1 is dropped because the first is
    // still in flight. Each "ok" then closes one id and starts the next, giving six entries.
    QTest::newRow("ids run one at a time, first come first served, duplicates dropped")
        << false << "ask x1; ask x2; ask x1; ask x3; ok; ok; ok"
        << QStringList({"start x1", "success x1", "start x2", "success x2", "start x3",
                        "success x3"});
    QTest::newRow("a failure moves on to the next id without retrying")
        << false << "ask x1; ask x2; fail 100; ok"
        << QStringList({"start x1", "failure x1 100", "start x2", "success x2"});
    QTest::newRow("an empty id starts nothing") << false << "ask" << QStringList();
    QTest::newRow("a reply while idle is nobody's") << false << "ok" << QStringList();
    QTest::newRow("a failure while idle is still reported")
        << false << "fail 500" << QStringList({"failure - 500"});
    // After all three foreign or successful outcomes x1 is still in flight: nothing is reported
    // and nothing is finished.
    QTest::newRow("other procedures and result 200 do not count")
        << false << "ask x1; other ok; other fail; result 200"
        << QStringList({"start x1"});
    QTest::newRow("an answered id may be asked again")
        << false << "ask x1; ok; ask x1"
        << QStringList({"start x1", "success x1", "start x1"});
    QTest::newRow("asking again from inside the answer is a duplicate")
        << false << "reask; ask x1; ok"
        << QStringList({"start x1", "success x1"});

    QTest::newRow("timed: ids run in order")
        << true << "ask x1; ask x2; ask x1; fail 100; ok"
        << QStringList({"start x1", "failure x1 100", "start x2", "success x2"});
    // The late answer reports nothing but still frees the queue. Otherwise the second ask would be
    // a duplicate and the second "start x1" would not appear.
    QTest::newRow("timed: an answer 2001 ms after the ask is dropped")
        << true << "ask x1; wait 2001; ok; ask x1"
        << QStringList({"start x1", "start x1"});
    // Together with the row before, this pins the limit as inclusive: an age of 2000 ms counts,
    // 2001 does not.
    QTest::newRow("timed: an answer exactly 2000 ms after the ask counts")
        << true << "ask x1; wait 2000; ok" << QStringList({"start x1", "success x1"});
    // The answer comes 2500 ms after the first ask but only 1000 ms after the second, so it
    // counts. The second ask is still a duplicate and sends no request of its own.
    QTest::newRow("timed: asking again refreshes the stamp")
        << true << "ask x1; wait 1500; ask x1; wait 1000; ok"
        << QStringList({"start x1", "success x1"});
    // All three ids are stamped at 0 and x3 again at 1000. At 2500 the first "ok" finds x1 too
    // old, skips x2, also 2500 ms old, and starts x3, whose age is 1500. The second "ok" answers
    // x3.
    QTest::newRow("timed: stale waiting ids are dropped without a request")
        << true << "ask x1; ask x2; ask x3; wait 1000; ask x3; wait 1500; ok; ok"
        << QStringList({"start x1", "start x3", "success x3"});
    // Moving the clock back by 1 ms gives an age of -1, which a plain "older than 2000" test would
    // let through.
    QTest::newRow("timed: a stamp in the future counts as expired")
        << true << "ask x1; wait -1; ok" << QStringList({"start x1"});
    QTest::newRow("timed: a failure is reported whatever its age")
        << true << "ask x1; wait 5000; fail 100" << QStringList({"start x1", "failure x1 100"});
    QTest::newRow("timed: asking again from inside the answer is a duplicate")
        << true << "reask; ask x1; ok" << QStringList({"start x1", "success x1"});
}

void tst_Handlers::starterQueues()
{
    QFETCH(bool, timed);
    QFETCH(QString, script);
    QFETCH(QStringList, road);

    // Declared ahead of the starter because the clock lambda refers to it.
    qint64 now = 1700000000000;
    if (timed) {
        RecordingTimedQueue starter;
        // Set before the script runs, so that every stamp and every age comes from the same test
        // clock. The untimed queue has no clock, and its branch passes the variable only because
        // play() asks for one.
        starter.setClock([&now] { return now; });
        play(starter, script, now);
        QCOMPARE(starter.road, road);
    } else {
        RecordingStringQueue starter;
        play(starter, script, now);
        QCOMPARE(starter.road, road);
    }
}

// Without a test clock the stamps come from the server-corrected clock: moving its offset
// back makes a fresh stamp lie in the future, which counts as expired.
void tst_Handlers::timedQueueUsesServerClock()
{
    const qint64 offset = ServerTime::offset();
    // A failing comparison returns early, and the guard still puts the offset back. The offset is
    // global and would otherwise shift the clock for later tests.
    auto restore = qScopeGuard([offset] { ServerTime::setOffset(offset); });
    RecordingTimedQueue starter;
    // No test clock is set here, so play() only needs something to refer to.
    qint64 unused = 0;
    // The first pair shows that a fresh answer counts under the real clock, so the missing success
    // for x2 can only come from the moved offset.
    play(starter, QStringLiteral("ask x1; ok; ask x2"), unused);
    // x2 was stamped just before, so after going back 60000 ms its stamp lies about a minute
    // ahead.
    ServerTime::setOffset(offset - 60000);
    play(starter, QStringLiteral("ok"), unused);
    QCOMPARE(starter.road, QStringList({"start x1", "success x1", "start x2"}));
}

// A sign-in with thousands of chats offers thousands of ids and archive calls in a row:
// each offer's duplicate check looks the item up instead of comparing it with every one
// waiting (which made the sign-in quadratic), and still drops exactly the duplicates.
void tst_Handlers::offersToALongQueueStayCheap()
{
    constexpr int kItems = 5000;
    StarterQueue<CountedId> queue;
    g_comparisons = 0;
    // The first item offered becomes the current one and the rest wait behind it.
    for (int i = 0; i < kItems; ++i)
        queue.offer(CountedId{QStringLiteral("x%1").arg(i)});
    // Every item is still in the queue, so each second offer has to be refused.
    for (int i = 0; i < kItems; ++i)
        QVERIFY(!queue.offer(CountedId{QStringLiteral("x%1").arg(i)}));
    // The limit is 20000 comparisons for 10000 offers, which leaves room for hash collisions.
    // Comparing each new item with all those before it would take about 12.5 million in the first
    // loop alone.
    QVERIFY2(g_comparisons < 4 * kItems, qPrintable(QString::number(g_comparisons)));
    // Every item once, in the order offered; one that has left may be offered again.
    QStringList order;
    // The body runs before the first advance() because x0 is already current; a plain while loop
    // would lose it. The current item is finished before the queue moves on.
    do {
        order.append(queue.current().id);
        queue.finishCurrent();
    } while (queue.advance());
    QCOMPARE(order.size(), kItems);
    QCOMPARE(order.first(), QString("x0"));
    QCOMPARE(order.last(), QStringLiteral("x%1").arg(kItems - 1));
    // The queue has been drained by now, so x0 is accepted as new and then refused as a duplicate
    // of itself.
    QVERIFY(queue.offer(CountedId{QStringLiteral("x0")}));
    QVERIFY(!queue.offer(CountedId{QStringLiteral("x0")}));
}

void tst_Handlers::archivePaging_data()
{
    // In the expected text a request reads "start chat anchor count". A result repeats its call,
    // then lists shown ids in brackets, deleted ids after "del", and "more" if older entries
    // remain.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("road");

    QTest::newRow("a call without chat or count starts nothing")
        << "ask - m1 30; ask x m1 0" << QStringList();
    QTest::newRow("two equal calls make one request and one result")
        << "ask x - 30; ask x - 30; page x 0 m2:200,m1:100"
        << QStringList({"start x - 30", "page x - 30 [m2 m1] del []"});
    QTest::newRow("pages come newest first whatever the server's order")
        << "ask x - 30; page x 1 m1:100,m3:300,m2:200"
        << QStringList({"start x - 30", "page x - 30 [m3 m2 m1] del [] more"});
    // With equal send times the entries keep the order in which the page listed them, and neither
    // replaces the other.
    QTest::newRow("messages with one send time both stay")
        << "ask x - 30; page x 0 m1:100,m2:100"
        << QStringList({"start x - 30", "page x - 30 [m1 m2] del []"});
    // The caller asks from m7, but the oldest message of the first page is m1 with time 100, so m1
    // is sent in its place.
    QTest::newRow("older pages continue from the oldest message seen")
        << "ask x - 30; page x 1 m2:200,m1:100; ask x m7 30"
        << QStringList({"start x - 30", "page x - 30 [m2 m1] del [] more", "start x m1 30"});
    // m9 with time 900 is newer than the recorded m1 with time 100, so the record stays. The last
    // ask, made with m8, goes out from m1 again.
    QTest::newRow("a newer top leaves the record")
        << "ask x - 30; page x 1 m1:100; ask x m7 30; page x 1 m9:900; ask x m8 30"
        << QStringList({"start x - 30", "page x - 30 [m1] del [] more", "start x m1 30",
                        "page x m1 30 [m9] del [] more", "start x m1 30"});
    // The second ask without an anchor starts over from the newest page. The m7 call waiting
    // behind it is sent with m7, neither with the old m1 nor with m5 from the page just read.
    QTest::newRow("the newest page drops the record; a call waiting behind it keeps its anchor")
        << "ask x - 30; page x 1 m1:100; ask x - 30; ask x m7 30; page x 1 m5:500"
        << QStringList({"start x - 30", "page x - 30 [m1] del [] more", "start x - 30",
                        "page x - 30 [m5] del [] more", "start x m7 30"});
    QTest::newRow("records are kept per chat")
        << "ask x - 30; page x 1 m1:100; ask y m7 30"
        << QStringList({"start x - 30", "page x - 30 [m1] del [] more", "start y m7 30"});
    QTest::newRow("after a reconnect the caller's anchor is sent")
        << "ask x - 30; page x 1 m1:100; reconnect; ask x m7 30"
        << QStringList({"start x - 30", "page x - 30 [m1] del [] more", "start x m7 30"});
    // The script holds only one ask: the second request comes from the handler, since a page
    // without shown messages would give the caller no anchor to go on from. It uses d1, the oldest
    // at 100.
    QTest::newRow("a page of only deleted entries goes on from the oldest of them")
        << "ask x - 30; page x 1 d3:300!,d2:200!,d1:100!"
        << QStringList({"start x - 30", "page x - 30 [] del [d3 d2 d1] more", "start x d1 30"});
    // The follow-up goes out with the anchor "aaa". When that page is empty too, asking again
    // would repeat the same request without end, so the handler stops.
    QTest::newRow("an empty page with more to come goes on from the placeholder, once")
        << "ask x - 30; page x 1; page x 1"
        << QStringList({"start x - 30", "page x - 30 [] del [] more", "start x aaa 30",
                        "page x aaa 30 [] del [] more"});
    // The call for m7 was sent with m1, so going on from the record would send the very same
    // request again.
    QTest::newRow("an empty page at the recorded top does not ask for itself again")
        << "ask x - 30; page x 1 m1:100; ask x m7 30; page x 1"
        << QStringList({"start x - 30", "page x - 30 [m1] del [] more", "start x m1 30",
                        "page x m1 30 [] del [] more"});
    // The flags n1, t and - must each read as no more pages: the results lack "more" and no
    // follow-up request appears.
    QTest::newRow("more messages only as the string 1")
        << "ask x - 30; page x n1; ask y - 30; page y t; ask z - 30; page z -"
        << QStringList({"start x - 30", "page x - 30 [] del []", "start y - 30",
                        "page y - 30 [] del []", "start z - 30", "page z - 30 [] del []"});
    QTest::newRow("items that are not messages are skipped")
        << "ask x - 30; page x 0 5,bad,m1:100"
        << QStringList({"start x - 30", "page x - 30 [m1] del []"});
    // The page names z while x is in flight. The call for x gets no result at all, yet it is
    // closed so that y is not blocked behind it.
    QTest::newRow("a page of another chat is dropped and the next call starts")
        << "ask x - 30; ask y - 30; page z 0 m1:100; page y 0 m2:200"
        << QStringList({"start x - 30", "start y - 30", "page y - 30 [m2] del []"});
    QTest::newRow("a page without messages is dropped and the next call starts")
        << "ask x - 30; ask y - 30; page x 0 none"
        << QStringList({"start x - 30", "start y - 30"});
    QTest::newRow("a failure names the failed call and the next call starts")
        << "ask x m7 30; ask y - 30; fail 100; page y 0"
        << QStringList({"start x m7 30", "failed x m7 30", "start y - 30", "page y - 30 [] del []"});
    // The last "other" arrives while x is in flight and must leave it there, so the road ends with
    // its request.
    QTest::newRow("pages of other procedures and replies while idle are not ours")
        << "other; page x 0 m1:100; ask x - 30; other"
        << QStringList({"start x - 30"});
}

void tst_Handlers::archivePaging()
{
    QFETCH(QString, script);
    QFETCH(QStringList, road);
    QCOMPARE(playArchive(script), road);
}

void tst_Handlers::pageReaders_data()
{
    // "group" picks the reader and "read" is its expected return value. The result text is
    // compared only when the page is read, so refused rows leave it empty.
    QTest::addColumn<bool>("group");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("result");

    using ArchiveFixtures::page;
    const QString g = QStringLiteral("g1");
    // Deleted entries in this table carry the time 90, because pageReaders checks for that fixed
    // send time.
    QTest::newRow("group page: deleted entries become group deletions")
        << true << page(ApiKeys::GroupId, g, "1", "m1:100,d2:90!,m3:300") << true
        << "page g1 - 30 [m3 m1] del [d2] more";
    // The two readers differ here: a group page without messages is accepted as empty, while the
    // chat page in the last row is refused.
    QTest::newRow("group page without messages is an empty page")
        << true << page(ApiKeys::GroupId, g, "0", "none") << true << "page g1 - 30 [] del []";
    QTest::newRow("group page of another group is refused")
        << true << page(ApiKeys::GroupId, QStringLiteral("g2"), "0", "m1:100") << false << "";
    // The id is the right one but stands under the wrong key, so the reader must look at the key
    // as well as the value.
    QTest::newRow("group page keyed by user id is refused")
        << true << page(ApiKeys::UserId, g, "0", "m1:100") << false << "";
    QTest::newRow("chat page: deleted entries become chat deletions")
        << false << page(ApiKeys::UserId, g, "0", "d2:90!,m1:100") << true
        << "page g1 - 30 [m1] del [d2]";
    QTest::newRow("group page: entries without a message type are skipped")
        << true << page(ApiKeys::GroupId, g, "0", "m1:100,m2:200?") << true
        << "page g1 - 30 [m1] del []";
    QTest::newRow("chat page: entries without a message type are skipped")
        << false << page(ApiKeys::UserId, g, "0", "m2:200?,m1:100") << true
        << "page g1 - 30 [m1] del []";
    QTest::newRow("chat page without messages is refused")
        << false << page(ApiKeys::UserId, g, "1", "none") << false << "";
}

// What a manager gets from a page: shown messages (seen, in a group) whose stored form
// reads back, and deletions it can apply with the deletion record of their conversation.
void tst_Handlers::pageReaders()
{
    QFETCH(bool, group);
    QFETCH(QJsonObject, reply);
    QFETCH(bool, read);
    QFETCH(QString, result);

    const ArchiveCall call(QStringLiteral("g1"), QString(), 30);
    ArchiveCallResult acr;
    // The readers check the reply against the call, so a page of another conversation returns
    // false here.
    QCOMPARE(group ? acr.extractGroupMessages(call, reply) : acr.extractMessages(call, reply), read);
    // A refused page has nothing further to check.
    if (!read)
        return;
    acr.setSuccessful(true);
    QCOMPARE(ArchiveFixtures::resultText(acr), result);
    for (const Message &message : acr.messages()) {
        // The sender is the conversation id for group pages as well as for chat pages.
        QCOMPARE(message.from(), call.chatId());
        QCOMPARE(message.state(), group ? int(MessageState::Seen) : int(MessageState::Sent));
        // What is shown is stored, and must read back.
        Message stored;
        QVERIFY(stored.fromDBJson(message.toDBJson()));
    }
    for (const Message &deleted : acr.deletedMessages()) {
        verifyDeletion(deleted, call.chatId(),
                       group ? int(ConversationType::Group) : int(ConversationType::User));
        QCOMPARE(deleted.sendTimeInGmt(), qint64(90));
        // Only group deletions carry their conversation type in this field; for a chat it stays 0,
        // although the deletion record checked above still reports a user conversation.
        QCOMPARE(deleted.controlMessageConversationType(),
                 group ? int(ConversationType::Group) : 0);
    }
}

// The whole road of a chat page: the chat handler's request climbs to the facade, is
// signed and posted by the request machinery, answered by the test server's archive, and
// the reply and result come back the way the core and the chat manager route them.
void tst_Handlers::chatPageThroughTheWebApi()
{
    WebApiServerRig rig;
    // Takes over the archive path on the rig's server, so it has to exist before the first request
    // is made.
    ChatArchiveTestService archive(&rig.server, &rig.service);
    QVERIFY(rig.isReady());
    rig.seedSession();

    const QString partner = QStringLiteral("p1");
    archive.addMessage(partner, QStringLiteral("m1"), 1000);
    archive.addMessage(partner, QStringLiteral("m2"), 2000);
    // The last argument marks the entry as deleted. With two deleted entries side by side, a page
    // of two can consist of deletions only.
    archive.addMessage(partner, QStringLiteral("d3"), 3000, true);
    archive.addMessage(partner, QStringLiteral("d4"), 4000, true);
    archive.addMessage(partner, QStringLiteral("m5"), 5000);
    archive.addMessage(partner, QStringLiteral("m6"), 6000);

    KelvaniWebApi api;
    ChatApiHandler handler;
    // One connection carries requests up and the next two bring replies and outcomes back. Without
    // the last one the failed page would never be reported and the call behind it would stay
    // waiting.
    connect(&handler, &ApiStarterBase::start, &api, &KelvaniWebApi::start);
    connect(api.handler(), &ProcedureHandler::replyReport, &handler, &ApiStarterBase::processReply);
    connect(api.handler(), &ProcedureHandler::result, &handler, &ApiStarterBase::result);
    QStringList pages;
    QList<Message> deletions;
    connect(&handler, &ChatApiHandler::chatArchiveReceived, [&](const ArchiveCallResult &acr) {
        pages << ArchiveFixtures::resultText(acr);
        deletions += acr.deletedMessages();
    });

    // The newest page; then older ones, asked with a stale anchor, continue from the
    // oldest message seen, and a page of only deletions asks on by itself.
    handler.startGroupArchive(partner, QString(), 2);
    // Runs the event loop until the page has arrived, so the record of the oldest message exists
    // before the next call is made.
    QTRY_COMPARE(pages.size(), 1);
    handler.startGroupArchive(partner, QStringLiteral("m6"), 2);
    // One call brings two results: the page before m5 holds only d3 and d4, so the handler goes on
    // from d3 by itself and gets m2 and m1.
    QTRY_COMPARE(pages.size(), 3);
    // A failed page is reported as such and the next call runs.
    rig.server.enqueue("/CAPI/Userchat/Archive/", ScriptedReply::json({{ApiKeys::ResultCode, 500}}));
    // This call takes the scripted failure queued above; the one after it waits in the handler and
    // is answered by the archive again.
    handler.startGroupArchive(partner, QString(), 2);
    handler.startGroupArchive(partner, QStringLiteral("m6"), 2);
    QTRY_COMPARE(pages.size(), 5);

    // The last page starts from m6 itself, not from the recorded m1, because the call ahead of it
    // had no anchor. Deletions keep the order of the page, here d3 before d4, while shown messages
    // come newest first.
    QCOMPARE(pages, QStringList({"page p1 - 2 [m6 m5] del [] more",
                                 "page p1 m5 2 [] del [d3 d4] more",
                                 "page p1 d3 2 [m2 m1] del []",
                                 "failed p1 - 2",
                                 "page p1 m6 2 [m5] del [d4] more"}));
    QStringList anchors;
    // Looks at the bodies the server received, which shows the anchors really sent and not just
    // the ones the results report.
    for (const RecordedRequest &request : rig.server.requestsTo("/CAPI/Userchat/Archive/")) {
        const QJsonObject body = request.json();
        QCOMPARE(body.value(ApiKeys::UserId).toString(), partner);
        // Compares JSON values, so the count must travel as a number and not as the text "2".
        QCOMPARE(body.value(ApiKeys::Count), QJsonValue(2));
        anchors << body.value(ApiKeys::MessageId).toString();
    }
    QCOMPARE(anchors, QStringList({"", "m5", "d3", "", "m6"}));

    // d3 and d4 come from the second page and d4 once more from the last, so the same deletion may
    // be reported twice.
    QCOMPARE(deletions.size(), 3);
    for (const Message &deleted : qAsConst(deletions))
        verifyDeletion(deleted, partner, ConversationType::User);
}

// Runs the tests with an event loop but no GUI, which the waiting checks need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_Handlers)
#include "tst_handlers.moc"
