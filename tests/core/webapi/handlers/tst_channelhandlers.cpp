/*
 * Checks the channel handlers at two levels. The table-driven tests play scripts on a ChannelRoad,
 * where replies are script steps, and compare the ordered lines it records: requests started,
 * answers, notices and stored channels. The later tests put the real request machinery against a
 * local test server, some with the road's handler connected to it and some calling procedures
 * directly, and then look at what the server holds. Those tests share process-wide state, the
 * server address in the environment and the account in the settings, so signing in comes before
 * the web API object is made.
 */
#include "ChannelRoad.h"
#include "testserver/ChannelTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/UserListTestService.h"
#include "testserver/WebApiTestService.h"

#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/handlers/HandlerMetaTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The local user's name in Globals. Scripted rows expect it as the owner in a create request and
// as the sender of role notices.
const QString Me = QStringLiteral("me");

QJsonObject parse(const QString &json)
{
    // Malformed text, or JSON that is not an object, gives an empty object, so a typing error in a
    // row's expected inputs shows up as a mismatch with the inputs really sent.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QJsonObject toObject(const QHash<QString, QJsonValue> &inputs)
{
    // A QHash has no fixed order. Copying it into a QJsonObject makes the comparison with the
    // parsed expectation depend on keys and values alone.
    QJsonObject object;
    for (auto it = inputs.constBegin(); it != inputs.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// "page c1 @anchor [pFrom,...,pTo]" for the posts pFrom down to pTo.
QString pageLine(const QString &anchor, int from, int to)
{
    QStringList ids;
    // Both ends are included, newest first: from 45 to 26 gives the twenty ids p45 to p26. When
    // from is below to, the loop adds nothing and the page reads as empty brackets.
    for (int n = from; n >= to; --n)
        ids << QStringLiteral("p%1").arg(n);
    return QStringLiteral("page c1 @%1 [%2]").arg(anchor, ids.join(QLatin1Char(',')));
}

// Plays the steps and waits until the road has grown by `lines` lines; returns the new ones.
QStringList playAndWait(ChannelRoad &road, const QString &script, int lines)
{
    // Taken before the script runs, because lines recorded while it is being played count towards
    // the expected number as well. The "start" and "next" lines count too, not just the answers.
    const int before = road.road.size();
    if (!road.play(script))
        return {QStringLiteral("bad script")};
    // A short road shows itself in the comparison that follows.
    (void)QTest::qWaitFor([&] { return road.road.size() >= before + lines; }, 10000);
    // Anything more than expected would show up too.
    QTest::qWait(50);
    // Returns everything recorded since the call, even beyond the awaited number, so a surplus
    // line fails the caller's comparison.
    return road.road.mid(before);
}

// The values at a path of keys ("*" for every element of an array, in order), joined by
// commas; a missing key gives empty text.
QString valuesAt(const QJsonValue &value, const QStringList &path)
{
    // Numbers are printed as integers, so a ResultCode of 200 becomes "200" and can be compared
    // with text. The check for an undefined value comes first, as toInt() would turn a missing key
    // into a misleading "0".
    if (path.isEmpty())
        return value.isString() || value.isUndefined() ? value.toString() : QString::number(value.toInt());
    // Reading a key from something that is not an object gives an undefined value, which the
    // recursion carries to the end of the path. A path may therefore break off at any depth and
    // still give empty text.
    if (path.first() != QLatin1String("*"))
        return valuesAt(value.toObject().value(path.first()), path.mid(1));
    // An element without the key keeps its place as empty text: an owner without a Motto followed
    // by a member whose Motto is "reading" gives ",reading". An empty array gives empty text.
    QStringList values;
    for (const QJsonValue &element : value.toArray())
        values << valuesAt(element, path.mid(1));
    return values.join(QLatin1Char(','));
}

// The reply (its result code under "ResultCode") of one procedure through the client's own
// request machinery.
QJsonObject replyTo(ApiProcedure::Type procedure, const QJsonObject &inputs)
{
    // A new client for every call, so a later call cannot lean on anything an earlier client
    // object remembered. Both spies are attached before the start, so that no outcome can slip
    // past them.
    KelvaniWebApi api;
    QSignalSpy outcomes(api.handler(), &ProcedureHandler::result);
    QSignalSpy reports(api.handler(), &ProcedureHandler::replyReport);
    QHash<QString, QJsonValue> values;
    for (auto it = inputs.constBegin(); it != inputs.constEnd(); ++it)
        values.insert(it.key(), it.value());
    api.handler()->start(procedure, values);
    // On a timeout the object stays empty. Its missing ResultCode then reads as 0, which fails a
    // caller that compares it with 200.
    if (!QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 10000))
        return QJsonObject();
    // The second signal argument carries the payload, here the reply's body and below the result
    // code. When no report came, the result still holds the code, so a caller can read the outcome
    // of a refused call.
    QJsonObject reply = reports.isEmpty() ? QJsonObject() : reports.constFirst().at(1).toJsonObject();
    reply.insert(QStringLiteral("ResultCode"), outcomes.constFirst().at(1).toInt());
    return reply;
}

// The web API at the server, signed in as `username` with `token`.
void signInOn(const TestHttpServer &server, const QString &username, const QString &token)
{
    // The environment variable and the settings belong to the whole process. Each test signs in
    // before it makes its KelvaniWebApi and unsets the address at its end; the settings stay until
    // the next sign-in overwrites them. Token and username are separate arguments, which lets a
    // test pair one account's name with another account's token.
    qputenv("KELVANI_WEBAPI_URL", server.baseUrl().toUtf8());
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Username, username);
    settings->setSetting(ApiKeys::Token, token);
    settings->setSetting(ApiKeys::HashMethod, QStringLiteral("SHA256"));
    settings->setSetting(ApiKeys::PhoneNo, QStringLiteral("989120000000"));
}

// The road's handler on the real request machinery, as its manager would relay it.
void drive(ChannelRoad &road, ProcedureHandler *procedures)
{
    // ProcedureHandler::start is overloaded, so the version that takes the inputs as a hash has to
    // be picked by hand. The two connections below close the circle: result codes and reply bodies
    // come back to the same handler, which lets its queued requests move on without any "ok" or
    // "fail" step in the script.
    QObject::connect(&road.handler, &ApiStarterBase::start, procedures,
                     qOverload<ApiProcedure::Type, QHash<QString, QJsonValue>>(&ProcedureHandler::start));
    QObject::connect(procedures, &ProcedureHandler::result, &road.handler, &ChannelApiHandler::result);
    QObject::connect(procedures, &ProcedureHandler::replyReport, &road.handler, &ChannelApiHandler::processReply);
}

} // namespace

// The slots ending in _data fill the table for the slot of the same name, which Qt Test then runs
// once per row. The road tests up to replyReachesChildrenOnlyForTheirProcedures need no server;
// the tests after it each start their own.
class tst_ChannelHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestInputs_data();
    void requestInputs();
    void membershipRoad_data();
    void membershipRoad();
    void roleAndProfileRoad_data();
    void roleAndProfileRoad();
    void postsRoad_data();
    void postsRoad();
    void historyRoad_data();
    void historyRoad();
    void createdChannelIsCompleted();
    void historyPostsAreSeenAndBadElementsDropped();
    void replyReachesChildrenOnlyForTheirProcedures();
    void endToEndThroughTheTestServer();
    void aCreatedChannelIsKeptUnderTheChosenIdForItsCreatorAndMembers();
    void aPostIsKeptUnderItsPoster_data();
    void aPostIsKeptUnderItsPoster();
    void onlyTheSignerActsOnAChannel_data();
    void onlyTheSignerActsOnAChannel();
    void aHeldChannelKeepsWhatItsOwnerChanges_data();
    void aHeldChannelKeepsWhatItsOwnerChanges();
};

void tst_ChannelHandlers::initTestCase()
{
    // Runs once before all tests. The user name set here stays in force for the server tests too,
    // although those sign their requests as another account.
    registerHandlerMetaTypes();
    Globals::setUserName(Me);
}

