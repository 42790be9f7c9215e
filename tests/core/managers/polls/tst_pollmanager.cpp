#include "managers/polls/PollManager.h"
#include "model/message/MessageMetaTypes.h"
#include "support/EnumNames.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/WebApiMetaTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QtTest>

namespace {

using Inputs = QHash<QString, QJsonValue>;

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A results reply as the server sends it, with the user's vote.
QJsonObject resultsReply(const QString &userVote)
{
    QJsonObject result = parse(R"({"LastUpdate":"1700000000","Question":"Tea?","TotalVotes":"3",
                                   "Options":[{"OptionID":"1","Text":"Yes","VotesCount":"2"},
                                              {"OptionID":"2","Text":"No","VotesCount":"1"}]})");
    result.insert(QStringLiteral("UserVote"), userVote);
    return {{QStringLiteral("PollResult"), result}};
}

QString procedureOf(const QList<QVariant> &start)
{
    return EnumNames::procedure(start.at(0).value<ApiProcedure::Type>());
}

// The toasts the manager shows, as their keys.
QStringList *collectToasts(PollManager *manager, QObject *owner)
{
    auto *keys = new QStringList;
    QObject::connect(manager, &PollManager::showToastMessage, owner,
                     [keys](const char *key) { keys->append(QString::fromLatin1(key)); });
    QObject::connect(owner, &QObject::destroyed, [keys] { delete keys; });
    return keys;
}

QString pollIdOf(const QList<QVariant> &start)
{
    return start.at(1).value<Inputs>().value(ApiKeys::PollID).toString();
}

} // namespace

class tst_PollManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void resultsAreRead_data();
    void resultsAreRead();
    void incompleteResultsAreDropped_data();
    void incompleteResultsAreDropped();
    void eachResultNamesThePollAskedAbout();
    void userVoteOfResultsIsStoredBeforeResults();
    void aShownPollLearnsTheVoteOnce_data();
    void aShownPollLearnsTheVoteOnce();
    void successfulVoteIsStoredBeforeItIsAnnounced();
    void secondVoteWaitsAndStoresItsOwnAnswer();
    void pollErrorsShowTheirToast_data();
    void pollErrorsShowTheirToast();
    void requestsCarryTheirInputs_data();
    void requestsCarryTheirInputs();
    void logoutFromTheCoreThreadRemovesVotesOnTheManagersThread();
    void serverResetRemovesVotes();

private:
    PollManager *manager() { return PollManager::instance(); }
};

void tst_PollManager::initTestCase()
{
    registerMessageMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
}

void tst_PollManager::cleanup()
{
    manager()->removeAllDbs();
    PollManager::deleteInstance();
}

// The widgets draw counts and times from these fields; the server has sent them both as
// digit texts and as whole numbers, and options must come in the order of their id text.
void tst_PollManager::resultsAreRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("lastUpdate");
    QTest::addColumn<int>("totalVotes");
    QTest::addColumn<QStringList>("options");   // "id:text:votes" in map order

    QTest::newRow("digit texts")
            << QByteArray(R"({"LastUpdate":"77","Question":"Q","TotalVotes":"12","UserVote":"",
                             "Options":[{"OptionID":"1","Text":"a","VotesCount":"12"}]})")
            << 77 << 12 << QStringList{"1:a:12"};
    QTest::newRow("whole numbers read like digit texts")
            << QByteArray(R"({"LastUpdate":77,"Question":"Q","TotalVotes":12,"UserVote":"",
                             "Options":[{"OptionID":"1","Text":"a","VotesCount":12}]})")
            << 77 << 12 << QStringList{"1:a:12"};
    QTest::newRow("fractions and words read as 0")
            << QByteArray(R"({"LastUpdate":1.5,"Question":"Q","TotalVotes":"12a","UserVote":"",
                             "Options":[{"OptionID":"1","Text":"a","VotesCount":true}]})")
            << 0 << 0 << QStringList{"1:a:0"};
    QTest::newRow("ids in text order, a repeated id keeps the later, non-objects skipped")
            << QByteArray(R"({"LastUpdate":"1","Question":"Q","TotalVotes":"0","UserVote":"",
                             "Options":[{"OptionID":"2","Text":"two"},{"OptionID":"10","Text":"ten"},7,
                                        {"OptionID":"1","Text":"one"},{"OptionID":"2","Text":"TWO"}]})")
            << 1 << 0 << QStringList{"1:one:0", "10:ten:0", "2:TWO:0"};
}

