/*
 * Runs scripted asks through the handlers against a local server and compares both ends: the
 * requests as they reached the wire and the records the handlers gave back. A data row names a
 * handler family and a script; road() builds a fresh Road, plays the steps, and waits for the
 * count of results to catch up with the count of requests started. The server picks its answer
 * from the requested id, so a row provokes a refusal or a late reply just by naming the id
 * suitably. init() must empty the settings store before Road seeds its session into it.
 */
#include "AccountRigs.h"
#include "BotRig.h"
#include "ConversationRig.h"
#include "GroupRig.h"

#include "model/message/BotAddress.h"
#include "runtime/SettingsStore.h"
#include "support/WebApiServerRig.h"
#include "testserver/WebApiTestService.h"
#include "webapi/ApiKeys.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "webapi/handlers/SingleTimedStringQueueApiStarter.h"

#include <QtTest>

#include <functional>

namespace {

using Lines = QStringList;

// Fields every signed request carries besides what its handler asked for.
const QStringList SessionFields{ApiKeys::RequestId, ApiKeys::Username, ApiKeys::HashMethod,
                                ApiKeys::AuthValue};
// The rows use it in xg, xb, xd and xu. Such a request still shows in a row's wire list but leaves
// no record in its heard list, and the asks queued behind it must go out all the same.
const QString RefusedPrefix = QStringLiteral("x");
constexpr int Refused = 311;
// Ids starting with "late" are answered just after a group profile stops being fresh.
const QString LatePrefix = QStringLiteral("late");
// Derived from the limit itself, so the delay follows when the limit changes. The extra 300 ms
// puts the reply past the limit, and the sum has to stay below QuietTimeoutMs or the wait ends
// before the reply comes.
constexpr int LateReplyMs = int(SingleTimedStringQueueApiStarter::FreshnessLimitMs) + 300;
constexpr int QuietTimeoutMs = 10000;

// ContactList travels as an array, so ["xu"] has to yield "xu" for the prefix test to work on
// profiles too. A missing field or an empty array gives an empty text, which matches neither
// prefix.
QString firstText(const QJsonValue &value)
{
    return value.isArray() ? value.toArray().first().toString() : value.toString();
}

// One procedure as the service plays it: the request field naming what is asked for (none
// for the lists), and the reply for that id, built by the fixtures the table tests use.
struct ServedPath {
    const char *path;
    QString idKey;
    std::function<QJsonObject(const QString &id)> reply;
};

QJsonObject nothing(const QString &) { return {}; }

// The routes set by Service keep references to these elements, so the list has to outlive each
// server and must not change once built. A static local gives both.
const QList<ServedPath> &servedPaths()
{
    static const QList<ServedPath> paths{
        {"/GAPI/privatechat/groupdata/", ApiKeys::GroupJID, groupReply},
        {"/GAPI/privatechat/getmembersinfo/", ApiKeys::GroupJID,
         [](const QString &) {
             // u1 comes twice with different roles. The row expects [u1:MEMBER,u2:MEMBER], so the
             // later role has to win and u1 has to be listed once, ahead of u2.
             return membersReply(QJsonArray{member("u1", MemberRole::Admin),
                                            member("u2", MemberRole::Member),
                                            member("u1", MemberRole::Member)});
         }},
        {"/CAPI/Groupchat/Archive/", ApiKeys::GroupId,
         [](const QString &id) {
             // The entry marked "!" is expected among the deleted ones, and the others newest
             // first: m3 at 300 before m1 at 100. The "1" matches the "more" in the expected
             // record; the user archive passes "0" and its record has none.
             return ArchiveFixtures::page(ApiKeys::GroupId, id, "1", "m1:100,d2:90!,m3:300");
         }},
        {"/GAPI/privatechat/join_by_token/", ApiKeys::GroupJID, nothing},
        {"/GAPI/privatechat/leave/", ApiKeys::GroupJID, nothing},
        {"/Bots/getdata/", ApiKeys::BotID, botReply},
        {"/CAPI/Userchat/Archive/", ApiKeys::UserId,
         [](const QString &id) { return ArchiveFixtures::page(ApiKeys::UserId, id, "0", "m1:100,m2:200"); }},
        {"/CAPI/Conversation/List/", QString(),
         [](const QString &) {
             return QJsonObject{{ApiKeys::RequestTime, "1700000000123"},
                                {ApiKeys::Conversations, conversations("a:1,b:2,a:5")}};
         }},
        {"/CAPI/Conversation/Updates/", ApiKeys::FromTimestamp,
         [](const QString &from) {
             // One more than the time asked from, so 1700000000123 is answered with 1700000000124
             // and the row can tell the update's time from the list's.
             return QJsonObject{{ApiKeys::RequestTime, QString::number(from.toLongLong() + 1)},
                                {ApiKeys::Conversations, conversations("c:3")}};
         }},
        {"/Sessions/List/", QString(), [](const QString &) { return sessionsReply("s1@200,s2@300,s3@100"); }},
        {"/Sessions/Terminate/", ApiKeys::DeviceId, nothing},
        {"/membersinfo/", ApiKeys::ContactList, [](const QString &id) { return contactsReply({id}); }},
    };
    return paths;
}

// Ids starting with "x" are refused with a failure code, those starting with "late" answered late.
ScriptedReply serve(const ServedPath &served, const RecordedRequest &request)
{
    const QString id = firstText(request.json().value(served.idKey));
    QJsonObject reply = id.startsWith(RefusedPrefix) ? QJsonObject{} : served.reply(id);
    // A fixture that brings its own result code keeps it. An empty reply, as from nothing(),
    // becomes a bare success with code 200.
    if (!reply.contains(ApiKeys::ResultCode))
        reply.insert(ApiKeys::ResultCode, id.startsWith(RefusedPrefix) ? Refused : 200);
    return ScriptedReply::json(reply).delayed(id.startsWith(LatePrefix) ? LateReplyMs : 0);
}

// The request as it arrived, without the session fields: "/Sessions/Terminate/ DeviceId="d1"".
QString wireText(const RecordedRequest &request)
{
    // QJsonObject iterates in key order, so the text does not depend on the order in which a
    // handler filled in its fields: Count, GroupId, MessageId.
    const QJsonObject body = request.json();
    QStringList parts{QString::fromUtf8(request.path)};
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!SessionFields.contains(it.key()))
            parts << it.key() + '=' + RequestLog::json(it.value());
    }
    return parts.join(' ');
}