// Every request carries exactly the inputs the server expects, as JSON strings.
void tst_ChannelHandlers::requestInputs_data()
{
    // The procedure travels as an int because the enum is cast on both sides of the comparison.
    // The expected inputs are written as JSON text and parsed when the row runs, so spacing and
    // key order in the rows do not matter.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QString>("inputs");

    const QString channelOnly = QStringLiteral(R"({"ChannelID":"c1"})");
    QTest::newRow("join") << "join c1" << int(ApiProcedure::JoinChannel) << channelOnly;
    QTest::newRow("leave") << "leave c1" << int(ApiProcedure::LeaveChannel) << channelOnly;
    QTest::newRow("data") << "data c1" << int(ApiProcedure::ChannelData) << channelOnly;
    QTest::newRow("data and add") << "dataAdd c1" << int(ApiProcedure::ChannelDataAndAdd) << channelOnly;
    // The words after the channel, the post f1 and the origin type 3, stay on the client: they
    // decide whom the reply answers and whether a request is made at all. Type 3 marks a channel
    // as the origin.
    QTest::newRow("forward details ask the origin channel")
            << "forward c1 f1 3" << int(ApiProcedure::ChannelDataAsForwardDetails) << channelOnly;
    QTest::newRow("data for preview") << "dataPreview c1" << int(ApiProcedure::ChannelDataForPreview) << channelOnly;
    // Everyone named in the script starts as VISITOR and the local user is appended as OWNER.
    // Members is an array, so this order is part of the comparison. Fields without a value are
    // expected as empty strings and may not be left out.
    QTest::newRow("create: first members visitors, owner last")
            << "create c1 News u1,u2" << int(ApiProcedure::CreateChannel)
            << R"({"CategoryID":"","Name":"News","ChannelID":"c1","AvatarURL":"","AvatarThumbnailURL":"",
                  "ReplyAllowed":"","Description":"","Members":[{"Username":"u1","Role":"VISITOR"},
                  {"Username":"u2","Role":"VISITOR"},{"Username":"me","Role":"OWNER"}]})";
    // The digit after each name selects the role: 2 is ADMIN, 3 MEMBER and 4 VISITOR, while the
    // unknown 9 becomes NONE. The names are deliberately out of alphabetical order to show that
    // the list is not sorted.
    QTest::newRow("add members with their roles, in order")
            << "addMembers c1 u2:2,u1:3,u3:4,u4:9" << int(ApiProcedure::ChannelAddMember)
            << R"({"ChannelID":"c1","Members":[{"Username":"u2","Role":"ADMIN"},{"Username":"u1","Role":"MEMBER"},
                  {"Username":"u3","Role":"VISITOR"},{"Username":"u4","Role":"NONE"}]})";
    QTest::newRow("remove member") << "removeMember c1 u1" << int(ApiProcedure::ChannelRemoveMember)
                                   << R"({"ChannelID":"c1","MemberUsername":"u1"})";
    QTest::newRow("change role") << "role c1 u1 4" << int(ApiProcedure::ChannelChangeRole)
                                 << R"({"ChannelID":"c1","MemberUsername":"u1","MemberNewRole":"VISITOR"})";
    QTest::newRow("post") << "post c1 m1" << int(ApiProcedure::ChannelSendMessage)
                          << R"({"ChannelID":"c1","MessageID":"m1","MessageBody":"body of m1",
                                "MessageParams":{"MAJOR_TYPE":"CHANNEL_CHAT","MINOR_TYPE":"TEXT","SEND_TIME_IN_GMT":1000}})";
    QTest::newRow("id check") << "check c1" << int(ApiProcedure::CheckChannelIdAvailability) << channelOnly;
    // The member type is sent one lower than it is held in the client, so 1 becomes "0" and 3
    // becomes "2". Type, offset and count all go out as strings.
    QTest::newRow("members type 1 is sent as 0")
            << "members c1 1 40 20" << int(ApiProcedure::ChannelGetMembers)
            << R"({"ChannelID":"c1","ChannelMemberType":"0","Offset":"40","Count":"20"})";
    QTest::newRow("members type 3 is sent as 2")
            << "members c1 3 0 5" << int(ApiProcedure::ChannelGetMembers)
            << R"({"ChannelID":"c1","ChannelMemberType":"2","Offset":"0","Count":"5"})";
    QTest::newRow("delete channel") << "deleteChannel c1" << int(ApiProcedure::ChannelDelete) << channelOnly;
    // The third word of the step is the link. An edit sends no CategoryID and no Members, unlike
    // the create request above.
    QTest::newRow("edit channel: the seven editable fields")
            << "editChannel c1 News news_link" << int(ApiProcedure::ChannelEdit)
            << R"({"ChannelID":"c1","Name":"News","AvatarURL":"","AvatarThumbnailURL":"","Description":"",
                  "ReplyAllowed":"","Link":"news_link"})";
    // The trailing 5 is the edit's time. It is absent from the request and comes back later in the
    // "postEdited" line.
    QTest::newRow("edit post") << "editPost c1 m1 new-text 5" << int(ApiProcedure::ChannelEditMessage)
                               << R"({"ChannelID":"c1","MessageID":"m1","NewBody":"new-text"})";
    // The ids are sorted before they are joined, so "b,a" goes out as "a,b". This also makes two
    // deletions of the same posts look alike whatever order they were picked in.
    QTest::newRow("delete posts: ids joined by one comma")
            << "deletePosts c1 b,a" << int(ApiProcedure::ChannelDeleteMessages) << R"({"ChannelID":"c1","MessagesID":"a,b"})";
    // The caller's 35 is replaced by a fixed page size of 20. Offset stays empty here, while a
    // page by offset fills it and leaves MessageID empty instead.
    QTest::newRow("history by anchor always asks 20")
            << "history c1 m1 35" << int(ApiProcedure::ChannelArchive) << R"({"ChannelID":"c1","Offset":"","Count":"20","MessageID":"m1"})";
    QTest::newRow("history at offset asks 50")
            << "offset c1 120" << int(ApiProcedure::ChannelArchive) << R"({"ChannelID":"c1","Offset":"120","Count":"50","MessageID":""})";
    QTest::newRow("open profile") << "profile c1" << int(ApiProcedure::ChannelOpenProfile) << channelOnly;
    QTest::newRow("preview page always asks 20")
            << "previewPage c1 m1 35" << int(ApiProcedure::ChannelArchiveForPreview) << R"({"ChannelID":"c1","Offset":"","Count":"20","MessageID":"m1"})";
}

void tst_ChannelHandlers::requestInputs()
{
    QFETCH(QString, script);
    QFETCH(int, procedure);
    QFETCH(QString, inputs);

    ChannelRoad road;
    QVERIFY(road.play(script));
    // Exactly one request may start. The inputs are then compared as whole objects, so an extra
    // key fails the row just as a missing one does.
    QCOMPARE(road.procedures.size(), 1);
    QCOMPARE(int(road.procedures.first()), procedure);
    QCOMPARE(toObject(road.inputs.first()), parse(inputs));
}

