#include "managers/views/ViewManager.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/DataBase.h"
#include "support/EnumNames.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/WebApiMetaTypes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using Inputs = QHash<QString, QJsonValue>;

constexpr int kTestTickMs = 20;

// "VisitedMessagesGet p1,p2": the procedure and the sorted ids of one request.
QString describe(const QList<QVariant> &start)
{
    const auto procedure = start.at(0).value<ApiProcedure::Type>();
    const Inputs inputs = start.at(1).value<Inputs>();
    const QString key = procedure == ApiProcedure::VisitedMessagesGet ? ApiKeys::MessageIDs
                                                                        : ApiKeys::VisitedMessageIds;
    QStringList ids;
    for (const QJsonValue &id : inputs.value(key).toArray())
        ids << id.toString();
    ids.sort();
    return EnumNames::procedure(procedure) + QLatin1Char(' ') + ids.join(QLatin1Char(','));
}

QStringList describeAll(const QSignalSpy &starts)
{
    QStringList all;
    for (const QList<QVariant> &start : starts)
        all << describe(start);
    return all;
}

// "c1 p1 3 7": one entry of an answer to the interface.
QStringList entriesOf(const QSignalSpy &answers)
{
    QStringList entries;
    for (const QList<QVariant> &answer : answers) {
        const LVReply reply = answer.at(0).value<LVReply>();
        for (const LVItem &item : reply.entries())
            entries << QStringLiteral("%1 %2 %3 %4").arg(reply.conversationId(), item.messageId())
                                                     .arg(item.likes())
                                                     .arg(item.views());
    }
    entries.sort();
    return entries;
}

LVRequest posts(const QString &conversationId, int from, int count)
{
    QHash<QString, QString> messages;
    for (int i = from; i < from + count; ++i)
        messages.insert(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), QString());
    return LVRequest(conversationId, messages);
}

QJsonObject counters(const char *json)
{
    return {{QStringLiteral("MessagesData"), QJsonDocument::fromJson(json).object()}};
}

// A loaded view manager on a clock the test moves.
struct Rig {
    Rig()
    {
        manager.setClock([this] { return now; });
        manager.setTickInterval(kTestTickMs);
        manager.startLoading();
    }
    // The outcome and, on success, the reply of one procedure.
    void answer(ApiProcedure::Type procedure, const QJsonObject &reply, int code = ApiResultCode::Success)
    {
        manager.result(procedure, code);
        if (code == ApiResultCode::Success)
            manager.processReply(procedure, reply);
    }

    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
    ViewManager manager;
    QSignalSpy starts{&manager, &AbstractManager::start};
    QSignalSpy answers{&manager, &ViewManager::viewGetResults};
};

} // namespace

class tst_ViewManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstRequestAnswersAtOnceAndAsks();
    void requestsSoonAfterASendWaitForTheTickAndMerge();
    void storePassTakesWhatTheBusyGetPassCannot();
    void unreportedViewsGoToTheStorePassFirst();
    void limitsSplitPostsBetweenThePasses();
    void forwardedCopiesShareOneRecord();
    void countersFollowTheirRules_data();
    void countersFollowTheirRules();
    void failedRequestGoesAgainOnTheTick();
    void unansweredIdIsGivenUp();
    void outageUsesUpNoTries();
    void serverResetDropsEverything();
};

void tst_ViewManager::initTestCase()
{
    registerMessageMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
}

void tst_ViewManager::cleanup()
{
    DataBase().remove(QStringLiteral("viewManagerDB"));
}

// A post seen for the first time shows "no count yet" at once, and its counters are
// asked for at once when nothing was sent in the last 2 s.
void tst_ViewManager::firstRequestAnswersAtOnceAndAsks()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    QCOMPARE(entriesOf(rig.answers), QStringList{"c1 p01 -1 -1"});
    QCOMPARE(describeAll(rig.starts), QStringList{"VisitedMessagesGet p01"});

    rig.answers.clear();
    rig.answer(ApiProcedure::VisitedMessagesGet, counters(R"({"p01":{"l":3,"v":7}})"));
    QCOMPARE(entriesOf(rig.answers), QStringList{"c1 p01 3 7"});
    rig.answers.clear();
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    QCOMPARE(entriesOf(rig.answers), QStringList{"c1 p01 3 7"});
}