// True when the posted bytes, with their signature blanked, are what the signature covers.
bool signedOverTheWire(const RecordedRequest &request, const QString &token)
{
    const QString authValue = request.json().value(ApiKeys::AuthValue).toString();
    // Searched for as text in the raw bytes, not through the parsed object, so a body signed in
    // one spelling and posted in another fails. The field must occur exactly once, otherwise
    // blanking it would be ambiguous.
    const QByteArray field = "\"AuthValue\":\"" + authValue.toUtf8() + '"';
    if (authValue.isEmpty() || request.body.count(field) != 1)
        return false;
    QByteArray blanked = request.body;
    blanked.replace(field, "\"AuthValue\":\"\"");
    const QString hashMethod = request.json().value(ApiKeys::HashMethod).toString();
    return WebApiTestService::hexDigest(blanked + token.toUtf8(), hashMethod) == authValue.toUtf8();
}

// The local service, started before the client is made so that the client's address and
// pinned certificates are the server's, playing every served path.
struct Service : WebApiServerRig
{
    explicit Service(bool tls)
        : WebApiServerRig(tls)
    {
        for (const ServedPath &served : servedPaths())
            server.setRoute(served.path, [&served](const RecordedRequest &r) { return serve(served, r); });
        seedSession();
    }
};

// Every handler wired the way its manager wires it: requests climb to the facade, and
// every result and reply of the procedure handler comes back down to it.
struct Road : Service
{
    // Service is a base class, so the server is up before this member is constructed. The rigs are
    // declared after it and are therefore destroyed first, while the facade they are connected to
    // still exists.
    KelvaniWebApi api;
    GroupRig group;
    BotRig bot;
    GeneralRig general;
    ContactRig contact;
    ConversationRig conversation;
    int asked = 0;
    int finished = 0;