void tst_ChannelHandlers::membershipRoad_data()
{
    // Expected lines stand in the order in which they were recorded, with requests and answers in
    // one list. A row therefore also pins down whether an answer comes before or after the next
    // request.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // The second ask equals the one in flight and is dropped. The second reply then finds nothing
    // waiting, so u3 appears nowhere.
    QTest::newRow("same member page twice sends one request")
            << "members c1 1 0 20; members c1 1 0 20; ok ChannelGetMembers u1,u2; ok ChannelGetMembers u3"
            << QStringList{"start ChannelGetMembers c1 +0", "answer members c1 +0 n20 [u1,u2]"};
    QTest::newRow("another offset waits for the first page")
            << "members c1 1 0 20; members c1 1 20 20; ok ChannelGetMembers u1; ok ChannelGetMembers u2"
            << QStringList{"start ChannelGetMembers c1 +0", "answer members c1 +0 n20 [u1]", "start ChannelGetMembers c1 +20",
                           "answer members c1 +20 n20 [u2]"};
    // A count of -1 is how the asker learns of a failure, here for a reply that arrived but had no
    // member list. An empty list is a different case: it answers with the requested count, as a
    // row below shows.
    QTest::newRow("a reply without members answers as failed and lets the next page go")
            << "members c1 1 0 20; members c1 1 20 20; ok ChannelGetMembers none"
            << QStringList{"start ChannelGetMembers c1 +0", "answer members c1 +0 n-1 []", "start ChannelGetMembers c1 +20"};
    QTest::newRow("a failed page answers count -1 and no members, then the next goes")
            << "members c1 1 0 20; members c2 2 0 20; fail ChannelGetMembers 500"
            << QStringList{"start ChannelGetMembers c1 +0", "answer members c1 +0 n-1 []", "start ChannelGetMembers c2 +0"};
    QTest::newRow("an empty page answers the requested count")
            << "members c1 1 0 20; ok ChannelGetMembers empty"
            << QStringList{"start ChannelGetMembers c1 +0", "answer members c1 +0 n20 []"};
    // A zero type, a zero count and a missing channel each stop the request. In the scripts a dash
    // stands for a value left out.
    QTest::newRow("a page without type or count is not asked for")
            << "members c1 0 0 20; members c1 1 0 0; members - 1 0 20" << QStringList{};
    // There is room for one waiting id besides the one in flight, and the newest wins: b waits, c
    // takes its place, and c starts once a is answered.
    QTest::newRow("three id checks: the first answered, then the last; the middle never sent")
            << "check a; check b; check c; ok CheckChannelIdAvailability; ok CheckChannelIdAvailability"
            << QStringList{"start CheckChannelIdAvailability a", "answer idCheck a free", "start CheckChannelIdAvailability c", "answer idCheck c free"};
    QTest::newRow("a failed id check reads as taken, then the pending id goes")
            << "check a; check b; fail CheckChannelIdAvailability 100"
            << QStringList{"start CheckChannelIdAvailability a", "answer idCheck a taken", "start CheckChannelIdAvailability b"};
    // The first a is in flight and b waits, so both repeats are dropped, as is the check without
    // an id. No reply comes, hence the single start.
    QTest::newRow("an id in flight or pending is not asked again")
            << "check a; check a; check b; check b; check -" << QStringList{"start CheckChannelIdAvailability a"};
    // Code 366 selects this toast and 365 the one in the next row. Either way the refused edit is
    // finished and the waiting one starts after the toast.
    QTest::newRow("an edit refused for a link in use shows its toast and lets the next edit go")
            << "editChannel c1 n1 l1; editChannel c1 n2 l2; fail ChannelEdit 366"
            << QStringList{"start ChannelEdit c1 l1", "answer toast _ChannelLinkAlreadyExist", "start ChannelEdit c1 l2"};
    QTest::newRow("an edit refused for an invalid link shows its toast")
            << "editChannel c1 n1 l1; fail ChannelEdit 365"
            << QStringList{"start ChannelEdit c1 l1", "answer toast _InvalidChannelLink"};
    // The first failure ends the edit, so the second one meets nothing in flight. Neither code has
    // a toast of its own.
    QTest::newRow("any other edit failure shows no toast")
            << "editChannel c1 n1 l1; fail ChannelEdit 500; fail ChannelEdit 100" << QStringList{"start ChannelEdit c1 l1"};
    // An accepted edit first tells the others, then stores the channel and finally answers the
    // interface.
    QTest::newRow("the same edit twice is sent once")
            << "editChannel c1 n1 l1; editChannel c1 n1 l1; ok ChannelEdit"
            << QStringList{"start ChannelEdit c1 l1", "tellChanged c1", "addChannel c1 announce", "answer CMD_ChannelEdit"};
    // The join's own reply does not finish it; it asks for the channel's record. When that record
    // arrives, the pending join makes the channel be added quietly and then reported as joined.
    // Without a pending join the same record is announced, as the next row shows.
    QTest::newRow("a join is completed by its channel's record")
            << "join c1; ok JoinChannel; ok ChannelDataAndAdd c1"
            << QStringList{"start JoinChannel c1", "start ChannelDataAndAdd c1", "addChannel c1 quiet", "joined c1"};
    QTest::newRow("a record without a pending join is announced")
            << "dataAdd c1; ok ChannelDataAndAdd c1" << QStringList{"start ChannelDataAndAdd c1", "addChannel c1 announce"};
    // Two record requests are open at once, and the reply for c2 comes first. The pending join is
    // matched by channel id, so c2 is announced and c1 remains pending until its own record
    // arrives.
    QTest::newRow("another channel's record does not complete a join")
            << "join c1; addMembers c2 u1:3; ok ChannelAddMember; ok JoinChannel; ok ChannelDataAndAdd c2; ok ChannelDataAndAdd c1"
            << QStringList{"start JoinChannel c1", "start ChannelAddMember c2", "answer added c2 u1", "tellAdded c2 u1",
                           "start ChannelDataAndAdd c2", "start ChannelDataAndAdd c1", "addChannel c2 announce", "addChannel c1 quiet",
                           "joined c1"};
    QTest::newRow("a member removal elsewhere does not complete a join")
            << "join c1; removeMember c2 u1; ok ChannelRemoveMember; ok ChannelDataAndAdd c2"
            << QStringList{"start JoinChannel c1", "start ChannelRemoveMember c2 u1", "answer removed c2/u1/3", "tellRemoved c2 u1",
                           "start ChannelDataAndAdd c2", "addChannel c2 announce"};
    // The failure removes the pending join. A late success then asks for no record, and the record
    // fetched by hand afterwards is announced like that of a channel already followed.
    QTest::newRow("a failed join is forgotten")
            << "join c1; fail JoinChannel 500; ok JoinChannel; dataAdd c1; ok ChannelDataAndAdd c1"
            << QStringList{"start JoinChannel c1", "start ChannelDataAndAdd c1", "addChannel c1 announce"};
    // An unreadable record leaves the join of c1 uncompleted, with nothing stored. For plain
    // channel data the unreadable reply is skipped too, and the readable one after it still gets
    // through.
    QTest::newRow("a record that cannot be read changes nothing")
            << "join c1; ok JoinChannel; ok ChannelDataAndAdd -; data c2; ok ChannelData -; ok ChannelData c2"
            << QStringList{"start JoinChannel c1", "start ChannelDataAndAdd c1", "start ChannelData c2", "data c2"};
    QTest::newRow("leaving answers once")
            << "leave c1; ok LeaveChannel; ok LeaveChannel" << QStringList{"start LeaveChannel c1", "left c1"};
    QTest::newRow("a failed leave is forgotten")
            << "leave c1; fail LeaveChannel 500; ok LeaveChannel" << QStringList{"start LeaveChannel c1"};
    QTest::newRow("a preview record answers the interface; a failure does not")
            << "dataPreview c1; ok ChannelDataForPreview c1; dataPreview c2; fail ChannelDataForPreview 500"
            << QStringList{"start ChannelDataForPreview c1", "answer preview c1", "start ChannelDataForPreview c2"};
    // The reply for c2 leaves the pending request alone, since the id does not match. The failure
    // then removes it, so the later matching reply stores nothing.
    QTest::newRow("a create reply for another channel is ignored; a failure drops the request")
            << "create c1 News u1; ok CreateChannel c2; fail CreateChannel 500; ok CreateChannel c1" << QStringList{"start CreateChannel c1"};
    // The channel is stored before the join is reported and the members are told. The first reply
    // uses up the pending request, so the repeated one does nothing.
    QTest::newRow("a create reply for the channel stores, joins and tells the members")
            << "create c1 News u1,u2; ok CreateChannel c1; ok CreateChannel c1"
            << QStringList{"start CreateChannel c1", "addChannel c1 quiet", "joined c1", "tellCreated c1 u1,u2"};
    QTest::newRow("a channel without a name is not created")
            << "create c1 - u1" << QStringList{};
    // Both posts wait on the same channel, so one request serves them and the details are handed
    // out in the order they were asked for.
    QTest::newRow("forward details: one request answers both posts of the channel")
            << "forward c1 f1 3; forward c1 f2 3; ok ChannelDataAsForwardDetails c1"
            << QStringList{"start ChannelDataAsForwardDetails c1", "forwardDetail f1 c1", "forwardDetail f2 c1"};
    QTest::newRow("forward details of a bot or a user are not asked for")
            << "forward b1 f1 4; forward u1 f2 1" << QStringList{};
    // The repeated f1 is dropped and gets a single detail. The unreadable reply for c2 answers
    // nobody, so f2 gets no line.
    QTest::newRow("forward details of another channel wait their turn")
            << "forward c1 f1 3; forward c2 f2 3; forward c1 f1 3; ok ChannelDataAsForwardDetails c1; ok ChannelDataAsForwardDetails -"
            << QStringList{"start ChannelDataAsForwardDetails c1", "forwardDetail f1 c1", "start ChannelDataAsForwardDetails c2"};
    // The repeated request is dropped while the first is in flight. The fresh record comes last,
    // after the answer and the notice to the new members.
    QTest::newRow("added members: answer, notice, then a fresh record, in that order")
            << "addMembers c1 u1:3,u2:2; addMembers c1 u1:3,u2:2; ok ChannelAddMember"
            << QStringList{"start ChannelAddMember c1", "answer added c1 u1,u2", "tellAdded c1 u1,u2", "start ChannelDataAndAdd c1"};
    QTest::newRow("a removed member: answer, notice, fresh record; a failure lets the next go")
            << "removeMember c1 u1; removeMember c1 u2; ok ChannelRemoveMember; fail ChannelRemoveMember 500"
            << QStringList{"start ChannelRemoveMember c1 u1", "answer removed c1/u1/3", "tellRemoved c1 u1", "start ChannelDataAndAdd c1",
                           "start ChannelRemoveMember c1 u2"};
    // The second c1 is dropped because the first is still in flight. After c1 succeeds, c2 is in
    // flight and c3 waits; the failure of c2 reports nothing and releases c3.
    QTest::newRow("deleted channels are reported; a failure lets the next go")
            << "deleteChannel c1; deleteChannel c2; deleteChannel c1; ok ChannelDelete; deleteChannel c3; fail ChannelDelete 500"
            << QStringList{"start ChannelDelete c1", "deleted c1", "start ChannelDelete c2", "start ChannelDelete c3"};
    // Each of these procedures keeps track of what it asked for. With nothing in flight, a reply
    // or a failure must not raise an answer, a notice or a toast.
    QTest::newRow("replies nobody asked for do nothing")
            << "ok ChannelDataAsForwardDetails c1; ok CreateChannel c1; ok ChannelAddMember; ok ChannelRemoveMember; ok CheckChannelIdAvailability; ok ChannelGetMembers u1; ok ChannelDelete; ok ChannelEdit; fail CheckChannelIdAvailability 500; fail ChannelGetMembers 500"
            << QStringList{};
}