void tst_PollManager::resultsAreRead()
{
    QFETCH(QByteArray, json);
    QFETCH(int, lastUpdate);
    QFETCH(int, totalVotes);
    QFETCH(QStringList, options);

    QSignalSpy results(manager(), &PollManager::resultsReady);
    manager()->getResults(QStringLiteral("p1"));
    manager()->processReply(ApiProcedure::PollResults,
                            {{QStringLiteral("PollResult"), QJsonDocument::fromJson(json).object()}});
    QCOMPARE(results.count(), 1);
    const PollResult result = results.first().at(0).value<PollResult>();
    QCOMPARE(result.pollId(), QStringLiteral("p1"));
    QCOMPARE(result.lastUpdate(), lastUpdate);
    QCOMPARE(result.question(), QStringLiteral("Q"));
    QCOMPARE(result.totalVotes(), totalVotes);
    QStringList read;
    const QMap<QString, PollResultOption> map = result.options();
    for (const PollResultOption &option : map)
        read << QStringLiteral("%1:%2:%3").arg(option.optionId(), option.text()).arg(option.votesCount());
    QCOMPARE(read, options);
}

// A reply the widgets cannot draw must not reach them, nor store a vote.
void tst_PollManager::incompleteResultsAreDropped_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("no PollResult") << QByteArray(R"({"Other":1})");
    QTest::newRow("no UserVote") << QByteArray(R"({"PollResult":{"LastUpdate":"1","Question":"Q",
                                                  "TotalVotes":"1","Options":[]}})");
    QTest::newRow("Options not an array") << QByteArray(R"({"PollResult":{"LastUpdate":"1","Question":"Q",
                                                  "TotalVotes":"1","Options":{},"UserVote":"1"}})");
    QTest::newRow("no LastUpdate") << QByteArray(R"({"PollResult":{"Question":"Q","TotalVotes":"1",
                                                  "Options":[],"UserVote":"1"}})");
}

void tst_PollManager::incompleteResultsAreDropped()
{
    QFETCH(QByteArray, reply);
    QSignalSpy results(manager(), &PollManager::resultsReady);
    QSignalSpy votes(manager(), &PollManager::voteSubmitted);
    manager()->getResults(QStringLiteral("p2"));
    manager()->processReply(ApiProcedure::PollResults, QJsonDocument::fromJson(reply).object());
    QCOMPARE(results.count(), 0);
    QCOMPARE(votes.count(), 0);
    QString stored;
    QVERIFY(!manager()->storedValue(QStringLiteral("p2"), stored));
}

// The server's answer names no poll: with two polls on screen each must get its own
// results, so one request is out at a time and answers go to the poll asked about.
void tst_PollManager::eachResultNamesThePollAskedAbout()
{
    QSignalSpy starts(manager(), &AbstractManager::start);
    QSignalSpy results(manager(), &PollManager::resultsReady);
    manager()->getResults(QStringLiteral("pa"));
    manager()->getResults(QStringLiteral("pb"));
    manager()->getResults(QStringLiteral("pb"));
    QCOMPARE(starts.count(), 1);
    QCOMPARE(pollIdOf(starts.at(0)), QStringLiteral("pa"));

    manager()->result(ApiProcedure::PollResults, ApiResultCode::Success);
    manager()->processReply(ApiProcedure::PollResults, resultsReply(QString()));
    QCOMPARE(starts.count(), 2);
    QCOMPARE(pollIdOf(starts.at(1)), QStringLiteral("pb"));
    manager()->result(ApiProcedure::PollResults, ApiResultCode::Success);
    manager()->processReply(ApiProcedure::PollResults, resultsReply(QString()));

    QCOMPARE(results.count(), 2);
    QCOMPARE(results.at(0).at(0).value<PollResult>().pollId(), QStringLiteral("pa"));
    QCOMPARE(results.at(1).at(0).value<PollResult>().pollId(), QStringLiteral("pb"));
    QCOMPARE(starts.count(), 2);
}

