/*
 * Runs table-driven tests of a ConversationMessageController on a real database. Each row of
 * events_data carries a function, which events() calls on the controller of a newly built
 * ControllerRig. The rig owns the database and the hash that the controller works on through
 * pointers, and it writes the connected signals down as lines of text, so a row fixes their order
 * as well as their content. After the call the hash is compared with the database. The store is
 * removed before each row, so no row sees what another wrote. The latestShownMessage rows call a
 * static function on a list and need no rig.
 */
#include "ConversationFixtures.h"

#include "conversationstore/ConversationDataBase.h"
#include "conversationstore/ConversationMessageController.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"

#include <QtTest>

#include <functional>

using namespace ConversationFixtures;

namespace {

using Lines = QStringList;
using Action = std::function<void(ConversationMessageController &)>;

// The working set's ids as events() joins them, sorted and with commas. A row that expects
// anything else expects the working set to gain or lose a conversation.
const QString Listed = QStringLiteral("c1,g1,u1");

// "changed u1 m2:1 unread=3": the signal, the conversation, its last message id and the
// minor type of the stored last message, and its unread count.
QString describe(const QString &signal, const Conversation &c)
{
    // The id and the minor type are separate because they change separately: in the rows below a
    // deleted or cleared last message keeps its id and goes to type 0, as in "m100:0".
    return QStringLiteral("%1 %2 %3:%4 unread=%5")
            .arg(signal, c.id(), c.lastMessageId())
            .arg(c.lastMessage().minorType())
            .arg(c.unreadCount());
}

// The body of a clear as it travels in a control message. The id named here can differ from the
// conversation the control message came in, and several rows depend on that difference.
QJsonObject clearRecord(const QString &id, int type, qint64 time)
{
    ConversationClearedMessage cleared;
    cleared.setConversationId(id);
    cleared.setConversationType(type);
    cleared.setClearTimestamp(time);
    return cleared.toJson();
}

QJsonObject deleteRecord(const QString &id, int type, const QString &messageId)
{
    MessageDeletedMessage deleted;
    deleted.setConversationId(id);
    deleted.setConversationType(type);
    deleted.setMessageIds({messageId});
    // Later than the 100 ms of the stored last message, so the deletion comes after the message it
    // names.
    deleted.setDeleteTimestamp(300);
    return deleted.toJson();
}

// Takes the message by value and changes the copy, so rows can derive variants from the shared
// incoming and outgoing messages without altering them.
Message withMinorType(Message message, int minorType)
{
    message.setMinorType(minorType);
    return message;
}

Message withId(Message message, const QString &id)
{
    message.setMessageId(id);
    return message;
}

// The controller on a real store holding partner "u1", group "g1" and channel "c1" (each
// with the partner's last message m100 at 100 ms), which the working set lists too, and
// partner "u5" and channel "c5", which only the store holds.
struct ControllerRig
{
    // The database and the hash are declared before the controller, so they are destroyed after it
    // and the pointers it holds stay valid for its whole life.
    ConversationDataBase store;
    QHash<QString, Conversation> conversations;
    ConversationMessageController controller;
    Lines heard;

