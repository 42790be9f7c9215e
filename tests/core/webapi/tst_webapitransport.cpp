#include "WebApiRig.h"

#include "localstack/PortReservation.h"
#include "runtime/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/ManualRetryClock.h"
#include "support/TestSupport.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiRequestController.h"
#include "webapi/ApiResultCode.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "webapi/ReplyBounds.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QJsonArray>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

using Inputs = QHash<QString, QJsonValue>;

const int kShortTimeoutMs = 800;
const int kShortRetryMs = 200;

QString setting(const QString &key)
{
    QString value;
    SettingsStore::instance()->getSetting(key, value);
    return value;
}

bool hasSetting(const QString &key)
{
    QString value;
    return SettingsStore::instance()->getSetting(key, value);
}

QJsonObject withCode(QJsonObject reply, const QJsonValue &code)
{
    reply.insert(ApiKeys::ResultCode, code);
    return reply;
}

// Everything logged while a test runs, debug diagnostics included.
QStringList &loggedLines()
{
    static QStringList lines;
    return lines;
}

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines().append(message);
}

// A signed-in session with the server's nonce and time of a registration, so that every
// sign-in procedure can be built.
void seedSignIn(WebApiRig &rig)
{
    rig.seedSession();
    for (const QString &key : {QStringLiteral("ServerTimestamp"), QStringLiteral("ServerNonce")})
        SettingsStore::instance()->setSetting(key, QStringLiteral("1"));
}

QList<qint64> gaps(const QList<RecordedRequest> &requests)
{
    QList<qint64> found;
    for (int i = 1; i < requests.size(); ++i)
        found.append(requests.at(i).receivedAtMs - requests.at(i - 1).receivedAtMs);
    return found;
}

// A signed-in web API whose conversation list fails with an HTTP status, and a procedure
// handler on it whose waits are kept by the test's clock.
struct ClockedWebApi {
    static constexpr char kPath[] = "/CAPI/Conversation/List/";

    explicit ClockedWebApi(int failure)
    {
        rig.seedSession();
        rig.server.setRoute(kPath, ScriptedReply::raw("{}", failure));
        handler.setRetryClock(&clock);
        rig.watch(&handler);
    }

    WebApiRig rig;
    ManualRetryClock clock;
    ProcedureHandler handler;
};

} // namespace

class tst_WebApiTransport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replyCodes_data();
    void replyCodes();
    void savedValueNotTextKeepsOldSettings_data();
    void savedValueNotTextKeepsOldSettings();
    void restartKeepsRetriesAndIsBounded_data();
    void restartKeepsRetriesAndIsBounded();
    void serverResetDropsWaitingRequests();

    void twentyControllersThenTheQueue();
    void singleFlight_data();
    void singleFlight();
    void unsendableRequestFreesItsController_data();
    void unsendableRequestFreesItsController();

    void retrySeries_data();
    void retrySeries();
    void vitalProcedureIsNeverGivenUp();
    void failingServiceIsAskedLessOften();
    void retryAtTheRealInterval();
    void userPressWaitsItsOwnSeries_data();
    void userPressWaitsItsOwnSeries();
    void replySizeCapsFollowTheProcedure_data();
    void replySizeCapsFollowTheProcedure();

    void tokenFromActivation_data();
    void tokenFromActivation();

    void signInEndToEnd();
    void diagnosticsKeepSecretsOut();
    void removeAllDataKeepsToItsOwnFolders_data();
    void removeAllDataKeepsToItsOwnFolders();
    void acceptedDeviceIdIsStored();
    void deactivationLogsOut();
    void signedInNeedsNameAndToken_data();
    void signedInNeedsNameAndToken();
};

void tst_WebApiTransport::init()
{
    SettingsStore::instance()->removeAll();
    // The store reopens on its next save and reads what is stored: reopen before seeding.
    SettingsStore::instance()->saveSettings();
    ApiRequestController::setIntervalsForTesting(kShortTimeoutMs, kShortRetryMs);
}

void tst_WebApiTransport::cleanup()
{
    ApiRequestController::restoreIntervals();
}

// ---- Result codes ----