// Within 1 s of a send a request waits for the tick; two requests of one conversation
// queued before it go as one.
void tst_ViewManager::requestsSoonAfterASendWaitForTheTickAndMerge()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    rig.answer(ApiProcedure::VisitedMessagesGet, counters(R"({"p01":{"l":0,"v":1}})"));
    rig.manager.getViews(posts(QStringLiteral("c1"), 2, 1), false);
    rig.manager.getViews(posts(QStringLiteral("c1"), 3, 1), false);
    QCOMPARE(rig.starts.count(), 1);
    QVERIFY(rig.starts.wait(5000));
    QCOMPARE(describe(rig.starts.last()), QStringLiteral("VisitedMessagesGet p02,p03"));
}

// While a get request is out the tick's get pass waits, and its store pass takes the
// queued posts, which are thereby reported as seen.
void tst_ViewManager::storePassTakesWhatTheBusyGetPassCannot()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    rig.manager.getViews(posts(QStringLiteral("c2"), 2, 1), false);
    QVERIFY(rig.starts.wait(5000));
    QCOMPARE(describeAll(rig.starts),
             (QStringList{"VisitedMessagesGet p01", "VisitedMessagesStore p02"}));
}

// A post whose view the user still has to report is not asked for until the store
// reply covers it; the store pass sends it on the same tick.
void tst_ViewManager::unreportedViewsGoToTheStorePassFirst()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), true);
    QCOMPARE(describeAll(rig.starts), QStringList{"VisitedMessagesStore p01"});
    rig.answer(ApiProcedure::VisitedMessagesStore, counters(R"({"p01":{"l":1,"v":2}})"));
    rig.manager.startCheckStack();   // a tick that finds nothing left stops the timer
    rig.now = rig.now.addSecs(5);
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    QCOMPARE(describe(rig.starts.last()), QStringLiteral("VisitedMessagesGet p01"));
}

// 15 new posts with nothing in flight: 10 are asked for, the other 5 reported in the
// same tick.
void tst_ViewManager::limitsSplitPostsBetweenThePasses()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 15), false);
    QCOMPARE(rig.starts.count(), 2);
    const QStringList sent = describeAll(rig.starts);
    QCOMPARE(sent.at(0).count(QLatin1Char(',')) + 1, 10);
    QCOMPARE(sent.at(1).count(QLatin1Char(',')) + 1, 5);
    QSet<QString> all;
    for (const QList<QVariant> &start : rig.starts) {
        const Inputs inputs = start.at(1).value<Inputs>();
        for (const QString &key : inputs.keys())
            for (const QJsonValue &id : inputs.value(key).toArray())
                all.insert(id.toString());
    }
    QCOMPARE(all.size(), 15);
}

// A channel post forwarded into two chats is counted once under its own id, and one
// reply updates both chats under their own message ids.
void tst_ViewManager::forwardedCopiesShareOneRecord()
{
    Rig rig;
    rig.manager.getViews(LVRequest(QStringLiteral("chatA"), {{QStringLiteral("a1"), QStringLiteral("src")}}), false);
    rig.manager.getViews(LVRequest(QStringLiteral("chatB"), {{QStringLiteral("b1"), QStringLiteral("src")}}), false);
    QCOMPARE(describe(rig.starts.first()), QStringLiteral("VisitedMessagesGet src"));
    rig.answers.clear();
    rig.answer(ApiProcedure::VisitedMessagesGet, counters(R"({"src":{"l":4,"v":9}})"));
    QCOMPARE(entriesOf(rig.answers), (QStringList{"chatA a1 4 9", "chatB b1 4 9"}));
}

// Views never go down; a like count below zero shows as 0 and keeps the id asked for.
void tst_ViewManager::countersFollowTheirRules_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("fewer views keep the stored") << QByteArray(R"({"p01":{"l":2,"v":5}})") << "c1 p01 2 9" << false;
    QTest::newRow("more views replace them") << QByteArray(R"({"p01":{"l":2,"v":12}})") << "c1 p01 2 12" << false;
    QTest::newRow("negative likes show as 0") << QByteArray(R"({"p01":{"l":-1,"v":9}})") << "c1 p01 0 9" << true;
    QTest::newRow("a text is no count") << QByteArray(R"({"p01":{"l":"2","v":9}})") << "c1 p01 0 9" << true;
}

