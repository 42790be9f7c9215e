#include "managers/likes/LikeManager.h"
#include "managers/polls/PollManager.h"
#include "managers/views/ViewManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/DataBase.h"
#include "support/CoreOnServers.h"
#include "support/JsonEdit.h"
#include "support/WebApiServerRig.h"
#include "testserver/PostFeedbackTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/WebApiMetaTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using Inputs = QHash<QString, QJsonValue>;

// A two-answer poll as the poll form writes it.
QJsonObject teaPoll()
{
    PollData poll;
    poll.setQuestion(QStringLiteral("Tea or coffee?"));
    poll.setType(PollType::Radio);
    poll.setEnable(true);
    poll.addOption(PollOption(QStringLiteral("1"), QStringLiteral("Tea"), false));
    poll.addOption(PollOption(QStringLiteral("2"), QStringLiteral("Coffee"), false));
    return poll.toJson();
}

QJsonArray teaOptionsWith(const QJsonObject &second)
{
    return {teaPoll().value(QStringLiteral("Options")).toArray().at(0), second};
}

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
    void createdPollIsKeptOnlyWhenWhole_data();
    void createdPollIsKeptOnlyWhenWhole();
    void voteNamesThePollsOwnAnswers_data();
    void voteNamesThePollsOwnAnswers();
    void noRunGivesAPollIdTwice();
    void likesAndViewsReachTheServerAndComeBackCounted();
    void eachAccountsViewCountsOnce_data();
    void eachAccountsViewCountsOnce();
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
    // The singleton outlives this test: listen only while it runs.
    QObject listening;
    connect(polls, &PollManager::showToastMessage, &listening, [&toasts](const char *key) { toasts << key; });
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

void tst_PostFeedback::createdPollIsKeptOnlyWhenWhole_data()
{
    QTest::addColumn<QJsonValue>("pollData");
    QTest::addColumn<QJsonValue>("resultStatus");
    QTest::addColumn<int>("code");
    using TestSupport::withValue;
    const QJsonObject poll = teaPoll();
    const QString results = QStringLiteral("1");
    const int refused = PostFeedbackTestService::kInvalidPollData;
    QTest::newRow("whole poll") << QJsonValue(poll) << QJsonValue(results) << 200;
    QTest::newRow("results hidden") << QJsonValue(poll) << QJsonValue(QStringLiteral("0")) << 200;
    QTest::newRow("an id of its own is not used")
            << QJsonValue(withValue(poll, QStringLiteral("PollID"), QStringLiteral("mine"))) << QJsonValue(results) << 200;
    QTest::newRow("no question") << QJsonValue(withValue(poll, QStringLiteral("Question"), QJsonValue::Undefined))
                                 << QJsonValue(results) << refused;
    QTest::newRow("blank question") << QJsonValue(withValue(poll, QStringLiteral("Question"), QStringLiteral("  ")))
                                    << QJsonValue(results) << refused;
    QTest::newRow("kind none") << QJsonValue(withValue(poll, QStringLiteral("Type"), QStringLiteral("None")))
                               << QJsonValue(results) << refused;
    QTest::newRow("one answer")
            << QJsonValue(withValue(poll, QStringLiteral("Options"),
                                    QJsonArray{poll.value(QStringLiteral("Options")).toArray().at(0)}))
            << QJsonValue(results) << refused;
    QTest::newRow("answer without text")
            << QJsonValue(withValue(poll, QStringLiteral("Options"),
                                    teaOptionsWith({{QStringLiteral("OptionID"), QStringLiteral("2")},
                                                    {QStringLiteral("DisplayCommentBox"), false}})))
            << QJsonValue(results) << refused;
    QTest::newRow("two answers under one id")
            << QJsonValue(withValue(poll, QStringLiteral("Options"),
                                    teaOptionsWith({{QStringLiteral("OptionID"), QStringLiteral("1")},
                                                    {QStringLiteral("Text"), QStringLiteral("Coffee")},
                                                    {QStringLiteral("DisplayCommentBox"), false}})))
            << QJsonValue(results) << refused;
    QTest::newRow("flag as text") << QJsonValue(withValue(poll, QStringLiteral("Enable"), QStringLiteral("1")))
                                  << QJsonValue(results) << refused;
    QTest::newRow("definition as text")
            << QJsonValue(QString::fromUtf8(QJsonDocument(poll).toJson())) << QJsonValue(results) << refused;
    QTest::newRow("results switch of another word") << QJsonValue(poll) << QJsonValue(QStringLiteral("yes")) << refused;
}

