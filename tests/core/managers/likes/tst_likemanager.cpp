#include "managers/likes/LikeManager.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/DataBase.h"
#include "support/EnumNames.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/WebApiMetaTypes.h"

#include <QDir>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

using Inputs = QHash<QString, QJsonValue>;

// A tick short enough for tests; the rule of 5 s between batches runs on the test's clock.
constexpr int kTestTickMs = 20;

// The "MessageLikes" of one "Send Like" request.
QJsonObject likesOf(const QList<QVariant> &start)
{
    return start.at(1).value<Inputs>().value(ApiKeys::MessageLikes).toObject();
}

// A like manager on a clock the test moves, loaded from the stored likes and, unless told
// otherwise, told that the web API takes its requests.
struct Rig {
    explicit Rig(bool wired = true)
    {
        manager.setClock([this] { return now; });
        manager.setSendInterval(kTestTickMs);
        manager.startLoading();
        if (wired)
            manager.webApiWired();
    }
    // The web API's answer to the last send: outcome, then (on success) the reply.
    void answer(int code = ApiResultCode::Success)
    {
        manager.result(ApiProcedure::SendLike, code);
        if (code == ApiResultCode::Success)
            manager.processReply(ApiProcedure::SendLike, {});
    }

    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
    LikeManager manager;
    QSignalSpy starts{&manager, &AbstractManager::start};
};

} // namespace

class tst_LikeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void likeAndUnlikeBeforeABatchCancelOut();
    void batchesWaitFiveSecondsAfterTheLast_data();
    void batchesWaitFiveSecondsAfterTheLast();
    void manyLikesGoInBatchesOfAHundred();
    void batchInFlightIsNotExtended();
    void failedBatchGoesAgainWithoutANewLike();
    void pendingAndInFlightLikesSurviveARestart();
    void nothingLeavesBeforeTheWebApiIsWired();
    void serverResetDropsEverything();
};

void tst_LikeManager::initTestCase()
{
    registerMessageMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
}

void tst_LikeManager::cleanup()
{
    DataBase().remove(QStringLiteral("likeManagerDB"));
}

// A like taken back before it left costs no request and is not restored at the next start.
void tst_LikeManager::likeAndUnlikeBeforeABatchCancelOut()
{
    {
        Rig rig;
        rig.manager.addLike(QStringLiteral("m0"), true);   // the first goes at once
        rig.manager.addLike(QStringLiteral("m1"), true);
        rig.manager.addLike(QStringLiteral("m1"), false);
        rig.manager.addLike(QStringLiteral("m2"), true);
        rig.answer();
        QVERIFY(rig.starts.wait(5000));
        QCOMPARE(likesOf(rig.starts.last()), (QJsonObject{{"m2", "1"}}));
        rig.answer();
    }
    Rig restarted;
    QTest::qWait(5 * kTestTickMs);
    QCOMPARE(restarted.starts.count(), 0);
}

// A like goes at once when the last batch was taken 6 s or more ago; within 5 s it waits
// for the timer.
void tst_LikeManager::batchesWaitFiveSecondsAfterTheLast_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("2 s later waits") << 2 << false;
    QTest::newRow("5 s later waits") << 5 << false;
    QTest::newRow("6 s later goes at once") << 6 << true;
    QTest::newRow("10 s later goes at once") << 10 << true;
}

void tst_LikeManager::batchesWaitFiveSecondsAfterTheLast()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, atOnce);
    Rig rig;
    rig.manager.addLikePair(LikePair(QStringLiteral("c1"), QStringLiteral("m1"), true));
    QCOMPARE(rig.starts.count(), 1);
    rig.answer();
    rig.manager.startSendingLikes();   // a tick that finds nothing left stops the timer
    QCOMPARE(rig.starts.count(), 1);

    rig.now = rig.now.addSecs(secondsLater);
    rig.manager.addLike(QStringLiteral("m2"), false);
    QCOMPARE(rig.starts.count(), atOnce ? 2 : 1);
    if (!atOnce)
        QVERIFY(rig.starts.wait(5000));
    QCOMPARE(likesOf(rig.starts.last()), (QJsonObject{{"m2", "0"}}));
}

// 250 waiting likes leave as 100, 100 and 50, each after the previous batch was taken.
void tst_LikeManager::manyLikesGoInBatchesOfAHundred()
{
    Rig rig;
    rig.manager.addLike(QStringLiteral("first"), true);
    for (int i = 0; i < 250; ++i)
        rig.manager.addLike(QStringLiteral("m%1").arg(i), true);
    QList<int> sizes;
    QSet<QString> sent;
    for (int batch = 0; batch < 3; ++batch) {
        rig.answer();
        QVERIFY(rig.starts.wait(5000));
        const QJsonObject likes = likesOf(rig.starts.last());
        sizes << likes.size();
        for (const QString &id : likes.keys())
            sent.insert(id);
    }
    QCOMPARE(sizes, (QList<int>{100, 100, 50}));
    QCOMPARE(sent.size(), 250);
}