void tst_ViewManager::countersFollowTheirRules()
{
    QFETCH(QByteArray, second);
    QFETCH(QString, shown);
    QFETCH(bool, askedAgain);
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    rig.answer(ApiProcedure::VisitedMessagesGet, counters(R"({"p01":{"l":1,"v":9}})"));
    rig.manager.startCheckStack();   // a tick that finds nothing left stops the timer
    rig.now = rig.now.addSecs(5);
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    QCOMPARE(rig.starts.count(), 2);
    rig.answers.clear();
    rig.answer(ApiProcedure::VisitedMessagesGet,
               {{QStringLiteral("MessagesData"), QJsonDocument::fromJson(second).object()}});
    QCOMPARE(entriesOf(rig.answers), QStringList{shown});
    if (askedAgain) {
        QVERIFY(rig.starts.wait(5000));
    } else {
        QTest::qWait(5 * kTestTickMs);
        QCOMPARE(rig.starts.count(), 2);
    }
}

// A request that failed goes again on the tick, without a new request of the interface.
void tst_ViewManager::failedRequestGoesAgainOnTheTick()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    rig.answer(ApiProcedure::VisitedMessagesGet, {}, ApiResultCode::ClientFailure);
    QVERIFY(rig.starts.wait(5000));
    QCOMPARE(describeAll(rig.starts), (QStringList{"VisitedMessagesGet p01", "VisitedMessagesGet p01"}));
}

// An id the server never answers is sent a bounded number of times, then the timer
// goes quiet.
void tst_ViewManager::unansweredIdIsGivenUp()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    for (int i = 1; i < ViewManager::kMaxTries; ++i) {
        rig.answer(ApiProcedure::VisitedMessagesGet, counters("{}"));
        QVERIFY(rig.starts.wait(5000));
    }
    rig.answer(ApiProcedure::VisitedMessagesGet, counters("{}"));
    QTest::qWait(10 * kTestTickMs);
    QCOMPARE(rig.starts.count(), ViewManager::kMaxTries);
}

// Sends that no answer of the server came back to (an outage: the web API's last retry
// failed, or what came was no reply) use up none of an id's tries: a view seen during a
// long outage is still reported afterwards. Answered sends count as before.
void tst_ViewManager::outageUsesUpNoTries()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), true);
    for (int i = 0; i < 3 * ViewManager::kMaxTries; ++i) {
        rig.answer(ApiProcedure::VisitedMessagesStore, {},
                   i % 2 ? ApiResultCode::ClientFailure : ApiResultCode::Unreadable);
        QVERIFY(rig.starts.wait(5000));
    }
    QCOMPARE(describe(rig.starts.last()), QStringLiteral("VisitedMessagesStore p01"));
    const int sentBefore = rig.starts.count();
    for (int i = 1; i < ViewManager::kMaxTries; ++i) {
        rig.answer(ApiProcedure::VisitedMessagesStore, counters("{}"));
        QVERIFY(rig.starts.wait(5000));
    }
    rig.answer(ApiProcedure::VisitedMessagesStore, counters("{}"));
    QTest::qWait(10 * kTestTickMs);
    QCOMPARE(rig.starts.count(), sentBefore + ViewManager::kMaxTries - 1);
}

// After a server-ordered reset nothing queued is sent and the records are gone.
void tst_ViewManager::serverResetDropsEverything()
{
    Rig rig;
    rig.manager.getViews(posts(QStringLiteral("c1"), 1, 1), false);
    rig.manager.getViews(posts(QStringLiteral("c1"), 2, 1), false);
    QSignalSpy knocked(&rig.manager, &AbstractManager::knockFinished);
    rig.manager.knockStart();
    QCOMPARE(knocked.count(), 1);
    QVERIFY(!QDir(DataBase::databasePath(QStringLiteral("viewManagerDB"), true)).exists());
    rig.manager.result(ApiProcedure::VisitedMessagesGet, ApiResultCode::ClientFailure);
    QTest::qWait(5 * kTestTickMs);
    QCOMPARE(rig.starts.count(), 1);
}

QTEST_GUILESS_MAIN(tst_ViewManager)
#include "tst_viewmanager.moc"