void tst_WebApiTransport::replyCodes_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("savedCredit");

    const auto card = [](const QJsonObject &reply) { return ScriptedReply::json(reply); };
    const QJsonObject fullCard{{ApiKeys::Username, "u_test"}, {QStringLiteral("Credit"), "7"}};
    const int userCard = ApiProcedure::UserCard;
    QTest::newRow("200 with its keys: saved, reported, then the reply")
            << userCard << QByteArray("/card/") << card(withCode(fullCard, 200))
            << QStringList{"replyPack", "result:4:200", "replyReport:4"} << "7";
    QTest::newRow("200 missing a required key is the client's 100")
            << userCard << QByteArray("/card/")
            << card(withCode({{QStringLiteral("Credit"), "7"}}, 200))
            << QStringList{"replyPack", "result:4:100"} << "";
    QTest::newRow("a saved value that is no text is the client's 100")
            << userCard << QByteArray("/card/")
            << card(withCode({{ApiKeys::Username, "u"}, {QStringLiteral("Credit"), 7}}, 200))
            << QStringList{"replyPack", "result:4:100"} << "";
    QTest::newRow("a code as text reads 0") << userCard << QByteArray("/card/")
            << card(withCode(fullCard, "200")) << QStringList{"replyPack", "result:4:0"} << "";
    QTest::newRow("a fractional code reads 0") << userCard << QByteArray("/card/")
            << card(withCode(fullCard, 200.5)) << QStringList{"replyPack", "result:4:0"} << "";
    QTest::newRow("a body that is no JSON reads 0") << userCard << QByteArray("/card/")
            << ScriptedReply::raw("<html>busy</html>") << QStringList{"replyPack", "result:4:0"} << "";
    QTest::newRow("311 is reported") << userCard << QByteArray("/card/") << card(withCode({}, 311))
            << QStringList{"replyPack", "result:4:311"} << "";
    QTest::newRow("315 is reported") << userCard << QByteArray("/card/") << card(withCode({}, 315))
            << QStringList{"replyPack", "result:4:315"} << "";
    QTest::newRow("client country: its prefix before the result")
            << int(ApiProcedure::ClientCountry) << QByteArray("/client_country/")
            << card(withCode({{QStringLiteral("CountryCode"), "IR"}, {ApiKeys::CountryPrefix, "98"}}, 200))
            << QStringList{"replyPack", "countryPrefix:98", "result:5:200", "replyReport:5"} << "";
    QTest::newRow("deactivation: the signal before the result")
            << int(ApiProcedure::DeactivateUser) << QByteArray("/deactivation/") << card(withCode({}, 200))
            << QStringList{"replyPack", "userDeactivated", "result:7:200", "replyReport:7"} << "";
    QTest::newRow("knock: new name stored, restart asked, then reported")
            << int(ApiProcedure::Knock) << QByteArray("/Hey/knock/")
            << card(withCode({{ApiKeys::NewData, "u_renamed"}}, 200))
            << QStringList{"replyPack", "restart", "result:77:200", "replyReport:77"} << "";
    QTest::newRow("a failed knock says nothing") << int(ApiProcedure::Knock) << QByteArray("/Hey/knock/")
            << card(withCode({}, 500)) << QStringList{"replyPack"} << "";
}

void tst_WebApiTransport::replyCodes()
{
    QFETCH(int, procedure);
    QFETCH(QByteArray, path);
    QFETCH(ScriptedReply, reply);
    QFETCH(QStringList, events);
    QFETCH(QString, savedCredit);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    rig.server.enqueue(path, reply);
    ProcedureHandler handler;
    rig.watch(&handler);
    handler.start(ApiProcedure::Type(procedure));
    QVERIFY(rig.server.waitForRequests(1));
    // Every reply is first echoed as "replyPack"; the rest of its handling follows in the
    // same turn, so once it is there the road is complete.
    QVERIFY(rig.waitForEvent(QStringLiteral("replyPack")));
    QCOMPARE(rig.events, events);
    QCOMPARE(setting(QStringLiteral("Credit")), savedCredit);
    if (procedure == ApiProcedure::Knock && events.size() > 1)
        QCOMPARE(setting(ApiKeys::Username), QStringLiteral("u_renamed"));
}

// A reply whose saved key holds a number, an object or null is malformed: the request
// fails with the client's 100 and the saved setting keeps its old value.
void tst_WebApiTransport::savedValueNotTextKeepsOldSettings_data()
{
    QTest::addColumn<QJsonValue>("credit");
    QTest::newRow("number") << QJsonValue(7);
    QTest::newRow("object") << QJsonValue(QJsonObject{{"amount", "7"}});
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
}

void tst_WebApiTransport::savedValueNotTextKeepsOldSettings()
{
    QFETCH(QJsonValue, credit);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    SettingsStore::instance()->setSetting(QStringLiteral("Credit"), QStringLiteral("5"));
    rig.server.enqueue("/card/", ScriptedReply::json(withCode(
            {{ApiKeys::Username, "u_test"}, {QStringLiteral("Credit"), credit}}, 200)));
    ProcedureHandler handler;
    rig.watch(&handler);
    handler.start(ApiProcedure::UserCard);
    QTRY_COMPARE(rig.events, (QStringList{"replyPack", "result:4:100"}));
    QCOMPARE(setting(QStringLiteral("Credit")), QStringLiteral("5"));
}

void tst_WebApiTransport::restartKeepsRetriesAndIsBounded_data()
{
    QTest::addColumn<int>("restarts");
    QTest::addColumn<int>("sends");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("one restart, then success") << 1 << 2 << "result:4:200";
    QTest::newRow("a server stuck on 314 gets a bounded number")
            << 100 << 1 + ProcedureHandler::kMaxRestarts << "result:4:100";
}

void tst_WebApiTransport::restartKeepsRetriesAndIsBounded()
{
    QFETCH(int, restarts);
    QFETCH(int, sends);
    QFETCH(QString, outcome);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    // The first send fails, so the restarts carry one retry.
    rig.server.enqueue("/card/", ScriptedReply::raw("{}", 500));
    for (int i = 0; i < restarts; ++i)
        rig.server.enqueue("/card/", ScriptedReply::json({{ApiKeys::ResultCode, 314}}));
    ProcedureHandler handler;
    rig.watch(&handler);
    handler.start(ApiProcedure::UserCard);
    QVERIFY(rig.waitForEvent(outcome, 10000));
    QTest::qWait(300);
    QCOMPARE(rig.results(), QStringList{outcome});
    QCOMPARE(rig.server.requestsTo("/card/").size(), 1 + sends);
    // A restart is sent at once, not after a retry delay.
    const QList<qint64> between = gaps(rig.server.requestsTo("/card/"));
    for (int i = 1; i < between.size(); ++i)
        QVERIFY2(between.at(i) < kShortRetryMs, qPrintable(QString::number(between.at(i))));
}