// A batch in flight goes again as it was; a like arriving meanwhile, also an unlike of a
// post in flight, waits for a later batch.
void tst_LikeManager::batchInFlightIsNotExtended()
{
    Rig rig;
    rig.manager.addLike(QStringLiteral("m1"), true);
    rig.manager.addLike(QStringLiteral("m1"), false);   // pending again, not cancelled
    rig.manager.addLike(QStringLiteral("m2"), true);
    rig.answer(ApiResultCode::ClientFailure);
    QVERIFY(rig.starts.wait(5000));
    QCOMPARE(likesOf(rig.starts.last()), (QJsonObject{{"m1", "1"}}));
    rig.answer();
    QVERIFY(rig.starts.wait(5000));
    QCOMPARE(likesOf(rig.starts.last()), (QJsonObject{{"m1", "0"}, {"m2", "1"}}));
}

// A failed send goes again on the next tick without a new like, but never while a send
// is still unanswered, so a late answer cannot end the next batch.
void tst_LikeManager::failedBatchGoesAgainWithoutANewLike()
{
    Rig rig;
    rig.manager.addLike(QStringLiteral("m1"), true);
    QCOMPARE(rig.starts.count(), 1);
    QTest::qWait(5 * kTestTickMs);
    QCOMPARE(rig.starts.count(), 1);
    rig.manager.processReply(ApiProcedure::GetLike, {});   // another procedure's reply
    rig.answer(ApiResultCode::ClientFailure);
    QVERIFY(rig.starts.wait(5000));
    QCOMPARE(likesOf(rig.starts.last()), (QJsonObject{{"m1", "1"}}));
    rig.answer();
    QTest::qWait(5 * kTestTickMs);
    QCOMPARE(rig.starts.count(), 2);
}

// Likes not yet confirmed, those in flight included, are restored and sent on the first
// tick after the web API is wired at the next start.
void tst_LikeManager::pendingAndInFlightLikesSurviveARestart()
{
    {
        Rig rig;
        rig.manager.addLike(QStringLiteral("m1"), true);   // in flight
        rig.manager.addLike(QStringLiteral("m2"), true);   // pending
        rig.manager.addLike(QStringLiteral("m3"), true);
        rig.manager.addLike(QStringLiteral("m3"), false);  // cancelled
    }
    Rig restarted;
    QCOMPARE(restarted.starts.count(), 0);
    QVERIFY(restarted.starts.wait(5000));
    QCOMPARE(likesOf(restarted.starts.last()), (QJsonObject{{"m1", "1"}, {"m2", "1"}}));
}

// However long the loading takes, neither restored likes nor new ones leave before the web
// API is wired: a send into nothing is never answered, and its batch would then hold every
// later one. Once wired, they all go in the first batch.
void tst_LikeManager::nothingLeavesBeforeTheWebApiIsWired()
{
    {
        Rig rig;
        rig.manager.addLike(QStringLiteral("m1"), true);   // in flight at the end of the run
    }
    Rig restarted(false);
    restarted.manager.addLike(QStringLiteral("m2"), true);
    QTest::qWait(10 * kTestTickMs);
    QCOMPARE(restarted.starts.count(), 0);
    restarted.manager.webApiWired();
    QVERIFY(restarted.starts.wait(5000));
    QCOMPARE(likesOf(restarted.starts.last()), (QJsonObject{{"m1", "1"}, {"m2", "1"}}));
    restarted.answer();
    restarted.manager.addLike(QStringLiteral("m3"), true);
    QVERIFY(restarted.starts.wait(5000));
    QCOMPARE(likesOf(restarted.starts.last()), (QJsonObject{{"m3", "1"}}));
}

// After a server-ordered reset nothing is sent, and no database is left.
void tst_LikeManager::serverResetDropsEverything()
{
    Rig rig;
    rig.manager.addLike(QStringLiteral("m1"), true);
    rig.manager.addLike(QStringLiteral("m2"), true);
    QSignalSpy knocked(&rig.manager, &AbstractManager::knockFinished);
    rig.manager.knockStart();
    QCOMPARE(knocked.count(), 1);
    QVERIFY(!QDir(DataBase::databasePath(QStringLiteral("likeManagerDB"), true)).exists());
    QTest::qWait(5 * kTestTickMs);
    QCOMPARE(rig.starts.count(), 1);
}

QTEST_GUILESS_MAIN(tst_LikeManager)
#include "tst_likemanager.moc"