void tst_ChannelHandlers::membershipRoad()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);

    // A new road for each row, so no pending request or recorded anchor leaks into the next one.
    // The other road tests call this function, which reads whatever row is current; their tables
    // must therefore name their columns "script" and "expected" as well.
    ChannelRoad road;
    QVERIFY(road.play(script));
    QCOMPARE(road.road, expected);
}

void tst_ChannelHandlers::roleAndProfileRoad_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // The step names just the new role, and the old one in the notice is derived from it: ADMIN
    // came from MEMBER, while MEMBER and VISITOR, in the next rows, came from ADMIN. The interface
    // is answered before the notice goes to the member.
    QTest::newRow("promotion to admin was from member")
            << "role c1 u1 2; ok ChannelChangeRole"
            << QStringList{"start ChannelChangeRole c1 u1 ADMIN", "answer role c1/u1/2",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u1 ADMIN<-MEMBER"};
    QTest::newRow("demotion to member was from admin")
            << "role c1 u1 3; ok ChannelChangeRole"
            << QStringList{"start ChannelChangeRole c1 u1 MEMBER", "answer role c1/u1/3",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u1 MEMBER<-ADMIN"};
    QTest::newRow("visitor was from admin")
            << "role c1 u1 4; ok ChannelChangeRole"
            << QStringList{"start ChannelChangeRole c1 u1 VISITOR", "answer role c1/u1/4",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u1 VISITOR<-ADMIN"};
    QTest::newRow("the same change twice: one request, one answer")
            << "role c1 u1 2; role c1 u1 2; ok ChannelChangeRole; ok ChannelChangeRole"
            << QStringList{"start ChannelChangeRole c1 u1 ADMIN", "answer role c1/u1/2",
                           "xmpp to u1 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u1 ADMIN<-MEMBER"};
    // The change for u2 waits behind the one for u1. The failure of u1 produces no answer and no
    // notice, and the success that follows belongs to u2.
    QTest::newRow("a failed change is dropped silently and the next goes")
            << "role c1 u1 2; role c1 u2 2; fail ChannelChangeRole 500; ok ChannelChangeRole"
            << QStringList{"start ChannelChangeRole c1 u1 ADMIN", "start ChannelChangeRole c1 u2 ADMIN", "answer role c1/u2/2",
                           "xmpp to u2 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u2 ADMIN<-MEMBER"};
    QTest::newRow("a change without member is not asked for") << "role c1 - 2" << QStringList{};
    // The repeated ask is dropped while the first is in flight, so the profile is shown once.
    QTest::newRow("a profile asked twice in flight is one request")
            << "profile c1; profile c1; ok ChannelOpenProfile c1" << QStringList{"start ChannelOpenProfile c1", "profile c1"};
    QTest::newRow("an unreadable profile shows nothing; a failure neither")
            << "profile c1; ok ChannelOpenProfile -; profile c2; fail ChannelOpenProfile 500" << QStringList{"start ChannelOpenProfile c1", "start ChannelOpenProfile c2"};
}

void tst_ChannelHandlers::roleAndProfileRoad()
{
    // Same procedure as the membership rows: play the script, then compare the whole road. Only
    // the table differs.
    membershipRoad();
}

void tst_ChannelHandlers::postsRoad_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // The second m1 is dropped and m2 waits. The success reports m1 with its time of 1000 and
    // starts m2; the failure ends m2 silently, so the last success has nothing left to report.
    QTest::newRow("the same post twice is one request; another post waits")
            << "post c1 m1; post c1 m1; post c1 m2; ok ChannelSendMessage; fail ChannelSendMessage 500; ok ChannelSendMessage"
            << QStringList{"start ChannelSendMessage c1 m1", "sent m1 1000", "start ChannelSendMessage c1 m2"};
    QTest::newRow("an edit that is not an EDIT_MESSAGE is ignored")
            << "badEdit c1 m1 text 5" << QStringList{};
    // Edits are compared without their time, and the first one is kept. That is why the report
    // carries 100 and not 200.
    QTest::newRow("two edits with the same text at different times count as one")
            << "editPost c1 m1 hi 100; editPost c1 m1 hi 200; ok ChannelEditMessage"
            << QStringList{"start ChannelEditMessage c1 m1 hi", "postEdited c1 m1 hi 100"};
    QTest::newRow("a failed edit reports nothing and lets the next go")
            << "editPost c1 m1 a 1; editPost c1 m2 b 1; fail ChannelEditMessage 500; ok ChannelEditMessage"
            << QStringList{"start ChannelEditMessage c1 m1 a", "start ChannelEditMessage c1 m2 b", "postEdited c1 m2 b 1"};
    // The sorted ids make "b,a" a repeat of "a,b", so it is dropped. The deletion of c waits for
    // the first to finish, and its failure releases d without a report.
    QTest::newRow("deleted posts are reported; a failure lets the next go")
            << "deletePosts c1 a,b; deletePosts c1 b,a; deletePosts c1 c; ok ChannelDeleteMessages; deletePosts c1 d; fail ChannelDeleteMessages 500"
            << QStringList{"start ChannelDeleteMessages c1 a,b", "postsRemoved c1 a,b", "start ChannelDeleteMessages c1 c", "start ChannelDeleteMessages c1 d"};
    QTest::newRow("a deletion without ids is not sent") << "deletePosts c1 -" << QStringList{};
}

void tst_ChannelHandlers::postsRoad()
{
    membershipRoad();
}

void tst_ChannelHandlers::historyRoad_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // The record goes by time and not by position: m1 at 1000 is the oldest although it stands in
    // the middle of the page. The later request for posts before m9 is therefore sent with m1 as
    // its anchor.
    QTest::newRow("the newest page records its oldest post; an anchored request goes on from it")
            << "history c1 -; ok ChannelArchive m2@2000,m1@1000,m3@1500; next; history c1 m9"
            << QStringList{"start ChannelArchive c1 @", "page c1 @ [m2,m1,m3]", "next false", "start ChannelArchive c1 @m1"};
    // The record starts as m1 at 1000. A page holding m5 at the same 1000 leaves it alone, so the
    // next request asks from m1 again. The page with m6 at 900 is strictly older and moves the
    // anchor to m6.
    QTest::newRow("an equal time keeps the record, an older one replaces it")
            << "history c1 -; ok ChannelArchive m1@1000; next; history c1 x; ok ChannelArchive m5@1000; next; history c1 x; ok ChannelArchive m6@900;"
               " next; history c1 x"
            << QStringList{"start ChannelArchive c1 @", "page c1 @ [m1]", "next false", "start ChannelArchive c1 @m1",
                           "page c1 @m1 [m5]", "next false", "start ChannelArchive c1 @m1", "page c1 @m1 [m6]",
                           "next false", "start ChannelArchive c1 @m6"};
    QTest::newRow("without a record an anchored request keeps its anchor")
            << "history c1 m7" << QStringList{"start ChannelArchive c1 @m7"};
    // The request without an anchor clears m1, and the empty page that answers it puts nothing in
    // its place. The following request therefore keeps its own anchor x.
    QTest::newRow("a request for the newest page drops the record")
            << "history c1 -; ok ChannelArchive m1@1000; next; history c1 -; ok ChannelArchive; next; history c1 x"
            << QStringList{"start ChannelArchive c1 @", "page c1 @ [m1]", "next false", "start ChannelArchive c1 @", "page c1 @ []",
                           "next false", "start ChannelArchive c1 @x"};
    // History requests are not checked for repeats, unlike most other requests in these tables.
    // The "next" step reports whether a waiting request was started, and its line follows the
    // start because the request goes out before the step returns.
    QTest::newRow("identical requests are all sent, one after the other")
            << "history c1 m1; history c1 m1; ok ChannelArchive; next; ok ChannelArchive; next"
            << QStringList{"start ChannelArchive c1 @m1", "page c1 @m1 []", "start ChannelArchive c1 @m1", "next true",
                           "page c1 @m1 []", "next false"};
    // The anchor is settled when the request is sent and not when it is asked for. While m9 waits,
    // the first page records m1, and the request goes out from m1.
    QTest::newRow("a waiting request for older posts goes on from the page answered meanwhile")
            << "history c1 -; history c1 m9; ok ChannelArchive m1@1000; next"
            << QStringList{"start ChannelArchive c1 @", "page c1 @ [m1]", "start ChannelArchive c1 @m1", "next true"};
    QTest::newRow("a waiting request for the newest page still asks for it")
            << "history c1 -; history c1 -; ok ChannelArchive m1@1000; next"
            << QStringList{"start ChannelArchive c1 @", "page c1 @ [m1]", "start ChannelArchive c1 @", "next true"};
    // Neither a page nor a failure frees the call; the "next" step does. So c2 stays waiting after
    // the failure, and the two steps then start c2 and c3 in turn, although no reply for c2 has
    // come.
    QTest::newRow("the call stays in flight until next, failures included")
            << "history c1 -; history c2 -; fail ChannelArchive 500; history c3 -; next; next"
            << QStringList{"start ChannelArchive c1 @", "pageFailed", "start ChannelArchive c2 @", "next true", "start ChannelArchive c3 @",
                           "next true"};
    // Records are kept per channel. The page of c2 with its much older time of 50 does not disturb
    // c1, whose next request still goes on from m1. A page fetched by offset is reported with an
    // empty anchor.
    QTest::newRow("an offset page answers its own request and records its own channel")
            << "history c1 m5; offset c2 100; ok ChannelArchive m1@1000; next; ok ChannelArchive p1@50; next; history c1 x"
            << QStringList{"start ChannelArchive c1 @m5", "page c1 @m5 [m1]", "start ChannelArchive c2 +100", "next true",
                           "page c2 @ [p1]", "next false", "start ChannelArchive c1 @m1"};
    QTest::newRow("an offset page with nothing in flight goes at once")
            << "offset c1 0; ok ChannelArchive p1@50" << QStringList{"start ChannelArchive c1 +0", "page c1 @ [p1]"};
    // The steps lack, in turn, a channel, a count, a valid offset and a channel. An offset of 0 is
    // valid, as the row above shows, and -1 is not.
    QTest::newRow("requests without a channel, count or valid offset are not sent")
            << "history - m1; history c1 m1 0; offset c1 -1; offset - 0" << QStringList{};
    // With the record for c1 cleared, the anchored request falls back to the anchor the caller
    // gave.
    QTest::newRow("a reconnect forgets the records")
            << "history c1 -; ok ChannelArchive m1@1000; next; clearTops; history c1 x"
            << QStringList{"start ChannelArchive c1 @", "page c1 @ [m1]", "next false", "start ChannelArchive c1 @x"};
    // Whether more may follow is read from the page itself: one post is enough for "more", and an
    // empty page gives "end".
    QTest::newRow("a preview page answers with its posts and says more may follow")
            << "previewPage c1 -; ok ChannelArchiveForPreview m1@1000"
            << QStringList{"start ChannelArchiveForPreview c1 @", "answer previewPage c1 @ [m1] more"};
    QTest::newRow("an empty preview page says the history ends there")
            << "previewPage c1 -; ok ChannelArchiveForPreview" << QStringList{"start ChannelArchiveForPreview c1 @", "answer previewPage c1 @ [] end"};
    // Preview pages move on without a "next" step: the failure itself starts c2. The third ask
    // repeats the one in flight and is dropped, so c1 is not tried again.
    QTest::newRow("a failed preview page gives no answer and lets the next go")
            << "previewPage c1 -; previewPage c2 -; previewPage c1 -; fail ChannelArchiveForPreview 500"
            << QStringList{"start ChannelArchiveForPreview c1 @", "start ChannelArchiveForPreview c2 @"};
    // Two anchors are in play. The request uses m1, the oldest post seen, while the answer carries
    // m5 so that the caller can recognise what it asked for.
    QTest::newRow("a preview page goes on from the oldest post seen; the answer keeps the caller's anchor")
            << "previewPage c1 -; ok ChannelArchiveForPreview m1@1000; previewPage c1 m5; ok ChannelArchiveForPreview m0@500"
            << QStringList{"start ChannelArchiveForPreview c1 @", "answer previewPage c1 @ [m1] more", "start ChannelArchiveForPreview c1 @m1",
                           "answer previewPage c1 @m5 [m0] more"};
    QTest::newRow("a preview without count is not asked for") << "previewPage c1 - 0" << QStringList{};
    QTest::newRow("pages and failures nobody asked for are dropped")
            << "ok ChannelArchive m1@1; fail ChannelArchive 500; next" << QStringList{"next false"};
}