// A vote the server reports (cast on another device) marks the poll as voted before the
// widgets redraw with the results; an empty vote stores nothing.
void tst_PollManager::userVoteOfResultsIsStoredBeforeResults()
{
    QStringList order;
    // The singleton outlives this test: listen only while it runs.
    QObject listening;
    connect(manager(), &PollManager::voteSubmitted, &listening, [&order](const QString &poll, const QString &vote) {
        QString stored;
        PollManager::instance()->storedValue(poll, stored);
        order << QStringLiteral("vote %1 %2 stored %3").arg(poll, vote, stored);
    });
    connect(manager(), &PollManager::resultsReady, &listening, [&order](const PollResult &result) {
        order << QStringLiteral("results %1").arg(result.pollId());
    });
    manager()->getResults(QStringLiteral("p3"));
    manager()->processReply(ApiProcedure::PollResults, resultsReply(QStringLiteral("1,2")));
    manager()->getResults(QStringLiteral("p4"));
    manager()->processReply(ApiProcedure::PollResults, resultsReply(QString()));
    QCOMPARE(order, (QStringList{"vote p3 1,2 stored 1,2", "results p3", "results p4"}));
    QString stored;
    QVERIFY(!manager()->storedValue(QStringLiteral("p4"), stored));
}

// A poll shown without a stored vote (after a new sign-in the store is empty) asks the
// server once a run what the user voted, and the vote is marked at once; a refusal of that
// unasked request shows no toast, while the same refusal after a click on "Results" does.
// Before, one's own vote stayed unshown until "Results" was opened.
void tst_PollManager::aShownPollLearnsTheVoteOnce_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("userVote");
    QTest::addColumn<QString>("stored");
    QTest::newRow("the vote comes back") << int(ApiResultCode::Success) << "2" << "2";
    QTest::newRow("no vote yet") << int(ApiResultCode::Success) << "" << "";
    QTest::newRow("results refused") << int(ApiResultCode::PollResultDisabled) << "" << "";
}

void tst_PollManager::aShownPollLearnsTheVoteOnce()
{
    QFETCH(int, code);
    QFETCH(QString, userVote);
    QFETCH(QString, stored);
    QObject owner;
    const QStringList &toasts = *collectToasts(manager(), &owner);
    QSignalSpy starts(manager(), &AbstractManager::start);
    QSignalSpy votes(manager(), &PollManager::voteSubmitted);
    manager()->learnVote(QStringLiteral("p9"));
    manager()->learnVote(QStringLiteral("p9"));
    QCOMPARE(starts.count(), 1);
    QCOMPARE(procedureOf(starts.at(0)), QStringLiteral("PollResults"));
    QCOMPARE(pollIdOf(starts.at(0)), QStringLiteral("p9"));
    manager()->result(ApiProcedure::PollResults, code);
    if (code == ApiResultCode::Success)
        manager()->processReply(ApiProcedure::PollResults, resultsReply(userVote));
    QCOMPARE(toasts, QStringList());
    QCOMPARE(votes.count(), stored.isEmpty() ? 0 : 1);
    QString kept;
    QCOMPARE(manager()->storedValue(QStringLiteral("p9"), kept), !stored.isEmpty());
    QCOMPARE(kept, stored);

    // Shown again in this run: not asked again. Asked by the user: asked, and told.
    manager()->learnVote(QStringLiteral("p9"));
    QCOMPARE(starts.count(), 1);
    manager()->getResults(QStringLiteral("p9"));
    QCOMPARE(starts.count(), 2);
    manager()->result(ApiProcedure::PollResults, ApiResultCode::PollResultDisabled);
    QCOMPARE(toasts, QStringList{"_resultDisabled"});
}