    ControllerRig()
    {
        // The last argument is the unread count to start from: u1 has 2 and g1 has 1. The counts
        // expected in the rows build on these, so changing one here changes many rows.
        const QList<Conversation> listed{conversation("u1", "USER", 100, 2), conversation("g1", "GROUP", 100, 1),
                                         conversation("c1", "CHANNEL", 100)};
        for (const Conversation &c : listed) {
            store.addConversation(c, false);
            conversations.insert(c.id(), c);
        }
        // These two go into the database but not into the hash, which lets rows tell a
        // conversation that is unlisted from one that is unknown, such as u9.
        store.addConversation(conversation("u5", "USER", 100), false);
        store.addConversation(conversation("c5", "CHANNEL", 100), false);
        controller.setConversations(&conversations);
        controller.setDataBase(&store);

        using C = ConversationMessageController;
        // These four signals share one signature, so one table of member pointers connects them
        // all. The underscore in the name is needed because Qt defines "signals" as a macro.
        const QList<QPair<void (C::*)(Conversation), QString>> signals_{
            {&C::lastMessageChanged, "changed"}, {&C::lastMessageChangedByUser, "byUser"},
            {&C::lastMessageDeleted, "deleted"}, {&C::unreadCountChanged, "unread"}};
        for (const auto &signal : signals_) {
            // The lambda outlives this loop turn, so it captures a copy of the name rather than a
            // reference to the table entry.
            const QString name = signal.second;
            QObject::connect(&controller, signal.first, [this, name](Conversation c) { heard << describe(name, c); });
        }
        QObject::connect(&controller, &C::clearMessages, [this](ConversationClearedMessage cleared) {
            heard << QStringLiteral("clear %1 %2").arg(cleared.conversationId()).arg(cleared.clearTimestamp());
        });
        // The payload arrives as a QVariant. If it held a type not convertible to a cleared
        // message, value() would give a default-built one and the line would lack the conversation
        // id that the rows expect.
        QObject::connect(&controller, &C::commandResponse, [this](Command command, QVariant payload) {
            heard << QStringLiteral("answer %1 %2")
                             .arg(int(command))
                             .arg(payload.value<ConversationClearedMessage>().conversationId());
        });
    }
};

} // namespace

// Lets a std::function be stored in a QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace and before the
// first use of the column.
Q_DECLARE_METATYPE(Action)

// The message controller: which messages become a conversation's last message, what the
// store and the working set hold afterwards, and what the tabs and managers are told.
class tst_ConversationMessageController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void events_data();
    void events();
    void latestShownMessage_data();
    void latestShownMessage();
};

void tst_ConversationMessageController::initTestCase()
{
    setUpSession();
}

void tst_ConversationMessageController::init()
{
    // Qt Test calls init() before every data row, not just once for each test function, so each
    // rig opens its database after the previous row's data is removed.
    removeStore();
}