void tst_WebApiTransport::serverResetDropsWaitingRequests()
{
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    rig.server.setRoute("/lookup/", ScriptedReply::silence());
    rig.server.enqueue("/card/", ScriptedReply::json({{ApiKeys::ResultCode, 950}}).delayed(200));
    ApiRequestController::setIntervalsForTesting(60000, 60000);
    ProcedureHandler handler;
    rig.watch(&handler);
    handler.start(ApiProcedure::UserCard);
    for (int i = 0; i < ProcedureHandler::kControllerCount + 2; ++i)
        handler.start(ApiProcedure::Lookup, Inputs{{ApiKeys::Key, QString::number(i)}});
    QVERIFY(rig.waitForEvent(QStringLiteral("knockStart")));
    QTest::qWait(300);
    QCOMPARE(rig.events, (QStringList{"replyPack", "knockStart"}));
    // 19 lookups were on controllers; the three that waited are gone without a result.
    QCOMPARE(rig.server.requestsTo("/lookup/").size(), ProcedureHandler::kControllerCount - 1);
    // The handler keeps no reset state: it takes new requests at once.
    handler.start(ApiProcedure::UserCard);
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::UserCard, 200)));
}

// ---- Queue and dispatch ----

void tst_WebApiTransport::twentyControllersThenTheQueue()
{
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    // The first twenty answer one by one, 120 ms apart, so each freed controller's next
    // request reaches the server before the one after it; none of them times out.
    ApiRequestController::setIntervalsForTesting(5000, kShortRetryMs);
    qint64 firstArrival = -1;
    rig.server.setRoute("/lookup/", [&firstArrival](const RecordedRequest &request) {
        if (firstArrival < 0)
            firstArrival = request.receivedAtMs;
        const int key = request.json().value(ApiKeys::Key).toString().toInt();
        const qint64 answerAt = firstArrival + 300 + 120 * key;
        const int delay = key < 20 ? int(qMax<qint64>(0, answerAt - request.receivedAtMs)) : 0;
        return ScriptedReply::json({{ApiKeys::ResultCode, 200}}).delayed(delay);
    });
    ProcedureHandler handler;
    rig.watch(&handler);
    for (int i = 0; i < 25; ++i)
        handler.start(ApiProcedure::Lookup, Inputs{{ApiKeys::Key, QString::number(i)}});
    QVERIFY(rig.server.waitForRequests(20));
    QTest::qWait(150);
    QCOMPARE(rig.server.requests().size(), 20);
    QVERIFY(rig.results().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(rig.results().size(), 25, 5000);
    QStringList order;
    for (const RecordedRequest &request : rig.server.requests())
        order.append(request.json().value(ApiKeys::Key).toString());
    QStringList expected;
    for (int i = 0; i < 25; ++i)
        expected.append(QString::number(i));
    QCOMPARE(order.mid(20), expected.mid(20));
    QCOMPARE(rig.results().count(resultEvent(ApiProcedure::Lookup, 200)), 25);
}

void tst_WebApiTransport::singleFlight_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("sendsWhileRunning");
    QTest::newRow("a second salam is dropped") << int(ApiProcedure::Salam) << QByteArray("/salam/") << 1;
    QTest::newRow("a second conversation list is dropped")
            << int(ApiProcedure::ConversationList) << QByteArray("/CAPI/Conversation/List/") << 1;
    QTest::newRow("a second channel list is served")
            << int(ApiProcedure::ChannelList) << QByteArray("/GAPI/channels/list/") << 2;
}

void tst_WebApiTransport::singleFlight()
{
    QFETCH(int, procedure);
    QFETCH(QByteArray, path);
    QFETCH(int, sendsWhileRunning);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    ProcedureHandler handler;
    rig.watch(&handler);
    const auto type = ApiProcedure::Type(procedure);
    // Hold the first answer back so the second request meets it running.
    rig.server.enqueue(path, ScriptedReply::json({{ApiKeys::ResultCode, 500}}).delayed(300));
    const LogCapture log(Logger::Warning);
    handler.start(type);
    handler.start(type);
    // A refused request leaves a warning that names it.
    QCOMPARE(log.linesWith(ApiProcedure::displayName(type) + QStringLiteral(" refused")).size(),
             2 - sendsWhileRunning);
    QTRY_COMPARE_WITH_TIMEOUT(rig.results().size(), sendsWhileRunning, 5000);
    QTest::qWait(200);
    QCOMPARE(rig.server.requestsTo(path).size(), sendsWhileRunning);
    // Once the first is over, a new one is taken.
    handler.start(type);
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.requestsTo(path).size(), sendsWhileRunning + 1, 5000);
}

void tst_WebApiTransport::unsendableRequestFreesItsController_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("a procedure without a path") << int(ApiProcedure::RemoveAllSettings) << true;
    QTest::newRow("a body that cannot be built (no session)") << int(ApiProcedure::UserCard) << false;
}

