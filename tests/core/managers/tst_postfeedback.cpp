#include "managers/likes/LikeManager.h"
#include "managers/polls/PollManager.h"
#include "managers/views/ViewManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/DataBase.h"
#include "support/CoreOnServers.h"
#include "support/WebApiServerRig.h"
#include "testserver/PostFeedbackTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/WebApiMetaTypes.h"

#include <QtTest>

namespace {

using Inputs = QHash<QString, QJsonValue>;

// A manager wired to the web API the way the core wires it, against the local test server.
void wire(AbstractManager *manager, KelvaniWebApi *api)
{
    QObject::connect(manager, &AbstractManager::start, api, &KelvaniWebApi::start);
    QObject::connect(api->handler(), &ProcedureHandler::result, manager, &AbstractManager::result);
    QObject::connect(api->handler(), &ProcedureHandler::replyReport, manager, &AbstractManager::processReply);
}

struct Rig {
    Rig() { web.seedSession(); }
    WebApiServerRig web;
    PostFeedbackTestService feedback{&web.server, &web.service};
    KelvaniWebApi api;
};

} // namespace

// Polls, likes and views over the real web-API road: what the server is sent and what
// the user is shown back.
class tst_PostFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void voteIsTakenOnceAndShownInResults();
    void likesAndViewsReachTheServerAndComeBackCounted();
    void likesOfTheLastRunLeaveOnceTheCoreHasLoaded();
};

void tst_PostFeedback::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    registerMessageMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
}

void tst_PostFeedback::cleanup()
{
    PollManager::instance()->removeAllDbs();
    PollManager::deleteInstance();
    for (const char *name : {"likeManagerDB", "viewManagerDB"})
        DataBase().remove(QString::fromLatin1(name));
}

// The vote is stored and announced; the results then show it, and a second vote on the
// same poll is refused with its toast and stores nothing new. An unknown poll says so.
void tst_PostFeedback::voteIsTakenOnceAndShownInResults()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.feedback.addPoll(QStringLiteral("q1"), QStringLiteral("Tea?"), {QStringLiteral("Yes"), QStringLiteral("No")});
    PollManager *polls = PollManager::instance();
    wire(polls, &rig.api);
    QStringList toasts;
    connect(polls, &PollManager::showToastMessage, this, [&toasts](const char *key) { toasts << key; });
    QSignalSpy votes(polls, &PollManager::voteSubmitted);
    QSignalSpy results(polls, &PollManager::resultsReady);

    polls->submitVote(QStringLiteral("q1"), QStringLiteral("2"), QString());
    QVERIFY(votes.wait(10000));
    QCOMPARE(votes.last(), (QList<QVariant>{QStringLiteral("q1"), QStringLiteral("2")}));
    QCOMPARE(toasts, QStringList{"_voteSubmitted"});

    polls->getResults(QStringLiteral("q1"));
    QVERIFY(results.wait(10000));
    const PollResult result = results.last().at(0).value<PollResult>();
    QCOMPARE(result.pollId(), QStringLiteral("q1"));
    QCOMPARE(result.userVote(), QStringLiteral("2"));
    QCOMPARE(result.totalVotes(), 1);
    QCOMPARE(result.options().value(QStringLiteral("2")).votesCount(), 1);

    polls->submitVote(QStringLiteral("q1"), QStringLiteral("1"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 2, 10000);
    QCOMPARE(toasts.last(), QStringLiteral("_alreadyVoted"));
    QString stored;
    QVERIFY(polls->storedValue(QStringLiteral("q1"), stored));
    QCOMPARE(stored, QStringLiteral("2"));

    polls->getResults(QStringLiteral("nope"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 3, 10000);
    QCOMPARE(toasts.last(), QStringLiteral("_pollNotFound"));
}

// A like reaches the server in a "Send Like" batch; a post's view is reported once, and
// its counters come back to the interface with the like counted.
void tst_PostFeedback::likesAndViewsReachTheServerAndComeBackCounted()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    LikeManager likes;
    ViewManager views;
    likes.startLoading();
    views.startLoading();
    views.setTickInterval(50);
    wire(&likes, &rig.api);
    wire(&views, &rig.api);
    likes.webApiWired();

    likes.addLike(QStringLiteral("post1"), true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.likes(QStringLiteral("post1")), 1, 10000);

    QSignalSpy answers(&views, &ViewManager::viewGetResults);
    views.getViews(LVRequest(QStringLiteral("channel1"), {{QStringLiteral("post1"), QString()}}), true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.views(QStringLiteral("post1")), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(answers.size() >= 2, 10000);
    const LVReply reply = answers.last().at(0).value<LVReply>();
    QCOMPARE(reply.conversationId(), QStringLiteral("channel1"));
    QCOMPARE(reply.likes(QStringLiteral("post1")), 1);
    QCOMPARE(reply.views(QStringLiteral("post1")), 1);
}

// Likes the last run could not send wait in the store; the central manager lets them go
// once its loading is over and the web API takes requests, and they reach the server.
void tst_PostFeedback::likesOfTheLastRunLeaveOnceTheCoreHasLoaded()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    {
        LikeManager lastRun;
        lastRun.startLoading();
        lastRun.addLike(QStringLiteral("post7"), true);
    }
    CoreOnServers core;
    QSignalSpy loaded(&core.manager, &AbstractManager::loadingFinished);
    core.manager.startLoading();
    core.manager.findChild<LikeManager *>()->setSendInterval(50);
    QVERIFY(loaded.wait(CoreOnServers::WaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.likes(QStringLiteral("post7")), 1, CoreOnServers::WaitMs);
}

QTEST_GUILESS_MAIN(tst_PostFeedback)
#include "tst_postfeedback.moc"