void tst_ConversationMessageController::events_data()
{
    // Values are streamed in the order of the columns and must have exactly the column's type.
    // That is why each lambda is wrapped in Action(...): a bare lambda has a type of its own.
    QTest::addColumn<Action>("action");
    QTest::addColumn<Lines>("heard");
    QTest::addColumn<QString>("listed");

    using C = ConversationMessageController;
    // The rows capture these by value, since the actions run after this function has returned and
    // references to its locals would dangle.
    const Message incoming = message("u1", "m2", 200, "u1");
    const Message outgoing = message("u1", "m2", 200, Me);

    // m2 at 200 ms is newer than m100 at 100 ms, so the count goes from 2 to 3. The change is told
    // before the count.
    QTest::newRow("a newer message raises the unread count")
        << Action([=](C &c) { c.updateLastMessage(incoming); })
        << Lines{"changed u1 m2:1 unread=3", "unread u1 m2:1 unread=3"} << Listed;
    // Same id and same time as the stored last message: the count stays at 2 and no "unread" line
    // follows.
    QTest::newRow("the last message again takes its state and raises nothing")
        << Action([=](C &c) { c.updateLastMessage(message("u1", "m100", 100, "u1")); })
        << Lines{"changed u1 m100:1 unread=2"} << Listed;
    // Sent in the same millisecond, it came after the last one: it is the newest.
    QTest::newRow("another message as old as the last is the newest and raises the count")
        << Action([=](C &c) { c.updateLastMessage(message("u1", "mX", 100, "u1")); })
        << Lines{"changed u1 mX:1 unread=3", "unread u1 mX:1 unread=3"} << Listed;
    QTest::newRow("a burst in one millisecond counts every message")
        << Action([=](C &c) {
               // Each message has the time of the one before it but another id, so each becomes
               // the last message in turn and the count runs 2, 3, 4, 5.
               for (const char *id : {"b1", "b2", "b3"})
                   c.updateLastMessage(message("u1", id, 100, "u1"));
           })
        << Lines{"changed u1 b1:1 unread=3", "unread u1 b1:1 unread=3", "changed u1 b2:1 unread=4",
                 "unread u1 b2:1 unread=4",  "changed u1 b3:1 unread=5", "unread u1 b3:1 unread=5"}
        << Listed;
    // Checks that u5, held only by the database, causes no signal and is not pulled into the
    // working set. The bulk removal for c5 below does the opposite.
    QTest::newRow("a conversation missing from the working set is written quietly")
        << Action([=](C &c) { c.updateLastMessage(message("u5", "m2", 200, "u5")); }) << Lines{} << Listed;
    QTest::newRow("a message of no stored conversation changes nothing")
        << Action([=](C &c) { c.updateLastMessage(message("u9", "m2", 200, "u9")); }) << Lines{} << Listed;

    // The count drops from 2 to 0 inside the one "byUser" line; no separate "unread" line is
    // expected.
    QTest::newRow("an own text is the user's change and clears the unread count")
        << Action([=](C &c) { c.processOutgoingMessage(outgoing); }) << Lines{"byUser u1 m2:1 unread=0"} << Listed;
    // Clearing the count does not depend on which signal is chosen: this row also ends at 0,
    // though it is told as "changed".
    QTest::newRow("an own file not forwarded is an ordinary change")
        << Action([=](C &c) { c.processOutgoingMessage(withMinorType(outgoing, MessageMinorType::File)); })
        << Lines{"changed u1 m2:3 unread=0"} << Listed;
    QTest::newRow("an own forwarded file is the user's change")
        << Action([=](C &c) {
               // What separates this file from the one in the row above is the forward data: the
               // source's type, message id and user id.
               Message file = withMinorType(outgoing, MessageMinorType::File);
               file.setForwardGroupType(ConversationType::User);
               file.setForwardMessageId("f1");
               file.setForwardUserId("u7");
               c.processOutgoingMessage(file);
           })
        << Lines{"byUser u1 m2:3 unread=0"} << Listed;
    QTest::newRow("somebody else's message is no outgoing message")
        << Action([=](C &c) { c.processOutgoingMessage(incoming); }) << Lines{} << Listed;
    // The message goes in with the minor type Start and is reported with type 1, the number the
    // plain texts in the other rows have.
    QTest::newRow("a bot's start message shows as a text")
        << Action([=](C &c) { c.processBotStarted(withMinorType(outgoing, MessageMinorType::Start)); })
        << Lines{"byUser u1 m2:1 unread=0"} << Listed;

    QTest::newRow("an archive page's newest shown message raises nothing")
        << Action([=](C &c) {
               // The Seen entry at 400 is the newest but is not shown, so it is passed over. Of
               // the other two, m3 at 300 beats m2 at 200 and the stored 100, and the count stays
               // at 2.
               c.processArchiveMessages({message("u1", "m3", 300, "u1"),
                                         withMinorType(message("u1", "s4", 400, "u1"), MessageMinorType::Seen),
                                         message("u1", "m2", 200, "u1")});
           })
        << Lines{"changed u1 m3:1 unread=2"} << Listed;
    // A page's order says nothing of which of two equal times came last.
    QTest::newRow("an archive page's message as old as the last changes nothing")
        << Action([=](C &c) { c.processArchiveMessages({message("u1", "m3", 100, "u1")}); }) << Lines{} << Listed;
    QTest::newRow("an archive page without shown messages changes nothing")
        << Action([=](C &c) {
               c.processArchiveMessages({withMinorType(message("u1", "s4", 400, "u1"), MessageMinorType::Seen)});
           })
        << Lines{} << Listed;

    QTest::newRow("a deletion by the partner applies to the partner's chat only")
        << Action([=](C &c) {
               // The record names g1, but the message came from u1 in u1's chat. Both
               // conversations have m100 as their last message, so the line "deleted u1" shows
               // that the chat decides, not the record.
               c.processControlMessage(controlMessage(MessageMinorType::MessageDeleted, "u1", "u1",
                                                      deleteRecord("g1", ConversationType::Group, "m100")));
           })
        << Lines{"deleted u1 m100:0 unread=2"} << Listed;
    // The same record sent from the user's own account is followed to g1, whose count of 1 is left
    // alone.
    QTest::newRow("an own deletion applies to the conversation it names")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::MessageDeleted, Me, Me,
                                                      deleteRecord("g1", ConversationType::Group, "m100")));
           })
        << Lines{"deleted g1 m100:0 unread=1"} << Listed;
    QTest::newRow("a channel's last post removed in bulk brings the channel into the working set")
        << Action([=](C &c) {
               ChannelBulkMessageRemovedMessage removed;
               removed.setChannelId("c5");
               removed.setMessageIds({"m100"});
               c.processChannelBulkRemoved(removed, 300);
           })
        << Lines{"deleted c5 m100:0 unread=0"} << "c1,c5,g1,u1";
    QTest::newRow("an edit by the author changes the preview")
        << Action([=](C &c) {
               // The edit names m100, which u1 wrote and which is still the last message. The id,
               // type and count in the expected line stay the same; the signal itself is what
               // tells of the edit.
               c.processControlMessage(controlMessage(MessageMinorType::EditMessage, "u1", "u1",
                                                      EditMessage("new", 150, "m100").toJson()));
           })
        << Lines{"changed u1 m100:1 unread=2"} << Listed;
    QTest::newRow("an edit by somebody else leaves the preview")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::EditMessage, "u1", Me,
                                                      EditMessage("new", 150, "m100").toJson()));
           })
        << Lines{} << Listed;

    // The clear at 300 covers the last message at 100, so the preview changes first, then the
    // history clear is told, then the command is answered. The count of 2 stays in the reported
    // line.
    QTest::newRow("an own clear empties the conversation and its history")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::ConversationCleared, Me, Me,
                                                      clearRecord("u1", ConversationType::User, 300)));
           })
        << Lines{"changed u1 m100:0 unread=2", "clear u1 300", "answer 99 u1"} << Listed;
    // 50 is before the last message at 100, so that message survives and no "changed" line comes,
    // while the clear and the answer are still sent.
    QTest::newRow("a clear older than the last message still clears the history")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::ConversationCleared, Me, Me,
                                                      clearRecord("u1", ConversationType::User, 50)));
           })
        << Lines{"clear u1 50", "answer 99 u1"} << Listed;
    // Only the user's own account clears: the partner's clear would wipe the user's own
    // messages of the chat too.
    QTest::newRow("the partner's clear of the shared chat changes nothing")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::ConversationCleared, "u1", "u1",
                                                      clearRecord("u1", ConversationType::User, 300)));
           })
        << Lines{} << Listed;
    QTest::newRow("another account's clear naming another conversation changes nothing")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::ConversationCleared, "u1", "u1",
                                                      clearRecord("g1", ConversationType::Group, 300)));
           })
        << Lines{} << Listed;
    // The chat is u1's while the sender and the record both say u5, so agreement between sender
    // and record is not enough for a clear.
    QTest::newRow("a partner claiming another author changes nothing")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::ConversationCleared, "u1", "u5",
                                                      clearRecord("u5", ConversationType::User, 300)));
           })
        << Lines{} << Listed;
    QTest::newRow("a group member's clear changes nothing")
        << Action([=](C &c) {
               c.processControlMessage(controlMessage(MessageMinorType::ConversationCleared, "g1", "u3",
                                                      clearRecord("g1", ConversationType::Group, 300)));
           })
        << Lines{} << Listed;

    QTest::newRow("a notice shown in chat counts as a message")
        << Action([=](C &c) {
               // The notice is given an id of its own and a time of 200, later than g1's last
               // message at 100. It therefore becomes the last message and raises g1's count from
               // 1 to 2.
               c.processControlMessage(
                       withId(controlMessage(MessageMinorType::GroupJoin, "g1", "u3", {}, 200), "j1"));
           })
        << Lines{"changed g1 j1:21 unread=2", "unread g1 j1:21 unread=2"} << Listed;
    QTest::newRow("a notice not shown in chat changes nothing")
        << Action([=](C &c) {
               c.processControlMessage(
                       withId(controlMessage(MessageMinorType::UserProfileChange, "u1", "u1", {}, 200), "p1"));
           })
        << Lines{} << Listed;
    // The same message raises the count when given to updateLastMessage, so callers must pick the
    // right entry point for each kind of message.
    QTest::newRow("a plain message is no control message")
        << Action([=](C &c) { c.processControlMessage(incoming); }) << Lines{} << Listed;

    QTest::newRow("a server's cleared chats and groups clear their history")
        << Action([=](C &c) {
               Conversation user = conversation("u1", "USER", 100);
               user.setLastClearTime(500);
               Conversation channel = conversation("c1", "CHANNEL", 100);
               channel.setLastClearTime(500);
               // The first map holds chats and groups, the second channels. u1 and c1 both carry a
               // clear time of 500, yet only u1 is told; g1 is given no clear time here and is
               // silent too.
               c.processUpdateConvsForClearing({{"u1", user}, {"g1", conversation("g1", "GROUP", 100)},
                                                {"c1", channel}});
           })
        << Lines{"clear u1 500"} << Listed;
}