void tst_WebApiTransport::unsendableRequestFreesItsController()
{
    QFETCH(int, procedure);
    QFETCH(bool, signedIn);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    if (signedIn)
        rig.seedSession();
    ProcedureHandler handler;
    rig.watch(&handler);
    // A value not yet saved: it reaches the database only if something saves the store.
    const QString probe = QStringLiteral("UnsavedProbe");
    SettingsStore::instance()->setSetting(probe, QStringLiteral("1"));
    const int count = ProcedureHandler::kControllerCount + 3;
    for (int i = 0; i < count; ++i)
        handler.start(ApiProcedure::Type(procedure));
    // Nothing is reported while the caller is still inside start().
    QVERIFY(rig.results().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(rig.results().size(), count, 3000);
    QCOMPARE(rig.results().count(resultEvent(ApiProcedure::Type(procedure), 100)), count);
    QVERIFY(rig.server.requests().isEmpty());
    // A request that never goes out leaves the settings store as it found it.
    SettingsStore::instance()->reloadSettings();
    QVERIFY(!hasSetting(probe));
}

// ---- Retries ----

void tst_WebApiTransport::retrySeries_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<ScriptedReply>("failure");
    QTest::addColumn<int>("sends");
    // Qt itself sends once more on a connection dropped before any answer, so the
    // network failures here are error statuses.
    QTest::newRow("register: two sends, then 100") << int(ApiProcedure::Register)
            << QByteArray("/register/") << ScriptedReply::raw("{}", 500) << 2;
    QTest::newRow("activation: two sends, then 100") << int(ApiProcedure::Activation)
            << QByteArray("/activation/") << ScriptedReply::raw("", 500) << 2;
    QTest::newRow("a standard procedure: four sends, then 100") << int(ApiProcedure::UserCard)
            << QByteArray("/card/") << ScriptedReply::raw("{}", 503) << 4;
    QTest::newRow("time-outs count as failures") << int(ApiProcedure::UserCard)
            << QByteArray("/card/") << ScriptedReply::silence() << 4;
    QTest::newRow("an empty reply counts as a failure") << int(ApiProcedure::UserCard)
            << QByteArray("/card/") << ScriptedReply::raw("") << 4;
    // The same reply would come again: one send, then 100.
    QTest::newRow("a reply declared past the size limit fails at once")
            << int(ApiProcedure::Register) << QByteArray("/register/")
            << ScriptedReply::stream(200 * 1024 * 1024) << 1;
}

void tst_WebApiTransport::retrySeries()
{
    QFETCH(int, procedure);
    QFETCH(QByteArray, path);
    QFETCH(ScriptedReply, failure);
    QFETCH(int, sends);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    seedSignIn(rig);
    rig.server.setRoute(path, failure);
    ProcedureHandler handler;
    rig.watch(&handler);
    const auto type = ApiProcedure::Type(procedure);
    handler.start(type, Inputs{{ApiKeys::PhoneNo, "98912"}, {ApiKeys::PinCode, "1"}});
    QVERIFY(rig.waitForEvent(resultEvent(type, 100), 10000));
    QTest::qWait(kShortRetryMs + kShortTimeoutMs);
    QCOMPARE(rig.results(), QStringList{resultEvent(type, 100)});
    const QList<RecordedRequest> sent = rig.server.requestsTo(path);
    QCOMPARE(sent.size(), sends);
    QSet<QString> requestIds;
    for (const RecordedRequest &request : sent)
        requestIds.insert(request.json().value(ApiKeys::RequestId).toString());
    QCOMPARE(requestIds.size(), sends);
}

// A vital request is never given up, however long the service fails; its sends keep
// coming, each after the back-off's wait (the clock here moves only when the test says).
void tst_WebApiTransport::vitalProcedureIsNeverGivenUp()
{
    ClockedWebApi api(500);
    QVERIFY(api.rig.isReady());
    WebApiRig &rig = api.rig;
    ManualRetryClock &clock = api.clock;
    api.handler.start(ApiProcedure::ConversationList);
    for (int sends = 1; sends <= 12; ++sends) {
        QVERIFY(rig.server.waitForRequests(sends, 5000));
        QTRY_COMPARE(clock.pendingCount(), 1);
        QVERIFY(clock.runNext());
    }
    QVERIFY(rig.server.waitForRequests(13, 5000));
    QVERIFY(rig.results().isEmpty());
}