// On success the toast comes with the outcome and the vote is stored then, before the
// reply announces it, so a widget reading the store on the announcement finds it.
void tst_PollManager::successfulVoteIsStoredBeforeItIsAnnounced()
{
    QSignalSpy starts(manager(), &AbstractManager::start);
    QObject owner;
    const QStringList &toasts = *collectToasts(manager(), &owner);
    QSignalSpy votes(manager(), &PollManager::voteSubmitted);
    manager()->submitVote(QStringLiteral("p5"), QStringLiteral("2"), QString());
    QCOMPARE(starts.count(), 1);
    QCOMPARE(procedureOf(starts.first()), QStringLiteral("PollVote"));
    QCOMPARE(starts.first().at(1).value<Inputs>().value(ApiKeys::VoteData).toObject(),
             parse(R"({"QuestionAnswer":"2","QuestionComment":""})"));

    manager()->result(ApiProcedure::PollVote, ApiResultCode::Success);
    QCOMPARE(toasts, QStringList{"_voteSubmitted"});
    QString stored;
    QVERIFY(manager()->storedValue(QStringLiteral("p5"), stored));
    QCOMPARE(stored, QStringLiteral("2"));
    QCOMPARE(votes.count(), 0);

    manager()->processReply(ApiProcedure::PollVote, {});
    QCOMPARE(votes.count(), 1);
    QCOMPARE(votes.first(), (QList<QVariant>{QStringLiteral("p5"), QStringLiteral("2")}));
}

// Two votes before the first answer: each outcome belongs to its own vote, so the store
// ends with the second answer and a refused vote stores nothing.
void tst_PollManager::secondVoteWaitsAndStoresItsOwnAnswer()
{
    QSignalSpy starts(manager(), &AbstractManager::start);
    QSignalSpy votes(manager(), &PollManager::voteSubmitted);
    manager()->submitVote(QStringLiteral("p6"), QStringLiteral("1"), QString());
    manager()->submitVote(QStringLiteral("p6"), QStringLiteral("3"), QString());
    manager()->submitVote(QStringLiteral("p7"), QStringLiteral("1"), QString());
    QCOMPARE(starts.count(), 1);

    manager()->result(ApiProcedure::PollVote, ApiResultCode::Success);
    manager()->processReply(ApiProcedure::PollVote, {});
    QCOMPARE(starts.count(), 2);
    manager()->result(ApiProcedure::PollVote, ApiResultCode::Success);
    QString stored;
    QVERIFY(manager()->storedValue(QStringLiteral("p6"), stored));
    QCOMPARE(stored, QStringLiteral("3"));
    manager()->processReply(ApiProcedure::PollVote, {});
    QCOMPARE(starts.count(), 3);
    QCOMPARE(pollIdOf(starts.at(2)), QStringLiteral("p7"));
    manager()->result(ApiProcedure::PollVote, ApiResultCode::AlreadyVoted);
    QVERIFY(!manager()->storedValue(QStringLiteral("p7"), stored));
    QCOMPARE(votes.count(), 2);
    QCOMPARE(votes.at(1), (QList<QVariant>{QStringLiteral("p6"), QStringLiteral("3")}));
}

// Every poll refusal tells the user why, whichever poll procedure it answered; other
// codes and a success of another procedure show nothing.
void tst_PollManager::pollErrorsShowTheirToast_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toast");
    QTest::newRow("350") << "PollResults" << int(ApiResultCode::PollNotFound) << "_pollNotFound";
    QTest::newRow("351") << "PollVote" << int(ApiResultCode::PollDisabled) << "_pollDisabled";
    QTest::newRow("352") << "PollCreate" << int(ApiResultCode::InvalidPollData) << "_invalidPollData";
    QTest::newRow("353") << "PollVote" << int(ApiResultCode::AlreadyVoted) << "_alreadyVoted";
    QTest::newRow("354") << "PollVote" << int(ApiResultCode::NotAllowedToVote) << "_notAllowedToVote";
    QTest::newRow("355") << "PollVote" << int(ApiResultCode::InvalidVoteData) << "_invalidVoteData";
    QTest::newRow("356") << "PollResults" << int(ApiResultCode::PollResultDisabled) << "_resultDisabled";
    QTest::newRow("357 is no poll error") << "PollVote" << 357 << "";
    QTest::newRow("success of another procedure") << "PollResults" << int(ApiResultCode::Success) << "";
    QTest::newRow("client failure") << "PollVote" << int(ApiResultCode::ClientFailure) << "";
}

