/*
 * Checks what a conversation handler sends and what it announces, with both sides recorded as text
 * lines by a ConversationRig. A test calls the handler or hands it a JSON reply, then compares the
 * recorded lines with the expected ones, so content, number and order all count. Each run builds
 * its own rig, and table rows cannot leak requests or announcements into each other. Two further
 * tests cover the warning for unreadable entries and the passing of a conversation table between
 * threads.
 */
#include "ConversationRig.h"

#include "runtime/Globals.h"
#include "support/LogCapture.h"
#include "support/MetaTypeSupport.h"
#include "webapi/ApiKeys.h"
#include "webapi/handlers/HandlerMetaTypes.h"

#include <QtTest>

namespace {

using Lines = QStringList;

} // namespace

// QtTest pairs a slot with the _data slot of the same name and runs it once per row. Column names
// and types must match the QFETCH calls in the body, or the run aborts.
class tst_ConversationHandler : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void unreadableEntryLeavesAWarning();
    void tableTravelsAcrossThreads();
};

void tst_ConversationHandler::requests_data()
{
    QTest::addColumn<bool>("list");
    // The column is 64-bit, so the row values need the LL suffix: a plain 0 would be an int and
    // fail the column's type check.
    QTest::addColumn<qlonglong>("requestTime");
    QTest::addColumn<Lines>("sent");

    QTest::newRow("list without inputs") << true << 0LL << Lines{"ConversationList"};
    // Zero stands for "no token", and the expected list is empty rather than an update with a zero
    // timestamp.
    QTest::newRow("update without a token sends nothing") << false << 0LL << Lines{};
    QTest::newRow("update sends the token as decimal text")
        << false << 1700000000123LL << Lines{R"(ConversationUpdate FromTimestamp="1700000000123")"};
    // Only zero suppresses the request. A check for positive tokens would wrongly drop -5.
    QTest::newRow("a negative token is sent too") << false << -5LL
                                                  << Lines{R"(ConversationUpdate FromTimestamp="-5")"};
}

void tst_ConversationHandler::requests()
{
    QFETCH(bool, list);
    QFETCH(qlonglong, requestTime);
    QFETCH(Lines, sent);
    ConversationRig rig;

    if (list)
        rig.handler.startConversationList();
    else
        rig.handler.startConversationUpdate(requestTime);

    QCOMPARE(rig.requests.lines, sent);
}

void tst_ConversationHandler::answers_data()
{
    // The procedure is stored as an int and cast back to ApiProcedure::Type in answers().
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<Lines>("heard");

    const QString time = ApiKeys::RequestTime;
    const QString convs = ApiKeys::Conversations;
    QTest::newRow("request time is reported before the list")
        << int(ApiProcedure::ConversationList) << QJsonObject{{time, "1700000000123"}, {convs, conversations("a:1,b:2")}}
        << Lines{"time 1700000000123", "list [a:1 b:2]"};
    // The second "a" replaces the count 1 with 5 instead of adding an entry, so two conversations
    // remain from three.
    QTest::newRow("an id listed twice keeps the later entry")
        << int(ApiProcedure::ConversationList) << QJsonObject{{time, "9"}, {convs, conversations("a:1,b:2,a:5")}}
        << Lines{"time 9", "list [a:5 b:2]"};
    QTest::newRow("unreadable entries are skipped")
        << int(ApiProcedure::ConversationList) << QJsonObject{{convs, conversations("junk,7,a:1")}} << Lines{"list [a:1]"};
    // A wrong container type still produces a list announcement, an empty one, rather than
    // silence.
    QTest::newRow("conversations as an object give an empty list")
        << int(ApiProcedure::ConversationList) << QJsonObject{{time, "9"}, {convs, QJsonObject{{"a", 1}}}}
        << Lines{"time 9", "list []"};
    QTest::newRow("without a request time only the list")
        << int(ApiProcedure::ConversationList) << QJsonObject{{convs, conversations("a:1")}} << Lines{"list [a:1]"};
    // The time is expected as a JSON string, so the number 42 is not converted. The time line
    // still appears, with 0, and the missing list is announced as empty.
    QTest::newRow("a numeric request time reads as 0")
        << int(ApiProcedure::ConversationList) << QJsonObject{{time, 42}} << Lines{"time 0", "list []"};
    // Leading digits are not salvaged: "12ab" gives 0, not 12.
    QTest::newRow("a request time that is not a number reads as 0")
        << int(ApiProcedure::ConversationList) << QJsonObject{{time, "12ab"}} << Lines{"time 0", "list []"};
    QTest::newRow("updates are answered as updates")
        << int(ApiProcedure::ConversationUpdate) << QJsonObject{{time, "10"}, {convs, conversations("c:3")}}
        << Lines{"time 10", "update [c:3]"};
    // The account's own traffic (its clock probe to itself) may leave the server listing a
    // chat of the user with the user: no such chat is taken, under any case of the id; a
    // channel or bot of the same id is no chat with oneself.
    QTest::newRow("the list's chat with the user's own account is left out")
        << int(ApiProcedure::ConversationList) << QJsonObject{{convs, conversations("bob:1:USER,me:0:USER")}}
        << Lines{"list [bob:1]"};
    // "Me" matches the account "me" despite its case and is dropped as a USER entry. The second
    // entry has the same id but no USER mark, so it stays with its count of 3.
    QTest::newRow("an update's chat with the user's own account is left out")
        << int(ApiProcedure::ConversationUpdate) << QJsonObject{{time, "10"}, {convs, conversations("Me:2:USER,me:3")}}
        << Lines{"time 10", "update [me:3]"};
    // The body is one that would be announced for an update, so the procedure alone explains the
    // silence.
    QTest::newRow("replies of other procedures are ignored")
        << int(ApiProcedure::RemoveAllSettings) << QJsonObject{{time, "10"}, {convs, conversations("c:3")}} << Lines{};
}