// A web API that keeps failing is asked again less and less often: every wait doubles, from
// the first (200 ms here) up to 24 times it, each drawn from its upper fifth; the service's
// answer starts the waits over. The clock is the test's own: no wait is slept through.
void tst_WebApiTransport::failingServiceIsAskedLessOften()
{
    ClockedWebApi api(503);
    QVERIFY(api.rig.isReady());
    WebApiRig &rig = api.rig;
    ManualRetryClock &clock = api.clock;
    ProcedureHandler &handler = api.handler;
    const QByteArray path = ClockedWebApi::kPath;
    const auto expectWaits = [&](int count) -> QString {
        QList<int> nominal;
        for (int i = 0, wait = kShortRetryMs; i < count; ++i, wait = qMin(2 * wait, 24 * kShortRetryMs))
            nominal.append(wait);
        const int before = clock.askedWaits().size();
        for (int i = 0; i < count; ++i) {
            if (!QTest::qWaitFor([&] { return clock.askedWaits().size() > before + i; }, 5000))
                return QStringLiteral("no wait %1").arg(i);
            const int asked = clock.askedWaits().at(before + i);
            if (asked > nominal.at(i) || asked < nominal.at(i) * 4 / 5)
                return QStringLiteral("wait %1 of %2 ms, nominal %3").arg(i).arg(asked).arg(nominal.at(i));
            // The last wait is left for the test to end.
            if (i + 1 < count)
                clock.runNext();
        }
        return QString();
    };

    handler.start(ApiProcedure::ConversationList);
    // 200, 400, 800, 1600, 3200, then 4800 for ever.
    QCOMPARE(expectWaits(8), QString());
    QVERIFY(rig.results().isEmpty());

    // The service answers: the request ends, and the next failure waits the first wait again.
    rig.server.setRoute(path, ScriptedReply::json({{ApiKeys::ResultCode, 200}}));
    QCOMPARE(clock.pendingCount(), 1);
    clock.runNext();
    QTRY_COMPARE(rig.results().size(), 1);
    QVERIFY(rig.results().at(0).startsWith(resultEvent(ApiProcedure::ConversationList, 0).section(':', 0, 1)));
    rig.server.setRoute("/card/", ScriptedReply::raw("{}", 503));
    handler.start(ApiProcedure::UserCard);
    QCOMPARE(expectWaits(3), QString());
    clock.runNext();
    // Its tries spent, a request that is not vital ends at once, without another wait.
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::UserCard, 100), 5000));
    QCOMPARE(clock.pendingCount(), 0);
}

// Each procedure's reply is capped by the list it brings: a conversation list past the
// handler's general 4 MiB arrives, and the same body to a procedure that brings no list is
// refused. A reply past its cap is refused once and never asked for again, vital or not (the
// server would send the same), and the refusal is reported so that the user can be told.
void tst_WebApiTransport::replySizeCapsFollowTheProcedure_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("outcome");

    // 6 MiB of conversations, a 4 KiB draft each: past the old cap, far under the list's.
    QJsonArray entries;
    for (int i = 0; i < 1536; ++i) {
        entries.append(QJsonObject{{"Id", QStringLiteral("c%1").arg(i)},
                                   {"Type", "USER"},
                                   {"DraftMessage", QString(4096, QLatin1Char('d'))}});
    }
    const ScriptedReply sixMiB = ScriptedReply::json({{ApiKeys::ResultCode, 200},
                                                      {ApiKeys::RequestTime, "1"},
                                                      {ApiKeys::Conversations, entries}});
    const int list = ApiProcedure::ConversationList;
    const int card = ApiProcedure::UserCard;
    QTest::newRow("Conversation List of 6 MiB is taken")
            << list << QByteArray("/CAPI/Conversation/List/") << sixMiB << "taken";
    QTest::newRow("Conversation List past its own cap is refused once")
            << list << QByteArray("/CAPI/Conversation/List/")
            << ScriptedReply::stream(ReplyBounds::maxReplyBytes(ApiProcedure::ConversationList) + 1) << "refused";
    QTest::newRow("User Card of 6 MiB is refused once") << card << QByteArray("/card/") << sixMiB << "refused";
}

void tst_WebApiTransport::replySizeCapsFollowTheProcedure()
{
    QFETCH(int, procedure);
    QFETCH(QByteArray, path);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, outcome);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    rig.server.setRoute(path, reply);
    ProcedureHandler handler;
    rig.watch(&handler);
    QStringList refused;
    connect(&handler, &ProcedureHandler::replyRefused, this,
            [&refused](ApiProcedure::Type pro) { refused.append(ApiProcedure::displayName(pro)); });
    const auto type = ApiProcedure::Type(procedure);
    handler.start(type);
    if (outcome == QLatin1String("taken")) {
        QVERIFY(rig.waitForEvent(QStringLiteral("replyReport:%1").arg(procedure), 20000));
        QCOMPARE(rig.results(), QStringList{resultEvent(type, 200)});
        QVERIFY(refused.isEmpty());
        return;
    }
    QVERIFY(rig.waitForEvent(resultEvent(type, ApiResultCode::ClientFailure), 20000));
    QCOMPARE(refused, QStringList{ApiProcedure::displayName(type)});
    // Long enough for several retries, had there been any.
    QTest::qWait(4 * kShortRetryMs);
    QCOMPARE(rig.server.requestsTo(path).size(), 1);
    QCOMPARE(rig.results(), QStringList{resultEvent(type, ApiResultCode::ClientFailure)});
}

// A sign-in button pressed again and again with the network refused says "no connection"
// as soon after each press as after the first: each press is a fresh attempt whose retry waits
// the first wait, however long the program's own failing retries have made the shared
// back-off, and the presses leave that series where they found it.
void tst_WebApiTransport::userPressWaitsItsOwnSeries_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<int>("sends");

    QTest::newRow("Register") << int(ApiProcedure::Register) << 2;
    QTest::newRow("Activation") << int(ApiProcedure::Activation) << 2;
    QTest::newRow("IvrRequest") << int(ApiProcedure::IvrRequest) << 4;
}