    explicit Road(bool tls)
        : Service(tls)
    {
        carry(group.handler);
        carry(bot.handler);
        carry(general.handler);
        carry(contact.handler);
        carry(conversation.handler);
        for (ApiStarterBase *starter : std::initializer_list<ApiStarterBase *>{
                 &group.handler, &bot.handler, &general.handler, &contact.handler})
            QObject::connect(api.handler(), &ProcedureHandler::result, starter, &ApiStarterBase::result);
        QObject::connect(&api, &KelvaniWebApi::start, [this] { ++asked; });
        // Connected after the starters because slots run in connection order. A starter that sends
        // its next queued request while handling a result has then raised asked before finished
        // grows, so the two counts do not meet while the queue is still moving.
        QObject::connect(api.handler(), &ProcedureHandler::result, [this] { ++finished; });
    }

    // Replies are broadcast: a reply to one family's request is delivered to all five handlers.
    // Requests from the five meet in the one start signal of the facade, where asked counts them.
    template <typename Handler>
    void carry(Handler &handler)
    {
        QObject::connect(&handler, &Handler::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &handler, &Handler::processReply);
    }

    // Every request asked for has its outcome.
    bool waitUntilQuiet() { return QTest::qWaitFor([this] { return finished == asked; }, QuietTimeoutMs); }

    void ask(const QString &family, const QString &step)
    {
        const QHash<QString, std::function<void()>> asks{
            {"group", [&] { group.ask(step); }},
            {"bot", [&] { bot.ask(step); }},
            {"sessions", [&] { general.ask(step); }},
            {"profile", [&] { contact.ask(step); }},
            {"conversations",
             [&] {
                 if (step == "list")
                     conversation.handler.startConversationList();
                 else
                     conversation.handler.startConversationUpdate(step.section(' ', 1).toLongLong());
             }},
        };
        // QFAIL returns from this lambda only. The test is marked as failed, but road() carries on
        // with its next step.
        const std::function<void()> unknown = [&] { QFAIL(qPrintable("unknown family " + family)); };
        asks.value(family, unknown)();
    }

    QStringList heard(const QString &family) const
    {
        const QHash<QString, const QStringList *> lists{
            {"group", &group.heard}, {"bot", &bot.heard}, {"sessions", &general.heard},
            {"profile", &contact.heard}, {"conversations", &conversation.heard}};
        return *lists.value(family);
    }
};

} // namespace

// The handlers against the local service: their requests go through the facade and the
// procedure handler onto the wire, and the service's replies come back as records.
class tst_HandlersOnServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void road_data();
    void road();
};

void tst_HandlersOnServer::initTestCase()
{
    BotAddress::setBotDomain(TestBotDomain);
}

void tst_HandlersOnServer::cleanupTestCase()
{
    BotAddress::setBotDomain(QString());
}

void tst_HandlersOnServer::init()
{
    SettingsStore::instance()->removeAll();
    // The store reopens on its next save and reads what is stored: reopen before seeding.
    SettingsStore::instance()->saveSettings();
}