void tst_ChannelHandlers::historyRoad()
{
    membershipRoad();
}

void tst_ChannelHandlers::createdChannelIsCompleted()
{
    ChannelRoad road;
    ChannelInfo stored;
    // The road's text line shows little more than the channel id, so the test takes the whole
    // record from the signal to look at the fields filled in on the client.
    connect(&road.handler, &ChannelApiHandler::addChannel, this, [&stored](ChannelInfo info, bool) { stored = info; });
    // Read before the script runs. Together with the second reading below it brackets the creation
    // date, which avoids comparing against one exact second.
    const qint64 before = ServerTime::currentSecsSinceEpoch();
    QVERIFY(road.play(QStringLiteral("create c1 News u1,u2; ok CreateChannel c1")));

    QCOMPARE(stored.channelID(), QStringLiteral("c1"));
    QCOMPARE(stored.myRole(), MemberRole::Owner);
    QCOMPARE(stored.followed(), QStringLiteral("1"));
    // The two members named in the script plus the creator.
    QCOMPARE(stored.membersCount(), 3u);
    QCOMPARE(stored.ownerUsername(), Me);
    // No link was given, so the channel id serves as the link.
    QCOMPARE(stored.link(), QStringLiteral("c1"));
    QVERIFY(!stored.muted());
    QVERIFY(qint64(stored.creationDate()) >= before);
    QVERIFY(qint64(stored.creationDate()) <= ServerTime::currentSecsSinceEpoch());
}