// "Poll Create" keeps a whole poll under a fresh id it names back, so that the poll's
// results and votes answer for it at once; a poll that is not whole gets the invalid-poll
// refusal the client shows and leaves nothing behind.
void tst_PostFeedback::createdPollIsKeptOnlyWhenWhole()
{
    QFETCH(QJsonValue, pollData);
    QFETCH(QJsonValue, resultStatus);
    QFETCH(int, code);
    Rig rig;
    QVERIFY(rig.web.isReady());
    QSignalSpy outcomes(rig.api.handler(), &ProcedureHandler::result);
    QSignalSpy replies(rig.api.handler(), &ProcedureHandler::replyReport);
    rig.api.start(ApiProcedure::PollCreate,
                  {{QStringLiteral("PollViewResultStatus"), resultStatus}, {QStringLiteral("PollData"), pollData}});
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 10000);
    QCOMPARE(outcomes.at(0).at(1).toInt(), code);
    if (code != 200) {
        QVERIFY(rig.feedback.createdPolls().isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 10000);
    const QString pollId = replies.at(0).at(1).toJsonObject().value(QStringLiteral("PollID")).toString();
    QCOMPARE(rig.feedback.createdPolls(), QStringList{pollId});
    QVERIFY(pollId != QLatin1String("mine"));
    QCOMPARE(rig.feedback.question(pollId), QStringLiteral("Tea or coffee?"));
    QCOMPARE(rig.feedback.optionTexts(pollId), (QStringList{QStringLiteral("Tea"), QStringLiteral("Coffee")}));
    QCOMPARE(rig.feedback.creator(pollId), rig.web.service.issuedUsername());

    PollManager *polls = PollManager::instance();
    wire(polls, &rig.api);
    QSignalSpy results(polls, &PollManager::resultsReady);
    polls->submitVote(pollId, QStringLiteral("2"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.voteOf(pollId, rig.web.service.issuedUsername()), QStringLiteral("2"), 10000);
    polls->getResults(pollId);
    QVERIFY(results.wait(10000));
    const PollResult result = results.last().at(0).value<PollResult>();
    QCOMPARE(result.question(), QStringLiteral("Tea or coffee?"));
    QCOMPARE(result.userVote(), QStringLiteral("2"));
    QCOMPARE(result.options().value(QStringLiteral("2")).votesCount(), 1);
}

void tst_PostFeedback::voteNamesThePollsOwnAnswers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("one answer") << QStringLiteral("radio") << QStringLiteral("1") << QStringLiteral("_voteSubmitted");
    QTest::newRow("two answers where several may be") << QStringLiteral("checkbox") << QStringLiteral("1,2")
                                                      << QStringLiteral("_voteSubmitted");
    QTest::newRow("two answers where one may be") << QStringLiteral("radio") << QStringLiteral("1,2")
                                                  << QStringLiteral("_invalidVoteData");
    QTest::newRow("an answer the poll lacks") << QStringLiteral("checkbox") << QStringLiteral("1,7")
                                              << QStringLiteral("_invalidVoteData");
    QTest::newRow("one answer twice") << QStringLiteral("checkbox") << QStringLiteral("2,2")
                                      << QStringLiteral("_invalidVoteData");
    QTest::newRow("no answer") << QStringLiteral("checkbox") << QString() << QStringLiteral("_invalidVoteData");
}