void tst_ConversationHandler::answers()
{
    QFETCH(int, procedure);
    QFETCH(QJsonObject, reply);
    QFETCH(Lines, heard);
    // The rows about the user's own account compare against this name, so it has to be set before
    // the reply is processed.
    Globals::setUserName(QStringLiteral("me"));
    ConversationRig rig;

    rig.handler.processReply(ApiProcedure::Type(procedure), reply);

    QCOMPARE(rig.heard, heard);
}

// An entry that is an object but no conversation is skipped and leaves one warning naming
// the procedure and the record kind; a readable entry leaves none.
void tst_ConversationHandler::unreadableEntryLeavesAWarning()
{
    ConversationRig rig;
    // The capture must exist before processReply, or the warning would be written before anyone
    // collects it.
    const LogCapture log(Logger::Warning);

    rig.handler.processReply(ApiProcedure::ConversationList,
                             {{ApiKeys::Conversations, conversations("junk,a:1")}});

    QCOMPARE(rig.heard, Lines{"list [a:1]"});
    // Exactly one line proves that "a:1" added no warning. A failed comparison also leaves the
    // test here, before first() could run on an empty list.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains(ApiProcedure::displayName(ApiProcedure::ConversationList)
                                          + QStringLiteral(" reply holds no readable Conversation")),
             qPrintable(log.lines().first()));
}

// The conversation store may live on another thread than the handler.
void tst_ConversationHandler::tableTravelsAcrossThreads()
{
    registerHandlerMetaTypes();
    // Queued delivery finds argument types by name, so the spelling matters: Qt's normalized form
    // has no space after the comma.
    QVERIFY(TestSupport::isRegisteredAs("QHash<QString,Conversation>"));
    Conversation conversation;
    // The leading :: is needed because the local variable hides the free function of the same
    // name.
    QVERIFY(conversation.fromJson(::conversation("a:4").toObject()));
    const QHash<QString, Conversation> table{{conversation.id(), conversation}};

    const QList<QVariant> received = TestSupport::sendAcrossThreads({QVariant::fromValue(table)});

    QCOMPARE(received.size(), 1);
    using Table = QHash<QString, Conversation>;
    // The alias keeps the comma of the template arguments out of the macro, which would otherwise
    // split it into two arguments.
    QCOMPARE(received.first().value<Table>().value("a").unreadCount(), 4);
}

// No GUI application is created, so the test runs without a display. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_ConversationHandler)
#include "tst_conversationhandler.moc"