void tst_ChannelHandlers::historyPostsAreSeenAndBadElementsDropped()
{
    ChannelRoad road;
    QList<Message> page;
    // The last page delivered is kept whole, because the state and sender of a post do not appear
    // in the road's lines.
    connect(&road.handler, &ChannelApiHandler::apiArchiveReceived, this,
            [&page](ArchiveCall, QList<Message> posts) { page = posts; });
    QVERIFY(road.play(QStringLiteral("history c1 -; ok ChannelArchive m1@1000,bad,m2@900")));

    // Three elements came in the reply and the unreadable one in the middle was left out. The
    // other two are kept in order, so m2 moves up to index 1.
    QCOMPARE(page.size(), 2);
    for (const Message &post : page) {
        QCOMPARE(post.state(), int(MessageState::Seen));
        QCOMPARE(post.from(), QStringLiteral("c?"));
    }
    QCOMPARE(page.at(1).messageId(), QStringLiteral("m2"));
}

// The children see the outcomes of every procedure but act only on their own, and the
// handler's own procedures never reach them.
void tst_ChannelHandlers::replyReachesChildrenOnlyForTheirProcedures()
{
    ChannelRoad road;
    // The replies come in a different order from the requests. The profile and the unasked channel
    // data pass while the role change is in flight, and the failure belongs to another procedure.
    // None of them may settle or drop the role change, which is answered at the end by its own
    // reply.
    QVERIFY(road.play(QStringLiteral("role c1 u1 2; profile c2; ok ChannelOpenProfile c2; ok ChannelData c1; fail ChannelDataAndAdd 500; ok ChannelChangeRole")));
    QCOMPARE(road.road, (QStringList{"start ChannelChangeRole c1 u1 ADMIN", "start ChannelOpenProfile c2", "profile c2", "data c1",
                                     "answer role c1/u1/2",
                                     "xmpp to u1 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u1 ADMIN<-MEMBER"}));
}

// The handler on the real request machinery against the channel service of the test
// server, acting as its manager: it relays the requests and hands back every outcome.
void tst_ChannelHandlers::endToEndThroughTheTestServer()
{
    // The server is declared first and the client objects last. Locals are destroyed in reverse
    // order, so the client is gone before the services and the server it talks to.
    TestHttpServer server;
    QVERIFY(server.startPlain());
    WebApiTestService web(&server);
    ChannelTestService service(&server, &web);
    signInOn(server, web.issuedUsername(), web.issuedToken());

    ChannelRoad road;
    KelvaniWebApi api;
    ProcedureHandler *procedures = api.handler();
    // The connections must be in place before the first script step; from here on the server's
    // outcomes drive the handler's queues.
    drive(road, procedures);
    Message roleNotice;
    // The road records a short summary of the notice. The message itself is kept here so that its
    // JSON can be checked further down.
    connect(&road.handler, &ChannelApiHandler::sendXmppMessage, this, [&roleNotice](Message msg) { roleNotice = msg; });

    // Id checks: one in flight, the latest of the others waits, the one between is never sent.
    QCOMPARE(playAndWait(road, QStringLiteral("check taken1; check maybe; check free1"), 4),
             (QStringList{"start CheckChannelIdAvailability taken1", "answer idCheck taken1 taken", "start CheckChannelIdAvailability free1",
                          "answer idCheck free1 free"}));
    // The road could merely have left out a line, so the count is checked at the server too: three
    // ids were asked for and two requests arrived, "maybe" being the one skipped.
    QCOMPARE(server.requestsTo("/GAPI/channels/checkFreeChannelId/").size(), 2);

    // Member pages, one at a time, and a page the server refuses.
    QCOMPARE(playAndWait(road, QStringLiteral("members c1 1 0 2; members c1 1 2 2; members c1 1 100 2"), 6),
             (QStringList{"start ChannelGetMembers c1 +0", "answer members c1 +0 n2 [u1,u2]", "start ChannelGetMembers c1 +2",
                          "answer members c1 +2 n2 [u3,u4]", "start ChannelGetMembers c1 +100", "answer members c1 +100 n-1 []"}));

    // Edits the server refuses explain themselves; the accepted one is stored, announced and
    // answered.
    QCOMPARE(playAndWait(road,
                         QStringLiteral("editChannel c1 News bad!; editChannel c1 News taken_link;"
                                        " editChannel c1 News news_c1"),
                         8),
             (QStringList{"start ChannelEdit c1 bad!", "answer toast _InvalidChannelLink", "start ChannelEdit c1 taken_link",
                          "answer toast _ChannelLinkAlreadyExist", "start ChannelEdit c1 news_c1", "tellChanged c1",
                          "addChannel c1 announce", "answer CMD_ChannelEdit"}));

    // History: the newest page, then a request for older posts that waited meanwhile goes
    // on from the oldest post seen, then a page by offset.
    QCOMPARE(playAndWait(road, QStringLiteral("history c1 -; history c1 p40"), 2),
             (QStringList{"start ChannelArchive c1 @", pageLine(QString(), 45, 26)}));
    // The waiting request asked for posts before p40, but the newest page already reached down to
    // p26. It is sent from p26 and brings the next twenty, p25 to p6.
    QCOMPARE(playAndWait(road, QStringLiteral("next"), 3),
             (QStringList{"start ChannelArchive c1 @p26", "next true", pageLine(QStringLiteral("p26"), 25, 6)}));
    // Nothing waits, so "next" gives false and frees the call, and the offset page goes out at
    // once. Of 45 posts, skipping 40 leaves the last five, p5 to p1.
    QCOMPARE(playAndWait(road, QStringLiteral("next; offset c1 40"), 3),
             (QStringList{"next false", "start ChannelArchive c1 +40", pageLine(QString(), 5, 1)}));

    // Post deletion, seen again in the newest page.
    QCOMPARE(playAndWait(road, QStringLiteral("next; deletePosts c1 p45,p44"), 3),
             (QStringList{"next false", "start ChannelDeleteMessages c1 p44,p45", "postsRemoved c1 p44,p45"}));
    // The handler's report alone would not prove the deletion, so the server's own list is read as
    // well. With p45 and p44 gone, p43 is the newest post.
    QCOMPARE(service.postIds().first(), QStringLiteral("p43"));
    // Asking without an anchor drops the recorded oldest post and starts again at the top. Twenty
    // posts from p43 reach down to p24.
    QCOMPARE(playAndWait(road, QStringLiteral("history c1 -"), 2),
             (QStringList{"start ChannelArchive c1 @", pageLine(QString(), 43, 24)}));

    // A role change and the control message that tells the member.
    QCOMPARE(playAndWait(road, QStringLiteral("next; role c1 u2 2"), 4),
             (QStringList{"next false", "start ChannelChangeRole c1 u2 ADMIN", "answer role c1/u2/2",
                          "xmpp to u2 from me CHANNEL_MEMBERSHIP_CHANGE_ROLE c1 u2 ADMIN<-MEMBER"}));
    // Exactly one change reached the server, with the role as a word and not as the client's
    // number.
    QCOMPARE(service.roleChanges(), (QList<QPair<QString, QString>>{{"u2", "ADMIN"}}));
    // In the JSON form FROM holds the member whose role changed, whereas the road's line above
    // names the local user as the sender. Code that reads either form must not take one for the
    // other.
    const QJsonObject wire = roleNotice.toJson();
    QCOMPARE(wire.value(QStringLiteral("MAJOR_TYPE")).toString(), QStringLiteral("CONTROL_MESSAGE"));
    QCOMPARE(wire.value(QStringLiteral("FROM")).toString(), QStringLiteral("u2"));
    QCOMPARE(wire.value(QStringLiteral("NEW_ROLE")).toString(), QStringLiteral("ADMIN"));
    QCOMPARE(wire.value(QStringLiteral("OLD_ROLE")).toString(), QStringLiteral("MEMBER"));
    QVERIFY(!roleNotice.messageId().isEmpty());

    // Covers everything the server recorded in this test, refused requests included: each body
    // must carry a filled AuthValue.
    for (const RecordedRequest &request : server.requests())
        QVERIFY(!request.json().value(QStringLiteral("AuthValue")).toString().isEmpty());
    // The server ends with this function, so its address must not stay behind for the tests that
    // follow.
    qunsetenv("KELVANI_WEBAPI_URL");
}