void tst_WebApiTransport::userPressWaitsItsOwnSeries()
{
    QFETCH(int, procedure);
    QFETCH(int, sends);
    const auto pressed = ApiProcedure::Type(procedure);
    {
        WebApiRig rig;
        QVERIFY(rig.isReady());
        seedSignIn(rig);
    }
    PortReservation refused;
    QVERIFY(refused.reserve());
    qputenv("KELVANI_WEBAPI_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(refused.port()) + '/');
    ManualRetryClock clock;
    ProcedureHandler handler;
    handler.setRetryClock(&clock);
    QSignalSpy results(&handler, &ProcedureHandler::result);
    const auto ended = [&](ApiProcedure::Type type) {
        for (const QList<QVariant> &row : results) {
            if (row.at(0).value<ApiProcedure::Type>() == type && row.at(1).toInt() == ApiResultCode::ClientFailure)
                return true;
        }
        return false;
    };
    // Starts one request and runs its waits to its end; the waits it asked for.
    const auto waitsOf = [&](ApiProcedure::Type type) {
        results.clear();
        const int before = clock.askedWaits().size();
        handler.start(type, Inputs{{ApiKeys::PhoneNo, "98912"}, {ApiKeys::PinCode, "1"}});
        while (QTest::qWaitFor([&] { return ended(type) || clock.pendingCount() > 0; }, 5000) && !ended(type))
            clock.runNext();
        return ended(type) ? clock.askedWaits().mid(before) : QList<int>{-1};
    };

    // The program's own retries fail first: 200, 400 and 800 ms, and the series goes on.
    QCOMPARE(waitsOf(ApiProcedure::ClientCountry).size(), 3);

    for (int press = 0; press < 3; ++press) {
        const QList<int> waits = waitsOf(pressed);
        QCOMPARE(waits.size(), sends - 1);
        // The first of a fresh series: between 160 and 200 ms.
        QVERIFY2(waits.first() <= kShortRetryMs && waits.first() >= kShortRetryMs * 4 / 5,
                 qPrintable(QStringLiteral("press %1 waited %2 ms").arg(press).arg(waits.first())));
    }

    // The program's next failure waits where its series stood: the fourth wait, 1600 ms.
    const QList<int> program = waitsOf(ApiProcedure::ClientCountry);
    QVERIFY2(program.first() <= 8 * kShortRetryMs && program.first() >= 8 * kShortRetryMs * 4 / 5,
             qPrintable(QString::number(program.first())));
    qunsetenv("KELVANI_WEBAPI_URL");
}

void tst_WebApiTransport::retryAtTheRealInterval()
{
    ApiRequestController::restoreIntervals();
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.server.setRoute("/register/", ScriptedReply::raw("{}", 500));
    ProcedureHandler handler;
    rig.watch(&handler);
    QElapsedTimer clock;
    clock.start();
    handler.start(ApiProcedure::Register, Inputs{{ApiKeys::PhoneNo, "98912"}});
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Register, 100), 15000));
    const qint64 reportedAfter = clock.elapsed();
    const QList<RecordedRequest> sent = rig.server.requestsTo("/register/");
    QCOMPARE(sent.size(), 2);
    const qint64 gap = sent.at(1).receivedAtMs - sent.at(0).receivedAtMs;
    // The first wait lies between 4 and 5 s; Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(gap >= 3800 && gap < 5500, qPrintable(QString::number(gap)));
    // The last try's failure is reported at once.
    QVERIFY2(reportedAfter >= gap && reportedAfter < gap + 1500, qPrintable(QString::number(reportedAfter)));
}

// ---- Token derivation ----

void tst_WebApiTransport::tokenFromActivation_data()
{
    QTest::addColumn<QJsonObject>("fixture");
    QTest::addColumn<QString>("dropSetting");
    QTest::addColumn<QString>("token");
    // Each fixture's EToken was made with the openssl command line:
    //   printf %s "$Token" | openssl enc -aes-256-cbc -K <hex of the key text> -iv <hex> -base64
    // the key text being the first key-length hex digits of the digest of
    // Username, ClientTimestamp and ClientNonce.
    QFile file(TestSupport::dataDir() + QStringLiteral("/activation-token-fixtures.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray fixtures = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(!fixtures.isEmpty());
    for (const QJsonValue &value : fixtures) {
        const QJsonObject fixture = value.toObject();
        QTest::newRow(qPrintable(fixture.value(ApiKeys::HashMethod).toString() + QLatin1Char('/')
                                 + fixture.value(ApiKeys::EncryptionMethod).toString()))
                << fixture << QString() << fixture.value(ApiKeys::Token).toString();
    }
    const QJsonObject first = fixtures.first().toObject();
    QTest::newRow("no client nonce kept: 100, token unchanged") << first << "ClientNonce" << "old";
    QJsonObject broken = first;
    broken.insert(ApiKeys::EToken, QStringLiteral("not*base64"));
    QTest::newRow("a token that is no Base64: 100") << broken << QString() << "old";
}

void tst_WebApiTransport::tokenFromActivation()
{
    QFETCH(QJsonObject, fixture);
    QFETCH(QString, dropSetting);
    QFETCH(QString, token);
    WebApiRig rig;
    QVERIFY(rig.isReady());
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Token, QStringLiteral("old"));
    for (const QString &key : {QStringLiteral("PhoneNo"), QStringLiteral("ServerTimestamp"),
                               QStringLiteral("ServerNonce")})
        settings->setSetting(key, QStringLiteral("1"));
    for (const QString &key : {ApiKeys::ClientTimestamp, ApiKeys::ClientNonce, ApiKeys::HashMethod,
                               ApiKeys::EncryptionMethod})
        settings->setSetting(key, fixture.value(key).toString());
    if (!dropSetting.isEmpty())
        settings->removeSetting(dropSetting);
    rig.server.enqueue("/activation/", ScriptedReply::json({{ApiKeys::ResultCode, 200},
                                                            {ApiKeys::Username, fixture.value(ApiKeys::Username)},
                                                            {ApiKeys::EToken, fixture.value(ApiKeys::EToken)},
                                                            {ApiKeys::Iv, fixture.value(ApiKeys::Iv)}}));
    ProcedureHandler handler;
    rig.watch(&handler);
    handler.start(ApiProcedure::Activation, Inputs{{ApiKeys::PinCode, "12345"}});
    const bool derived = token != QLatin1String("old");
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Activation, derived ? 200 : 100)));
    QCOMPARE(setting(ApiKeys::Token), token);
    QCOMPARE(rig.events.contains(QStringLiteral("replyReport:3")), derived);
    QCOMPARE(hasSetting(QStringLiteral("MachineGuid")), derived);
}