void tst_HandlersOnServer::road_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("tls");
    // Asks of the family's rig separated by ";"; "then" waits for every outcome so far.
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("wire");
    QTest::addColumn<Lines>("heard");

    const QString data = "/GAPI/privatechat/groupdata/ GroupJID=";
    // The second "data g1" adds nothing to the wire because the same group is already being asked
    // for. In the archive step the 50 appears in the record, while the request carries Count "20"
    // as a string.
    QTest::newRow("group data one at a time, members deduplicated, archive")
        << "group" << true
        << "data g1; data g1; data xg; data g2; then; members g1; then; archive g1 - 50"
        << Lines{data + R"("g1")", data + R"("xg")", data + R"("g2")",
                 R"(/GAPI/privatechat/getmembersinfo/ GroupJID="g1")",
                 R"(/CAPI/Groupchat/Archive/ Count="20" GroupId="g1" MessageId="")"}
        << Lines{"data g1", "data g2", "members g1 [u1:MEMBER,u2:MEMBER]",
                 "archive page g1 - 50 [m3 m1] del [d2] more"};
    // Two joins to one group with different tokens are both sent, unlike the repeated "data g1"
    // above, so the token counts when duplicates are dropped.
    QTest::newRow("group join by link queued, open profile, leave")
        << "group" << false << "join g1 t1; join g1 t2; then; profile g1; then; leave xg; leave g1"
        << Lines{R"(/GAPI/privatechat/join_by_token/ GroupJID="g1" JoinToken="t1")",
                 R"(/GAPI/privatechat/join_by_token/ GroupJID="g1" JoinToken="t2")",
                 data + R"("g1")", R"(/GAPI/privatechat/leave/ GroupJID="xg")",
                 R"(/GAPI/privatechat/leave/ GroupJID="g1")"}
        << Lines{"joined g1", "joined g1", "profile g1", "left g1"};
    // The late reply is a success with code 200, so its missing record comes from the elapsed time
    // alone. The second profile shows that the late one does not block what follows.
    QTest::newRow("a group profile that arrives after its window is not shown")
        << "group" << false << "profile lateg; then; profile g1"
        << Lines{data + R"("lateg")", data + R"("g1")"} << Lines{"profile g1"};

    const QString getData = "/Bots/getdata/ BotID=";
    QTest::newRow("bot data, data to add, archive and open profile")
        << "bot" << true << "data b1; data xb; data b2; then; add b1; then; archive b1 - 30; then; profile b1"
        << Lines{getData + R"("b1")", getData + R"("xb")", getData + R"("b2")", getData + R"("b1")",
                 R"(/CAPI/Userchat/Archive/ Count=30 MessageId="" UserId="b1")", getData + R"("b1")"}
        << Lines{"data b1", "data b2", "add b1", "archive page b1 - 30 [m2 m1] del []",
                 "command 108 b1 keyboard none"};
    // No "then" separates the asks, so the second message finds the request for b1 still open and
    // shares its answer. The ids on the wire are full addresses, hence the domain set in
    // initTestCase().
    QTest::newRow("bot forward details: one request answers two messages of one bot")
        << "bot" << false << "fwd c1/m1 b1; fwd c2/m2 b1; fwd c3/m3 b2"
        << Lines{getData + "\"b1@" + TestBotDomain + '"', getData + "\"b2@" + TestBotDomain + '"'}
        << Lines{"forward c1/m1 b1", "forward c2/m2 b1", "forward c3/m3 b2"};

    QTest::newRow("conversation list, then the updates since its request time")
        << "conversations" << true << "list; then; update 1700000000123"
        << Lines{"/CAPI/Conversation/List/", R"(/CAPI/Conversation/Updates/ FromTimestamp="1700000000123")"}
        << Lines{"time 1700000000123", "list [a:5 b:2]", "time 1700000000124", "update [c:3]"};

    const QString terminate = "/Sessions/Terminate/ DeviceId=";
    QTest::newRow("sessions newest first, devices ended one at a time")
        << "sessions" << false << "list; then; end d1; end d1; end xd; end d2"
        << Lines{"/Sessions/List/", terminate + R"("d1")", terminate + R"("xd")", terminate + R"("d2")"}
        << Lines{"CMD_ActiveSessions [s2 s1 s3]", "CMD_DeactivateSession d1", "CMD_DeactivateSession d2"};

    const QString profile = "/membersinfo/ ContactList=";
    QTest::newRow("user profiles one at a time, a refused one skipped")
        << "profile" << true << "ask u1; ask u1; ask xu; ask u2"
        << Lines{profile + R"(["u1"])", profile + R"(["xu"])", profile + R"(["u2"])"}
        << Lines{"profile u1", "profile u2"};
}

void tst_HandlersOnServer::road()
{
    QFETCH(QString, family);
    QFETCH(bool, tls);
    QFETCH(QString, script);
    QFETCH(Lines, wire);
    QFETCH(Lines, heard);
    Road road(tls);
    QVERIFY(road.isReady());

    for (const QString &raw : script.split(';')) {
        const QString step = raw.trimmed();
        // Steps without "then" between them are issued back to back, with no event loop run by
        // this loop in between, so their replies cannot arrive early. That is what puts duplicates
        // and queued asks in the state the rows describe.
        if (step == "then")
            QVERIFY(road.waitUntilQuiet());
        else
            road.ask(family, step);
    }
    QVERIFY(road.waitUntilQuiet());

    Lines arrived;
    for (const RecordedRequest &request : road.server.requests()) {
        arrived << wireText(request);
        QCOMPARE(request.encrypted, tls);
        QVERIFY2(signedOverTheWire(request, road.service.issuedToken()), request.body.constData());
    }
    QCOMPARE(arrived, wire);
    QCOMPARE(road.heard(family), heard);
}

QTEST_GUILESS_MAIN(tst_HandlersOnServer)
#include "tst_handlersonserver.moc"