// A channel made through the real request machinery is kept by the server under the id
// the user chose, so the client takes the reply as its own and adds the channel; the
// server then lists it for its creator as the owner ("User List", also after a restart)
// and for the member it was made with, who finds it by "Channel Data".
void tst_ChannelHandlers::aCreatedChannelIsKeptUnderTheChosenIdForItsCreatorAndMembers()
{
    TestHttpServer server;
    QVERIFY(server.startPlain());
    WebApiTestService web(&server);
    ChannelTestService channels(&server, &web);
    // The user list service is given the channel service, so that a channel made through one can
    // appear in the list served by the other.
    UserListTestService userList(&server, &web, nullptr, &channels);
    signInOn(server, web.issuedUsername(), web.issuedToken());

    ChannelRoad road;
    KelvaniWebApi api;
    ProcedureHandler *procedures = api.handler();
    drive(road, procedures);

    // The four lines show that the reply was matched to the request: had the server chosen an id
    // of its own, the pending create would not have accepted it and the channel would not have
    // been added.
    QCOMPARE(playAndWait(road, QStringLiteral("create my_news News u2"), 4),
             (QStringList{"start CreateChannel my_news", "addChannel my_news quiet", "joined my_news",
                          "tellCreated my_news u2"}));
    // The owner is looked up under the account that signed the request. That name differs from the
    // one in Globals, which the client uses for its own entry in the member list.
    QCOMPARE(channels.roleIn(QStringLiteral("my_news"), web.issuedUsername()), QStringLiteral("OWNER"));
    QCOMPARE(channels.roleIn(QStringLiteral("my_news"), QStringLiteral("u2")), QStringLiteral("VISITOR"));
    QCOMPARE(channels.channelsOf(QStringLiteral("u2")).size(), 1);

    // Attached after the creation has finished, so the first report it catches is the reply to the
    // user list and not the one to the create request.
    QSignalSpy reports(procedures, &ProcedureHandler::replyReport);
    procedures->start(ApiProcedure::UserList, {});
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
    const QJsonArray listed = reports.constFirst().at(1).toJsonObject().value(QStringLiteral("Channels")).toArray();
    // The size is checked before the element is read; a failed comparison leaves the test
    // function, so the lines below can rely on index 0.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).toObject().value(QStringLiteral("ChannelID")).toString(), QStringLiteral("my_news"));
    QCOMPARE(listed.at(0).toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("News"));
    QCOMPARE(listed.at(0).toObject().value(QStringLiteral("MyRole")).toString(), QStringLiteral("OWNER"));
    QCOMPARE(listed.at(0).toObject().value(QStringLiteral("Followed")).toString(), QStringLiteral("1"));

    // The same id again is taken.
    QCOMPARE(playAndWait(road, QStringLiteral("create my_news Again -"), 1).value(0),
             QStringLiteral("start CreateChannel my_news"));
    // The second creation started, as the line above shows, but added no channel: its signer still
    // has just one.
    QCOMPARE(channels.channelsOf(web.issuedUsername()).size(), 1);
    qunsetenv("KELVANI_WEBAPI_URL");
}

void tst_ChannelHandlers::aPostIsKeptUnderItsPoster_data()
{
    QTest::addColumn<QJsonObject>("params");
    // The poll carries no USER_ID, which makes it the row for a post that names no writer.
    const QJsonObject poll{{QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT")},
                           {QStringLiteral("MINOR_TYPE"), QStringLiteral("POLL")},
                           {QStringLiteral("POLL_ID"), QStringLiteral("poll_1")}};
    QTest::newRow("post naming no writer") << poll;
    // A copy, so the inserted key does not show up in the first row's parameters. It names another
    // follower as the writer.
    QJsonObject claimed = poll;
    claimed.insert(QStringLiteral("USER_ID"), QStringLiteral("u_third"));
    QTest::newRow("post naming another account") << claimed;
}

// The test server keeps a channel post under the poster who sent it, so that the followers'
// and the poster's next pages name the right writer; what the post's own keys claim counts
// for nothing.
void tst_ChannelHandlers::aPostIsKeptUnderItsPoster()
{
    QFETCH(QJsonObject, params);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    WebApiTestService web(&server);
    ChannelTestService channels(&server, &web);
    // The falsely named u_third is a real member of this channel. The server therefore cannot pass
    // the test merely by discarding names it does not know; it has to prefer the signer.
    channels.addChannel(ChannelTestService::channelRecord(QStringLiteral("my_news"), QStringLiteral("News"),
                                                          QStringLiteral("OWNER")),
                        {{web.issuedUsername(), QStringLiteral("OWNER")}, {QStringLiteral("u_third"), QStringLiteral("MEMBER")}});
    signInOn(server, web.issuedUsername(), web.issuedToken());
    KelvaniWebApi api;
    QSignalSpy outcomes(api.handler(), &ProcedureHandler::result);
    // Starts the procedure directly, without a ChannelRoad, because the check concerns what the
    // server keeps. An empty body is accepted for a poll, whose content lies in its parameters.
    api.handler()->start(ApiProcedure::ChannelSendMessage,
                         {{ApiKeys::MessageID, QStringLiteral("m1")}, {ApiKeys::MessageBody, QString()},
                          {ApiKeys::MessageParams, params}, {ApiKeys::ChannelID, QStringLiteral("my_news")}});
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 10000);
    QCOMPARE(outcomes.at(0).at(1).toInt(), 200);
    const QList<QJsonObject> posts = channels.heldPosts(QStringLiteral("my_news"));
    QCOMPARE(posts.size(), 1);
    // Holds for both rows: a missing writer is filled in and a false one is replaced by the
    // account that signed.
    QCOMPARE(posts.at(0).value(QStringLiteral("USER_ID")).toString(), web.issuedUsername());
    // Replacing the writer must leave the post's other keys as they were sent.
    QCOMPARE(posts.at(0).value(QStringLiteral("POLL_ID")).toString(), QStringLiteral("poll_1"));
    qunsetenv("KELVANI_WEBAPI_URL");
}

void tst_ChannelHandlers::onlyTheSignerActsOnAChannel_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QString>("inputs");
    // Decides the name put into the request. The token is the follower's in every row, so true
    // makes name and token disagree, while false gives a proper request from an account that is
    // not the owner.
    QTest::addColumn<bool>("namesTheOwner");
    QTest::addColumn<int>("code");
    const int forged = WebApiTestService::kBadSignature;
    const QString post = QStringLiteral(R"({"ChannelID":"my_news","MessageID":"m9","MessageBody":"forged","MessageParams":"{}"})");
    const QString removal = QStringLiteral(R"({"ChannelID":"my_news","MessagesID":"p1"})");
    const QString role = QStringLiteral(R"({"ChannelID":"my_news","MemberUsername":"u_third","MemberNewRole":"ADMIN"})");
    const QString creation = QStringLiteral(R"({"ChannelID":"their_news","Name":"Theirs","CategoryID":"1","Members":"[]",)"
                                            R"("AvatarURL":"","AvatarThumbnailURL":"","ReplyAllowed":"0","Description":""})");
    // The first four rows expect the same signature code whatever the procedure, so the refusal
    // does not depend on what was asked.
    QTest::newRow("a post naming the owner") << int(ApiProcedure::ChannelSendMessage) << post << true << forged;
    QTest::newRow("a removal naming the owner") << int(ApiProcedure::ChannelDeleteMessages) << removal << true << forged;
    QTest::newRow("a role change naming the owner") << int(ApiProcedure::ChannelChangeRole) << role << true << forged;
    QTest::newRow("a channel made naming the owner") << int(ApiProcedure::CreateChannel) << creation << true << forged;
    // Signed as itself, the follower passes the signature check and is stopped by its role. The
    // code depends on the procedure: a post is answered as if the channel did not exist, while a
    // removal and a role change are answered as not allowed.
    QTest::newRow("a follower's own post") << int(ApiProcedure::ChannelSendMessage) << post << false
                                           << ChannelTestService::NoSuchChannel;
    QTest::newRow("a follower's own removal") << int(ApiProcedure::ChannelDeleteMessages) << removal << false
                                              << ChannelTestService::NotAllowed;
    QTest::newRow("a follower making itself admin") << int(ApiProcedure::ChannelChangeRole) << role << false
                                                    << ChannelTestService::NotAllowed;
}