// ---- The facade, end to end ----

void tst_WebApiTransport::signInEndToEnd()
{
    WebApiRig rig(true);
    QVERIFY(rig.isReady());
    KelvaniWebApi api;
    rig.watch(api.handler());
    QSignalSpy prefixes(&api, &KelvaniWebApi::countryPrefix);
    QSignalSpy salam(&api, &KelvaniWebApi::salamVariables);

    api.startRegistration(QStringLiteral("989121234567"));
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Register, 200)));
    api.startActivation(QStringLiteral("54321"));
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Activation, 311)));
    QVERIFY(!ProcedureHandler::userIsLoggedIn());
    api.startActivation(QStringLiteral("12345"));
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Activation, 200)));
    QCOMPARE(setting(ApiKeys::Token), rig.service.issuedToken());
    QVERIFY(ProcedureHandler::userIsLoggedIn());

    api.startSalam();
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Salam, 200)));
    api.startClientCountry();
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::ClientCountry, 200)));
    QCOMPARE(rig.events, (QStringList{
            "replyPack", "result:1:200", "replyReport:1",
            "replyPack", "result:3:311",
            "replyPack", "result:3:200", "replyReport:3",
            "replyPack", "salamVariables", "result:16:200", "replyReport:16",
            "replyPack", "countryPrefix:98", "result:5:200", "replyReport:5"}));
    QCOMPARE(rig.service.signedRequestsAccepted(), 1);
    QCOMPARE(rig.service.signedRequestsRefused(), 0);
    QCOMPARE(prefixes.size(), 1);
    // The facade passes on the signature of the "Salam" that was sent.
    const QJsonObject sentSalam = rig.server.requestsTo("/salam/").value(0).json();
    QCOMPARE(salam.value(0).value(0).toString(), sentSalam.value(ApiKeys::AuthValue).toString());
    for (const RecordedRequest &request : rig.server.requests()) {
        QVERIFY(request.encrypted);
        QCOMPARE(request.header("Content-Type"), QByteArray("JSON"));
        QCOMPARE(request.headerCount("Content-Length"), request.method == "POST" ? 1 : 0);
        // The session token is a secret of the two ends: it never travels.
        QVERIFY(!request.body.contains(rig.service.issuedToken().toUtf8()));
    }
    QCOMPARE(rig.server.requestsTo("/client_country/").value(0).method, QByteArray("GET"));
}