// A vote on a created poll names the poll's own answers, each once, and more than one only
// where the poll lets it; any other is refused with the toast the client shows, and the
// server keeps no vote.
void tst_PostFeedback::voteNamesThePollsOwnAnswers()
{
    QFETCH(QString, type);
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.api.start(ApiProcedure::PollCreate,
                  {{QStringLiteral("PollViewResultStatus"), QStringLiteral("1")},
                   {QStringLiteral("PollData"), TestSupport::withValue(teaPoll(), QStringLiteral("Type"), type)}});
    QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.createdPolls().size(), 1, 10000);
    const QString pollId = rig.feedback.createdPolls().constFirst();
    PollManager *polls = PollManager::instance();
    wire(polls, &rig.api);
    QStringList toasts;
    // The singleton outlives this test: listen only while it runs.
    QObject listening;
    connect(polls, &PollManager::showToastMessage, &listening, [&toasts](const char *key) { toasts << key; });
    polls->submitVote(pollId, answer, QString());
    QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, 10000);
    QCOMPARE(toasts.constFirst(), toast);
    const bool taken = toast == QLatin1String("_voteSubmitted");
    QCOMPARE(rig.feedback.voteOf(pollId, rig.web.service.issuedUsername()), taken ? answer : QString());
}

// A client keeps each vote under its poll's id, across runs of the server too: a poll
// made after the server started again must not take an id an earlier poll had, or it
// would open as voted.
void tst_PostFeedback::noRunGivesAPollIdTwice()
{
    QStringList ids;
    for (int run = 0; run < 2; ++run) {
        Rig rig;
        QVERIFY(rig.web.isReady());
        for (int poll = 0; poll < 2; ++poll)
            rig.api.start(ApiProcedure::PollCreate,
                          {{QStringLiteral("PollViewResultStatus"), QStringLiteral("1")}, {QStringLiteral("PollData"), teaPoll()}});
        QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.createdPolls().size(), 2, 10000);
        ids << rig.feedback.createdPolls();
    }
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 4);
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

void tst_PostFeedback::eachAccountsViewCountsOnce_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("views");
    QTest::newRow("nobody had seen the post") << R"({"polls":{}})" << 1;
    QTest::newRow("the channel's owner had seen it") << R"({"polls":{},"viewers":{"post1":["u_owner"]}})" << 2;
    QTest::newRow("seen once in a run that kept no viewers")
        << R"({"polls":{},"seen":["post1"]})" << 2;
    QTest::newRow("the user had seen it already") << R"({"polls":{},"viewers":{"post1":["%1"]}})" << 1;
}

// The server counts a post's views by the accounts that reported them: the follower's view
// adds to the owner's (both sides' counters then say two), and the same account reporting
// again, in this run or the next one, adds nothing. What an earlier stack kept still counts.
void tst_PostFeedback::eachAccountsViewCountsOnce()
{
    QFETCH(QString, kept);
    QFETCH(int, views);
    Rig rig;
    QVERIFY(rig.web.isReady());
    const QJsonObject state =
        QJsonDocument::fromJson(kept.arg(rig.web.service.issuedUsername()).toUtf8()).object();
    QVERIFY(rig.feedback.restoreKeptState(state));
    ViewManager viewer;
    viewer.startLoading();
    viewer.setTickInterval(50);
    wire(&viewer, &rig.api);

    QSignalSpy answers(&viewer, &ViewManager::viewGetResults);
    viewer.getViews(LVRequest(QStringLiteral("channel1"), {{QStringLiteral("post1"), QString()}}), true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.feedback.views(QStringLiteral("post1")), views, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(answers.size() >= 2, 10000);
    QCOMPARE(answers.last().at(0).value<LVReply>().views(QStringLiteral("post1")), views);

    // Kept and read back as a stack started again reads it.
    TestHttpServer elsewhere;
    PostFeedbackTestService again(&elsewhere, &rig.web.service);
    QVERIFY(again.restoreKeptState(rig.feedback.keptState()));
    QCOMPARE(again.views(QStringLiteral("post1")), views);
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