void tst_PollManager::pollErrorsShowTheirToast()
{
    QFETCH(QString, procedure);
    QFETCH(int, code);
    QFETCH(QString, toast);
    QObject owner;
    const QStringList &toasts = *collectToasts(manager(), &owner);
    QSignalSpy votes(manager(), &PollManager::voteSubmitted);
    manager()->submitVote(QStringLiteral("p8"), QStringLiteral("1"), QString());
    manager()->result(EnumNames::procedureNamed(procedure), code);
    QCOMPARE(toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    QString stored;
    QVERIFY(!manager()->storedValue(QStringLiteral("p8"), stored));
    QCOMPARE(votes.count(), 0);
}

// The other poll requests carry exactly the fields their procedures sign.
void tst_PollManager::requestsCarryTheirInputs_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QByteArray>("inputs");
    QTest::newRow("view result token") << 0 << "PollViewResultsToken" << QByteArray(R"({"PollID":"p9"})");
    QTest::newRow("change status") << 1 << "PollChangeStatus"
                                   << QByteArray(R"({"PollID":"p9","NewPollStatus":"0","NewViewResultStatus":"1"})");
    QTest::newRow("create, results visible") << 2 << "PollCreate" << QByteArray(R"({"PollViewResultStatus":"1"})");
    QTest::newRow("create, results hidden") << 3 << "PollCreate" << QByteArray(R"({"PollViewResultStatus":"0"})");
}

void tst_PollManager::requestsCarryTheirInputs()
{
    QFETCH(int, which);
    QFETCH(QString, procedure);
    QFETCH(QByteArray, inputs);
    QSignalSpy starts(manager(), &AbstractManager::start);
    const PollData poll(QStringLiteral("radio"), QStringLiteral("Tea?"), {QStringLiteral("Yes"), QStringLiteral("No")});
    switch (which) {
    case 0:
        manager()->getViewResultToken(QStringLiteral("p9"));
        break;
    case 1:
        manager()->changePollStatus(QStringLiteral("p9"), QStringLiteral("0"), QStringLiteral("1"));
        break;
    default:
        manager()->createPoll(poll, which == 2);
        break;
    }
    QCOMPARE(starts.count(), 1);
    QCOMPARE(procedureOf(starts.first()), procedure);
    QJsonObject sent;
    const Inputs given = starts.first().at(1).value<Inputs>();
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        sent.insert(it.key(), it.value());
    QJsonObject expected = QJsonDocument::fromJson(inputs).object();
    if (which >= 2) {
        QCOMPARE(sent.value(ApiKeys::PollData).toObject(), poll.toJson());
        expected.insert(ApiKeys::PollData, poll.toJson());
    }
    QCOMPARE(sent, expected);
}

// Logout runs on the core thread while a poll widget may be reading the store: the
// removal waits for the manager's own thread, and then the votes are gone.
void tst_PollManager::logoutFromTheCoreThreadRemovesVotesOnTheManagersThread()
{
    manager()->storeVote(QStringLiteral("p10"), QStringLiteral("1"));
    PollManager *poll = manager();
    QThread *core = QThread::create([poll] { poll->removeAllDbs(); });
    core->start();
    QVERIFY(core->wait(5000));
    delete core;
    QString stored;
    QVERIFY(manager()->storedValue(QStringLiteral("p10"), stored));
    QTRY_VERIFY(!manager()->storedValue(QStringLiteral("p10"), stored));
    QVERIFY(!QDir(DataBase::databasePath(QStringLiteral("pollManagerDB_"), true)).exists());

    // The next session's votes are kept again.
    manager()->storeVote(QStringLiteral("p11"), QStringLiteral("2"));
    QVERIFY(manager()->storedValue(QStringLiteral("p11"), stored));
}

// A server-ordered reset leaves no vote of the old session behind and reports its part.
void tst_PollManager::serverResetRemovesVotes()
{
    manager()->storeVote(QStringLiteral("p12"), QStringLiteral("1"));
    QSignalSpy knocked(manager(), &AbstractManager::knockFinished);
    manager()->knockStart();
    QCOMPARE(knocked.count(), 1);
    QString stored;
    QVERIFY(!manager()->storedValue(QStringLiteral("p12"), stored));
}

QTEST_GUILESS_MAIN(tst_PollManager)
#include "tst_pollmanager.moc"