void tst_WebApiTransport::diagnosticsKeepSecretsOut()
{
    WebApiRig rig;
    QVERIFY(rig.isReady());
    loggedLines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
    const QtMessageHandler previousHandler = qInstallMessageHandler(recordMessage);
    auto projectLog = std::make_unique<LogCapture>();
    KelvaniWebApi api;
    rig.watch(api.handler());
    const QString badToken = QStringLiteral("c2VjcmV0LWV0b2tlbg*=");
    const QString iv = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
    // A signed request before there is a session cannot be built; then a sign-in whose
    // first activation reply lacks its IV and whose second carries a broken token.
    api.startUserCard();
    api.startRegistration(QStringLiteral("989121234567"));
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Register, 200)));
    rig.server.enqueue("/activation/", ScriptedReply::json({{ApiKeys::ResultCode, 200},
                                                            {ApiKeys::Username, "u_test"},
                                                            {ApiKeys::EToken, badToken}}));
    rig.server.enqueue("/activation/", ScriptedReply::json({{ApiKeys::ResultCode, 200},
                                                            {ApiKeys::Username, "u_test"},
                                                            {ApiKeys::EToken, badToken},
                                                            {ApiKeys::Iv, iv}}));
    for (int i = 0; i < 2; ++i)
        api.startActivation(QStringLiteral("12345"));
    QTRY_COMPARE(rig.results().count(resultEvent(ApiProcedure::Activation, 100)), 2);
    api.startActivation(QStringLiteral("12345"));
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::Activation, 200)));
    api.startUserCard();
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::UserCard, 200)));
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    loggedLines().append(projectLog->lines());
    projectLog.reset();

    QVERIFY(loggedLines().size() >= 3);
    const QStringList secrets{rig.service.issuedToken(), badToken, iv, QStringLiteral("12345"),
                              setting(ApiKeys::EToken), QStringLiteral("ResultCode")};
    for (const QString &line : qAsConst(loggedLines())) {
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void tst_WebApiTransport::removeAllDataKeepsToItsOwnFolders_data()
{
    QTest::addColumn<QString>("applicationName");
    QTest::addColumn<bool>("linkedDownloads");
    QTest::addColumn<bool>("dataGone");
    QTest::newRow("its own folders go, their neighbours stay") << "Kelvani+" << false << true;
    QTest::newRow("without an application name the data folder stays") << "" << false << false;
    QTest::newRow("a linked downloads folder stays, and its target") << "Kelvani+" << true << true;
}

void tst_WebApiTransport::removeAllDataKeepsToItsOwnFolders()
{
    QFETCH(QString, applicationName);
    QFETCH(bool, linkedDownloads);
    QFETCH(bool, dataGone);
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Kelvani+"));
    const QString data = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0);
    const QString downloadsRoot = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    QVERIFY(data.startsWith(QDir::homePath()) || data.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    const QString downloads = downloadsRoot + QStringLiteral("/Kelvani+ Downloads");
    const QString elsewhere = QDir::homePath() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Data")));
    QVERIFY(QDir().mkpath(elsewhere));
    QFile::remove(downloads);
    QDir(downloads).removeRecursively();
    if (linkedDownloads)
        QVERIFY(QFile::link(elsewhere, downloads));
    else
        QVERIFY(QDir().mkpath(downloads));
    for (const QString &file : {data + "/Data/db", downloads + "/image_1.png", elsewhere + "/keep",
                                downloadsRoot + "/neighbour.txt"}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    SettingsStore::instance()->setSetting(ApiKeys::Username, QStringLiteral("u"));
    QCoreApplication::setApplicationName(applicationName);
    // Unnamed, Qt names the data folder after the executable; that one is not ours either.
    const QString fallbackData = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0);
    QVERIFY(QDir().mkpath(fallbackData));

    KelvaniWebApi::removeAllData();

    QCoreApplication::setApplicationName(savedName);
    QVERIFY(!hasSetting(ApiKeys::Username));
    QCOMPARE(!QFileInfo::exists(data), dataGone);
    QCOMPARE(!QFileInfo::exists(fallbackData), dataGone);
    // What the user saved is not the cache: it stays at logout.
    QVERIFY(QFileInfo::exists(downloads + "/image_1.png"));
    QCOMPARE(QFileInfo(downloads).isSymLink(), linkedDownloads);
    QVERIFY(QFileInfo::exists(downloadsRoot + "/neighbour.txt"));
    QVERIFY(QFileInfo::exists(elsewhere + "/keep"));
    QVERIFY(QFileInfo::exists(QDir::homePath()));
}

void tst_WebApiTransport::acceptedDeviceIdIsStored()
{
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    KelvaniWebApi api;
    rig.watch(api.handler());
    QSignalSpy stored(&api, &KelvaniWebApi::newDeviceIdSet);
    rig.server.enqueue("/register/setDeviceId/", ScriptedReply::json({{ApiKeys::ResultCode, 500}}));
    api.startSetDeviceId(QStringLiteral("refused-id"));
    // The facade hears the outcome before the rig does.
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::SetDeviceId, 500)));
    QCOMPARE(stored.size(), 0);
    api.startSetDeviceId(QStringLiteral("accepted-id"));
    QVERIFY(stored.wait());
    QCOMPARE(setting(ApiKeys::DeviceId), QStringLiteral("accepted-id"));
    QCOMPARE(rig.server.requests().value(1).json().value(ApiKeys::NewDeviceId).toString(),
             QStringLiteral("accepted-id"));
}

void tst_WebApiTransport::deactivationLogsOut()
{
    WebApiRig rig;
    QVERIFY(rig.isReady());
    rig.seedSession();
    KelvaniWebApi api;
    rig.watch(api.handler());
    emit api.start(ApiProcedure::DeactivateUser);
    QVERIFY(rig.waitForEvent(resultEvent(ApiProcedure::DeactivateUser, 200)));
    // The facade's own logout runs first: it was connected before the test's recorder.
    QCOMPARE(rig.events, (QStringList{"replyPack", "restart", "userDeactivated", "result:7:200",
                                      "replyReport:7"}));
    QVERIFY(!hasSetting(ApiKeys::Token));
    QVERIFY(!ProcedureHandler::userIsLoggedIn());
}

void tst_WebApiTransport::signedInNeedsNameAndToken_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("name and token") << "u" << "t" << true;
    QTest::newRow("an empty token") << "u" << "" << false;
    QTest::newRow("no name stored") << QString() << "t" << false;
}

void tst_WebApiTransport::signedInNeedsNameAndToken()
{
    QFETCH(QString, username);
    QFETCH(QString, token);
    QFETCH(bool, signedIn);
    if (!username.isNull())
        SettingsStore::instance()->setSetting(ApiKeys::Username, username);
    SettingsStore::instance()->setSetting(ApiKeys::Token, token);
    QCOMPARE(ProcedureHandler::userIsLoggedIn(), signedIn);
}

QTEST_GUILESS_MAIN(tst_WebApiTransport)
#include "tst_webapitransport.moc"
