#include "managers/landing/LandingManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/entity/LookupResult.h"
#include "support/EnumNames.h"
#include "support/LogCapture.h"
#include "support/WebApiServerRig.h"
#include "testserver/LandingTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/WebApiMetaTypes.h"

#include <QtTest>

namespace {

using Inputs = QHash<QString, QJsonValue>;

// A page of one slider row under the id.
QJsonObject landingPage(int id)
{
    return LandingTestService::sampleLanding(id, QStringLiteral("http://127.0.0.1:1/market/"), 2);
}

// The landing manager wired to the web API the way the core wires it, against the local
// test server; answers are recorded as "<command> <page id>".
struct Rig {
    Rig()
    {
        web.seedSession();
        QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &AbstractManager::result);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &AbstractManager::processReply);
        QObject::connect(&manager, &CommandReceiver::commandResponse, &manager, [this](Command command, QVariant output) {
            QString text = EnumNames::command(command);
            if (command == CMD_GetLanding)
                text += QLatin1Char(' ') + QString::number(output.value<LandingData>().getLandingPageId());
            else if (command == CMD_GetCategoryItems)
                text += QLatin1Char(' ') + QString::number(output.value<CategoryData>().getCategoryId());
            answers << text;
        });
    }
    // The paths the server was asked, in order.
    QStringList paths() const
    {
        QStringList asked;
        for (const RecordedRequest &request : web.server.requests())
            asked << QString::fromLatin1(request.path);
        return asked;
    }

    WebApiServerRig web;
    LandingTestService landing{&web.server, &web.service};
    KelvaniWebApi api;
    LandingManager manager;
    QStringList answers;
};

} // namespace

// The market's pages over the real web-API road: what the server is asked and what the
// interface is answered.
class tst_LandingManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedLandingAnswersUnchangedForItsExactId();
    void refreshFetchesTheShownLandingAgain();
    void pageWithoutRowsAnswersNothingButKeepsItsId();
    void categoriesAreFetchedEveryTime();
    void lookedUpLinksOpenTheMarketFirst_data();
    void lookedUpLinksOpenTheMarketFirst();
    void idsStayOnePathSegment();
};

void tst_LandingManager::initTestCase()
{
    registerCommandMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
}

// The first request for "3" is fetched and answered with the page; asking "3" again is
// answered from memory without a request, while "03" is another text and is fetched.
void tst_LandingManager::storedLandingAnswersUnchangedForItsExactId()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.landing.setLanding(QStringLiteral("3"), landingPage(3));
    rig.landing.setLanding(QStringLiteral("03"), landingPage(3));

    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("3"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers, QStringList{"CMD_GetLanding 3"}, 10000);
    QCOMPARE(rig.paths(), QStringList{"/landing/getlanding/3/"});

    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("3"));
    QCOMPARE(rig.answers.last(), QStringLiteral("CMD_LandingUnchanged"));
    QCOMPARE(rig.paths().size(), 1);

    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("03"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.size(), 3, 10000);
    QCOMPARE(rig.answers.last(), QStringLiteral("CMD_GetLanding 3"));
    QCOMPARE(rig.paths().last(), QStringLiteral("/landing/getlanding/03/"));
}

// The refresh timer waits until a landing was read, then asks for the shown page by its
// id once per period and answers each fresh read.
void tst_LandingManager::refreshFetchesTheShownLandingAgain()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.manager.setRefreshInterval(100);
    rig.landing.setLanding(QStringLiteral("7"), landingPage(7));
    QVERIFY(!rig.manager.isRefreshing());

    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("7"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.size(), 1, 10000);
    QVERIFY(rig.manager.isRefreshing());
    QTRY_VERIFY_WITH_TIMEOUT(rig.answers.size() >= 3, 10000);
    QCOMPARE(rig.answers.filter(QStringLiteral("CMD_GetLanding 7")).size(), rig.answers.size());
    QCOMPARE(rig.paths().filter(QStringLiteral("/landing/getlanding/7/")).size(), rig.paths().size());
}