// The channel service believes the signature, not the "Username" a body names: a follower's
// client that names the owner (signing with its own token) is refused, and signed as itself
// it may not do the owner's work; the channel's posts and roles stay, no channel is made.
void tst_ChannelHandlers::onlyTheSignerActsOnAChannel()
{
    QFETCH(int, procedure);
    QFETCH(QString, inputs);
    QFETCH(bool, namesTheOwner);
    QFETCH(int, code);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    WebApiTestService web(&server);
    const QString follower = QStringLiteral("u_third");
    const QString followerToken = QStringLiteral("token-of-the-third-account");
    // The follower needs an account with its own token. Otherwise the rows where it signs as
    // itself would fail at the signature and say nothing about its role.
    web.addAccount(QStringLiteral("989120000003"), follower, followerToken, {});
    ChannelTestService channels(&server, &web);
    // Gives the removal rows something to remove, and the check at the end something that must
    // still be there.
    QJsonObject firstPost{{QStringLiteral("MESSAGE_ID"), QStringLiteral("p1")}, {QStringLiteral("MESSAGE_BODY"), QStringLiteral("first")}};
    channels.addChannel(ChannelTestService::channelRecord(QStringLiteral("my_news"), QStringLiteral("News"), QString()),
                        {{web.issuedUsername(), QStringLiteral("OWNER")}, {follower, QStringLiteral("MEMBER")}}, {firstPost});
    // The heart of the test: the name changes with the row, the token does not. With the owner's
    // name the signature is made with a token that is not the owner's.
    signInOn(server, namesTheOwner ? web.issuedUsername() : follower, followerToken);
    KelvaniWebApi api;
    QSignalSpy outcomes(api.handler(), &ProcedureHandler::result);
    QHash<QString, QJsonValue> values;
    const QJsonObject body = parse(inputs);
    for (auto it = body.constBegin(); it != body.constEnd(); ++it)
        values.insert(it.key(), it.value());
    api.handler()->start(ApiProcedure::Type(procedure), values);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 10000);
    QCOMPARE(outcomes.at(0).at(1).toInt(), code);
    // One comparison serves two kinds of row: a forged post would add m9, and a forged removal
    // would take p1 away.
    QCOMPARE(channels.heldPostIds(QStringLiteral("my_news")), QStringList{QStringLiteral("p1")});
    // Checked after every row, not just the role changes, so a side effect of another refused call
    // would be noticed as well.
    QCOMPARE(channels.roleIn(QStringLiteral("my_news"), follower), QStringLiteral("MEMBER"));
    QVERIFY(!channels.holds(QStringLiteral("their_news")));
    qunsetenv("KELVANI_WEBAPI_URL");
}

void tst_ChannelHandlers::aHeldChannelKeepsWhatItsOwnerChanges_data()
{
    // Each row makes one change and then looks at the channel through another procedure. The path
    // names the values to read from that second reply, with fields separated by semicolons and
    // keys by slashes; the expected text uses the same semicolons.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("changeInputs");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("lookInputs");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString data = QStringLiteral(R"({"ChannelID":"my_news"})");
    const QString followers = QStringLiteral(R"({"ChannelID":"my_news","Offset":"0","Count":"20","ChannelMemberType":"0"})");
    const QString posts = QStringLiteral(R"({"ChannelID":"my_news","Offset":"","Count":"20","MessageID":""})");
    // Nothing is changed here, so the page shows the channel as it was set up. The owner has no
    // Motto, which leaves the text before the last comma empty: ",reading".
    QTest::newRow("the followers with their roles and profiles")
            << int(ApiProcedure::None) << "" << int(ApiProcedure::ChannelGetMembers) << followers
            << "Members/*/Username;Members/*/Role;Members/*/Nickname;Members/*/Motto"
            << "u_test,u_third;OWNER,MEMBER;Owner,Third;,reading";
    QTest::newRow("an edit of the description and the name")
            << int(ApiProcedure::ChannelEdit)
            << R"({"ChannelID":"my_news","Name":"Good News","Description":"Only good news","AvatarURL":"",)"
               R"("AvatarThumbnailURL":"","ReplyAllowed":"1","Link":"good_news"})"
            << int(ApiProcedure::ChannelData) << data << "Name;Description;Link;ReplyAllowed"
            << "Good News;Only good news;good_news;1";
    // The new follower stands last, after the two the channel began with, and the same order holds
    // in the list of roles.
    QTest::newRow("a follower added") << int(ApiProcedure::ChannelAddMember)
                                      << R"({"ChannelID":"my_news","Members":[{"Username":"u_new","Role":"MEMBER"}]})"
                                      << int(ApiProcedure::ChannelGetMembers) << followers
                                      << "Members/*/Username;Members/*/Role" << "u_test,u_third,u_new;OWNER,MEMBER,MEMBER";
    // The channel starts with an owner and one follower, so the count falls from 2 to 1. It is
    // read from the channel's record and not from the follower page.
    QTest::newRow("a follower taken out") << int(ApiProcedure::ChannelRemoveMember)
                                          << R"({"ChannelID":"my_news","MemberUsername":"u_third"})"
                                          << int(ApiProcedure::ChannelData) << data << "MembersCount" << "1";
    QTest::newRow("a post edited") << int(ApiProcedure::ChannelEditMessage)
                                   << R"({"ChannelID":"my_news","MessageID":"p1","NewBody":"better words"})"
                                   << int(ApiProcedure::ChannelArchive) << posts << "Messages/*/MESSAGE_BODY" << "better words";
    // Here the second call is meant to be refused. The path reads the ResultCode that replyTo adds
    // to each reply it receives, so the refusal can be checked like any other value.
    QTest::newRow("the channel deleted") << int(ApiProcedure::ChannelDelete) << data << int(ApiProcedure::ChannelData)
                                         << data << "ResultCode" << QString::number(ChannelTestService::NoSuchChannel);
}

// What the owner of a channel the server holds changes is kept: the channel's next record,
// follower page or post page shows it, as it would after the owner's and its followers'
// next start; the follower pages name each follower with its role and the profile the
// server knows.
void tst_ChannelHandlers::aHeldChannelKeepsWhatItsOwnerChanges()
{
    QFETCH(int, change);
    QFETCH(QString, changeInputs);
    QFETCH(int, look);
    QFETCH(QString, lookInputs);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    WebApiTestService web(&server);
    ChannelTestService channels(&server, &web);
    // The channel service asks this function for a profile by username. An unknown name gets an
    // empty object, so its profile fields come out as empty text.
    channels.setProfiles([](const QString &username) {
        if (username == QLatin1String("u_third"))
            return QJsonObject{{QStringLiteral("Nickname"), QStringLiteral("Third")}, {QStringLiteral("Motto"), QStringLiteral("reading")}};
        return username == QLatin1String("u_test") ? QJsonObject{{QStringLiteral("Nickname"), QStringLiteral("Owner")}} : QJsonObject();
    });
    const QJsonObject post{{QStringLiteral("MESSAGE_ID"), QStringLiteral("p1")}, {QStringLiteral("MESSAGE_BODY"), QStringLiteral("first")}};
    channels.addChannel(ChannelTestService::channelRecord(QStringLiteral("my_news"), QStringLiteral("News"), QString()),
                        {{web.issuedUsername(), QStringLiteral("OWNER")}, {QStringLiteral("u_third"), QStringLiteral("MEMBER")}}, {post});
    signInOn(server, web.issuedUsername(), web.issuedToken());
    // The change must be accepted before the look means anything; without this check a refused
    // change would show up later as a puzzling difference in the values.
    if (change != ApiProcedure::None)
        QCOMPARE(replyTo(ApiProcedure::Type(change), parse(changeInputs)).value(QStringLiteral("ResultCode")).toInt(), 200);
    // Uses a client object of its own, so the values come from the server's reply and not from
    // what the changing client remembered.
    const QJsonObject reply = replyTo(ApiProcedure::Type(look), parse(lookInputs));
    QStringList found;
    // For "Name;Link" the loop reads two values and the join below puts them back together with a
    // semicolon, in the order of the expected text.
    for (const QString &keys : path.split(QLatin1Char(';')))
        found << valuesAt(reply, keys.split(QLatin1Char('/')));
    QCOMPARE(found.join(QLatin1Char(';')), expected);
    qunsetenv("KELVANI_WEBAPI_URL");
}

// Runs under a QCoreApplication, so no display is needed while the waits still have an event loop.
// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_GUILESS_MAIN(tst_ChannelHandlers)
#include "tst_channelhandlers.moc"