// Every event changes the store first; the working set follows for the conversations it
// lists, and the signals carry the conversation exactly as stored.
void tst_ConversationMessageController::events()
{
    QFETCH(Action, action);
    ControllerRig rig;

    // Nothing waits for the event loop afterwards, so the signals a row expects have to be emitted
    // during this call.
    action(rig.controller);

    QTEST(rig.heard, "heard");
    // A hash gives its keys in no set order, so they are sorted before being compared with the
    // row's text.
    QStringList listed = rig.conversations.keys();
    listed.sort();
    QTEST(listed.join(','), "listed");
    // Runs for the silent rows too, so a change made to the database but not to a listed
    // conversation, or the other way round, fails even when no signal was expected.
    for (const Conversation &inMemory : qAsConst(rig.conversations)) {
        Conversation stored;
        QVERIFY(rig.store.loadConversation(inMemory.id(), &stored));
        QCOMPARE(inMemory.toDBJson(), stored.toDBJson());
    }
}

void tst_ConversationMessageController::latestShownMessage_data()
{
    QTest::addColumn<QList<Message>>("page");
    QTest::addColumn<QString>("latest");
    // Its time of 900 is later than every other time in these rows, so choosing by time alone
    // would pick it.
    const Message seen = withMinorType(message("u1", "s", 900, "u1"), MessageMinorType::Seen);
    QTest::newRow("the newest shown") << QList<Message>{message("u1", "a", 100, "u1"), message("u1", "b", 300, "u1"), seen}
                                      << "b";
    // A later entry has to be strictly newer to replace the candidate: b at 300 does not displace
    // a at 300.
    QTest::newRow("equal times keep the earlier")
        << QList<Message>{message("u1", "a", 300, "u1"), message("u1", "b", 300, "u1")} << "a";
    QTest::newRow("a time of 0 is never chosen") << QList<Message>{message("u1", "a", 0, "u1")} << "";
    QTest::newRow("nothing shown") << QList<Message>{seen} << "";
    QTest::newRow("an empty page") << QList<Message>{} << "";
}

// A history page's candidate for the last message.
void tst_ConversationMessageController::latestShownMessage()
{
    QFETCH(QList<Message>, page);
    // The id is read from the result without a check, so the function must return a message even
    // for a page that offers no candidate.
    QTEST(ConversationMessageController::latestShownMessage(page).messageId(), "latest");
}

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ConversationMessageController)
#include "tst_conversationmessagecontroller.moc"