// A page without a row to show is not answered, yet its id is remembered: the next request
// for that id is answered unchanged, and there is nothing to refresh.
void tst_LandingManager::pageWithoutRowsAnswersNothingButKeepsItsId()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.landing.setLanding(QStringLiteral("4"),
                           {{"LandingPageId", 4}, {"Rows", QJsonArray{QJsonObject{{"ty", "SLIDER"}, {"Items", QJsonArray()}}}}});
    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("4"));
    QVERIFY(rig.web.server.waitForRequests(1, 10000));
    QTest::qWait(200);
    QVERIFY(rig.answers.isEmpty());
    QVERIFY(!rig.manager.isRefreshing());

    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("4"));
    QCOMPARE(rig.answers, QStringList{"CMD_LandingUnchanged"});
    QCOMPARE(rig.paths().size(), 1);
}

// A category has no shortcut: each request goes to the server and is answered.
void tst_LandingManager::categoriesAreFetchedEveryTime()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.landing.setCategory(QStringLiteral("12"), LandingTestService::sampleCategory(12, QString()));
    rig.manager.processCommand(CMD_GetCategoryItems, QStringLiteral("12"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.size(), 1, 10000);
    rig.manager.processCommand(CMD_GetCategoryItems, QStringLiteral("12"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.size(), 2, 10000);
    QCOMPARE(rig.answers, (QStringList{"CMD_GetCategoryItems 12", "CMD_GetCategoryItems 12"}));
    QCOMPARE(rig.paths(), (QStringList{"/landing/getCategoryItems/12/", "/landing/getCategoryItems/12/"}));
}

// A looked-up market link first brings the market to the front, then asks for its page
// by the "ID" text (a number gives the empty id), whatever page is stored.
void tst_LandingManager::lookedUpLinksOpenTheMarketFirst_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("path");
    QTest::newRow("landing by text") << int(LookupResult::LandingBrowse) << QJsonValue("3") << "/landing/getlanding/3/";
    QTest::newRow("landing by number") << int(LookupResult::LandingBrowse) << QJsonValue(5) << "/landing/getlanding//";
    QTest::newRow("category by text") << int(LookupResult::LandingCategoryBrowse) << QJsonValue("12")
                                      << "/landing/getCategoryItems/12/";
    QTest::newRow("another kind") << int(LookupResult::UserData) << QJsonValue("3") << "";
}

void tst_LandingManager::lookedUpLinksOpenTheMarketFirst()
{
    QFETCH(int, type);
    QFETCH(QJsonValue, id);
    QFETCH(QString, path);
    Rig rig;
    QVERIFY(rig.web.isReady());
    rig.landing.setLanding(QStringLiteral("3"), landingPage(3));
    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("3"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.answers.size(), 1, 10000);
    rig.answers.clear();
    rig.web.server.clearRecords();

    LookupResult result;
    result.setType(type);
    result.setKey(QStringLiteral("k"));
    result.setMetaData({{"ID", id}});
    rig.manager.processLandingLookup(result);
    if (path.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(rig.answers.isEmpty());
        QVERIFY(rig.paths().isEmpty());
        return;
    }
    QCOMPARE(rig.answers.value(0), QStringLiteral("CMD_ShowMarket"));
    QVERIFY(rig.web.server.waitForRequests(1, 10000));
    QCOMPARE(rig.paths(), QStringList{path});
}

// An id from a link or the server is one path segment: a slash reaches the server
// encoded, and an id of dots alone, which the request would send as a step up the path
// ("landing/getlanding/../" reaches "/landing/"), is refused with a warning and never sent.
void tst_LandingManager::idsStayOnePathSegment()
{
    Rig rig;
    QVERIFY(rig.web.isReady());
    LogCapture capture(Logger::Warning);
    rig.manager.processCommand(CMD_GetLanding, QStringLiteral(".."));
    rig.manager.processCommand(CMD_GetCategoryItems, QStringLiteral("."));
    rig.manager.processCommand(CMD_GetLanding, QStringLiteral("../x"));
    rig.manager.processCommand(CMD_GetCategoryItems, QStringLiteral("a/b?c"));
    QVERIFY(rig.web.server.waitForRequests(2, 10000));
    QVERIFY(!rig.web.server.waitForRequests(3, 300));
    QStringList paths = rig.paths();
    paths.sort();
    QCOMPARE(paths, (QStringList{"/landing/getCategoryItems/a%2Fb%3Fc/", "/landing/getlanding/..%2Fx/"}));
    QCOMPARE(paths.last(), QString::fromLatin1(LandingTestService::landingPath("../x")));
    QCOMPARE(capture.linesWith(QStringLiteral("refused for the id")).size(), 2);
}

QTEST_GUILESS_MAIN(tst_LandingManager)
#include "tst_landingmanager.moc"
