/*
 * Runs a conversation data handler on a real database and compares the signals it emits, written
 * as text lines in order, with the lines each data row expects. A row carries an action, which
 * either hands the handler a control message, as if received, or calls a controller or the handler
 * directly, as the user's own change would. The rig fills the store before it connects its
 * listeners, so set-up is never heard. Session and empty store must be in place before a rig is
 * built.
 */
#include "ConversationFixtures.h"

#include "conversationstore/ConversationDataHandler.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/conversation/NotificationMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QtTest>

#include <functional>

using namespace ConversationFixtures;

namespace {

using Lines = QStringList;
using Action = std::function<void(ConversationDataHandler &)>;

// "mute g1 unread=1 mute=1 pin=0 draft=": a signal and the conversation it carries.
QString describe(const QString &signal, const Conversation &c)
{
    // The two strings fill %1 and %2 in one call; each later call fills the lowest marker left, so
    // the calls must keep the order of the fields. The draft comes last, so a marker inside its
    // text is not filled by another call. The flags are cast to int to print as 0 or 1.
    return QStringLiteral("%1 %2 unread=%3 mute=%4 pin=%5 draft=%6")
            .arg(signal, c.id())
            .arg(c.unreadCount())
            .arg(int(c.mute()))
            .arg(int(c.pinned()))
            .arg(c.draftMessage());
}

// The time decides between two drafts of one conversation: after a draft of time 10, another of 10
// is ignored and one of 11 applies.
DraftMessage draft(const QString &id, int type, const QString &text, qint64 time)
{
    DraftMessage d;
    d.setConversationId(id);
    d.setConversationType(type);
    d.setDraftMessage(text);
    d.setUpdateTimestamp(time);
    return d;
}

// Unlike a draft's, this time does not decide whether the change applies: the rows mute g1 with
// time 5 although its last update is 1000.
ConversationMuteStatusUpdate mute(const QString &id, int type, bool on, qint64 time)
{
    ConversationMuteStatusUpdate m;
    m.setConversationId(id);
    m.setConversationType(type);
    m.setMuteStatus(on);
    m.setUpdateTimestamp(time);
    return m;
}

UpdateConvPinStatusMessage pin(const QString &id, int type, bool on, qint64 time)
{
    UpdateConvPinStatusMessage p;
    p.setConversationId(id);
    p.setConversationType(type);
    p.setPinStatus(on);
    p.setUpdateTimestamp(time);
    return p;
}

// A receipt names the messages that were read. The first id doubles as the secondary id; value(0)
// gives an empty string for an empty list, where at(0) would assert.
QJsonObject seen(const QStringList &ids, qint64 time)
{
    SeenMessage s;
    s.setMessageIds(ids);
    s.setSecondaryMessageId(ids.value(0));
    s.setSeenTime(time);
    return s.toJson();
}

// Names a conversation and the time up to which it was read, where the receipt above lists message
// ids.
QJsonObject selfSeen(const QString &id, int type, qint64 time)
{
    SelfSeenMessage s;
    s.setConversationId(id);
    s.setConversationType(type);
    s.setMsgTimestamp(time);
    return s.toJson();
}

// The user's other devices write to the user's own account.
Message own(int minorType, const QJsonObject &payload)
{
    // Both the chat and the sender are the user. The refusal rows call controlMessage directly
    // instead, to change one or both of them.
    return controlMessage(minorType, Me, Me, payload);
}

// The handler on a real store that lists partner "u1" (last message m100, 2 unread),
// group "g1" (m100, 1 unread, last seen 50), channel "c1" and bot "b1" (3 unread); partner
// "u5" is stored but not in the working set. Every signal the tabs and managers receive
// is heard in order.
struct HandlerRig
{
    // The numbers set here are the limits the rows probe: last seen 50 for reads of g1, last
    // update 1000 for old mutes and pins, and a different unread count for u1, c1 and b1, so that
    // a wrong record shows in the text.
    HandlerRig()
    {
        Conversation group = conversation("g1", "GROUP", 100, 1);
        group.setLastSeen(50);
        group.setLastUpdate(1000);
        Conversation user = conversation("u1", "USER", 100, 2);
        user.setLastUpdate(1000);
        for (const Conversation &c : {user, group, conversation("c1", "CHANNEL", 100, 4),
                                      conversation("b1", "BOT", 100, 3)})
            handler.dataBase()->addConversation(c, true);
        // The flag is what keeps u5 out of the working set, while its record can still be loaded
        // from the database.
        handler.dataBase()->addConversation(conversation("u5", "USER", 100), false);
        heard.clear();

        using H = ConversationDataHandler;
        // These signals share one signature, so a table can connect them all. The trailing
        // underscore is needed because "signals" is a Qt macro.
        const QList<QPair<void (H::*)(Conversation), QString>> signals_{
            {&H::lastMessageChanged, "changed"}, {&H::lastMessageDeleted, "deleted"},
            {&H::unreadCountChanged, "unread"},  {&H::muteStatusChanged, "mute"},
            {&H::pinStatusChanged, "pin"},       {&H::draftChanged, "draft"},
            {&H::conversationAdded, "added"},    {&H::conversationUpdated, "updated"}};
        for (const auto &signal : signals_) {
            // The slot outlives the loop, so it takes its own copy of the name. It also holds
            // this, which ties it to the place where the rig was built.
            const QString name = signal.second;
            QObject::connect(&handler, signal.first, [this, name](Conversation c) { heard << describe(name, c); });
        }
        QObject::connect(&handler, &H::sendMessage, [this](Message m) {
            // Four fields identify a sent message: its minor type, the chat it goes to, its
            // sender, and the conversation named inside its payload. For the user's other devices
            // the middle two are both "me".
            heard << QStringLiteral("send %1 to %2 by %3 %4")
                             .arg(messageMinorTypeName(m.minorType()), m.from(), m.userId(),
                                  m.jsonObject().value(QStringLiteral("CONVERSATION_ID")).toString());
        });
        QObject::connect(&handler, &H::setMessageSeenStates, [this](QString id) { heard << "seen states " + id; });
        // The command is written as its number and its argument is dropped; tests that need the
        // argument use a signal spy.
        QObject::connect(&handler, &H::commandResponse,
                         [this](Command command, QVariant) { heard << QStringLiteral("answer %1").arg(int(command)); });
    }

    // Reads the record from the database again instead of taking the handler's copy, so a change
    // made only in memory shows up as a difference.
    Conversation stored(const QString &id)
    {
        Conversation c;
        handler.dataBase()->loadConversation(id, &c);
        return c;
    }

    ConversationDataHandler handler;
    Lines heard;
};

} // namespace

// Lets the test table keep an action in a column and QFETCH take it out again. The macro has to
// stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Action)

// The draft, mute, pin and unread-count controllers behind the conversation data handler:
// which changes apply, what the user's other devices are sent, and what the tabs hear.
class tst_ConversationControllers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void events_data();
    void events();
    void storedWithoutWorkingSet();
    void notificationGate_data();
    void notificationGate();
    void entitySync_data();
    void entitySync();
    void muteOfRecordsShownElsewhere();
};

void tst_ConversationControllers::initTestCase()
{
    // The user name and domains are global, so setting them once serves every test here.
    setUpSession();
}

void tst_ConversationControllers::init()
{
    // Qt Test calls init before each data row too, not just before each function. Without this a
    // row would find the drafts, mutes and read states of the row before it.
    removeStore();
    // The setting is global and the notification test turns it off, so it has to be put back.
    Globals::mainSettingsInstance()->setNotificationsEnabled(true);
}

void tst_ConversationControllers::events_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Lines>("heard");

    using H = ConversationDataHandler;
    namespace M = MessageMinorType;
    // The actions run after this function has returned, so they capture by copy.
    const int user = ConversationType::User;
    const int group = ConversationType::Group;

    // Time 10 lies far below the record's last update of 1000, yet the draft applies: it is
    // measured against the stored draft, and u1 has none.
    QTest::newRow("a draft from another device applies")
        << Action([=](H &h) { h.processControlMessage(own(M::DraftMessage, draft("u1", user, "hi", 10).toJson())); })
        << Lines{"draft u1 unread=2 mute=0 pin=0 draft=hi"};
    // Of the three drafts, 10 is stored, the second 10 is dropped for not being newer, and 11
    // replaces the text, which leaves two lines.
    QTest::newRow("a draft as old as the stored one changes nothing")
        << Action([=](H &h) {
               h.processControlMessage(own(M::DraftMessage, draft("u1", user, "hi", 10).toJson()));
               h.processControlMessage(own(M::DraftMessage, draft("u1", user, "again", 10).toJson()));
               h.processControlMessage(own(M::DraftMessage, draft("u1", user, "later", 11).toJson()));
           })
        << Lines{"draft u1 unread=2 mute=0 pin=0 draft=hi", "draft u1 unread=2 mute=0 pin=0 draft=later"};
    QTest::newRow("a draft from another account is refused")
        << Action([=](H &h) {
               h.processControlMessage(controlMessage(M::DraftMessage, "u1", "u1", draft("u1", user, "x", 10).toJson()));
           })
        << Lines{};
    // The sender is the user's name but the chat is u1, so a matching sender alone must not be
    // enough.
    QTest::newRow("a peer's draft claiming the user's name is refused")
        << Action([=](H &h) {
               h.processControlMessage(controlMessage(M::DraftMessage, "u1", Me, draft("u1", user, "x", 10).toJson()));
           })
        << Lines{};
    // The repeated call is no newer than the first, so it causes neither the signal nor a second
    // message. The signal comes before the sending.
    QTest::newRow("the user's draft goes to the other devices once")
        << Action([=](H &h) {
               h.draftController()->setDraftByUser(draft("u1", user, "hi", 10));
               h.draftController()->setDraftByUser(draft("u1", user, "hi", 10));
           })
        << Lines{"draft u1 unread=2 mute=0 pin=0 draft=hi", "send DRAFT_MESSAGE to me by me u1"};
    // This draft does have a text; what sets it apart from the row before is its time of 0.
    QTest::newRow("an empty draft is refused")
        << Action([=](H &h) { h.draftController()->setDraftByUser(draft("u1", user, "hi", 0)); }) << Lines{};

    // Time 5 is older than g1's last update of 1000 and the mute still applies. Nothing is sent,
    // since the change came from another device.
    QTest::newRow("an old mute from another device still mutes")
        << Action([=](H &h) {
               h.processControlMessage(
                       own(M::UpdateConversationMuteStatus, mute("g1", group, true, 5).toJson()));
           })
        << Lines{"mute g1 unread=1 mute=1 pin=0 draft="};
    QTest::newRow("a mute from another account is refused")
        << Action([=](H &h) {
               h.processControlMessage(
                       controlMessage(M::UpdateConversationMuteStatus, "u1", "u1", mute("u1", user, true, 5).toJson()));
           })
        << Lines{};
    // A change by the user is announced first and then sent on, whereas the same change arriving
    // from a device is only announced.
    QTest::newRow("the user's mute goes to the other devices")
        << Action([=](H &h) { h.muteController()->setMuteStatusByUser(mute("u1", user, true, 2000)); })
        << Lines{"mute u1 unread=2 mute=1 pin=0 draft=", "send UPDATE_CONVERSATION_MUTE_STATUS to me by me u1"};

    QTest::newRow("an old pin from another device still pins")
        << Action([=](H &h) {
               h.processControlMessage(own(M::UpdateConversationPinStatus, pin("u1", user, true, 5).toJson()));
           })
        << Lines{"pin u1 unread=2 mute=0 pin=1 draft="};
    QTest::newRow("a pin from another account is refused")
        << Action([=](H &h) {
               h.processControlMessage(
                       controlMessage(M::UpdateConversationPinStatus, "u1", "u1", pin("u1", user, true, 5).toJson()));
           })
        << Lines{};
    QTest::newRow("the user's pin goes to the other devices")
        << Action([=](H &h) { h.pinController()->setPinStatusByUser(pin("g1", group, true, 2000)); })
        << Lines{"pin g1 unread=1 mute=0 pin=1 draft=", "send UPDATE_CONVERSATION_PIN_STATUS to me by me g1"};
    // No record of u9 is stored, so there is nothing to change, announce or send.
    QTest::newRow("the user's pin of an unknown conversation is not sent")
        << Action([=](H &h) { h.pinController()->setPinStatusByUser(pin("u9", user, true, 2000)); }) << Lines{};

    // The partner has read what the user wrote, which leaves the user's own unread count of 2 as
    // it is.
    QTest::newRow("the partner's seen receipt changes no conversation")
        << Action([=](H &h) { h.processControlMessage(controlMessage(M::Seen, "u1", "u1", seen({"m100"}, 200))); })
        << Lines{};
    // The last message of u1 is m100, so a receipt for m7 does not show that the chat was read to
    // its end.
    QTest::newRow("an own receipt without the last message changes nothing")
        << Action([=](H &h) { h.processControlMessage(controlMessage(M::Seen, "u1", Me, seen({"m7"}, 200))); })
        << Lines{};
    // The receipt names m100, so the count goes from 2 to 0. It arrives in the partner's chat with
    // the user as sender, not in the user's own account as drafts, mutes and pins do.
    QTest::newRow("an own receipt of the last message reads the chat")
        << Action([=](H &h) { h.processControlMessage(controlMessage(M::Seen, "u1", Me, seen({"m100"}, 200))); })
        << Lines{"unread u1 unread=0 mute=0 pin=0 draft="};

    // 200 is later than the group's last seen time of 50, so the count goes from 1 to 0.
    QTest::newRow("a read on another device reads the group")
        << Action([=](H &h) { h.processControlMessage(own(M::SelfSeen, selfSeen("g1", group, 200))); })
        << Lines{"unread g1 unread=0 mute=0 pin=0 draft="};
    // The time equals the last seen 50 exactly: a read has to be later than that to count.
    QTest::newRow("a read on another device up to an older time changes nothing")
        << Action([=](H &h) { h.processControlMessage(own(M::SelfSeen, selfSeen("g1", group, 50))); }) << Lines{};
    // The time would be late enough, but a one-to-one chat is read through receipts that name its
    // messages, as in the rows above.
    QTest::newRow("a read of a one-to-one chat on another device changes nothing")
        << Action([=](H &h) { h.processControlMessage(own(M::SelfSeen, selfSeen("u1", user, 200))); }) << Lines{};
    QTest::newRow("a read from another account is refused")
        << Action([=](H &h) {
               h.processControlMessage(controlMessage(M::SelfSeen, "u1", "u1", selfSeen("g1", group, 200)));
           })
        << Lines{};

    // The order is part of the expectation: the other devices are told first, then the count
    // changes, then the messages' seen states follow.
    QTest::newRow("reading a group with unread messages tells the other devices")
        << Action([=](H &h) { h.unreadCountController()->sendSelfSeenMessage("g1"); })
        << Lines{"send SELF_SEEN to me by me g1", "unread g1 unread=0 mute=0 pin=0 draft=", "seen states g1"};
    // The first call leaves the count at 0, so the second adds no line.
    QTest::newRow("reading a read group again tells nobody")
        << Action([=](H &h) {
               h.unreadCountController()->sendSelfSeenMessage("g1");
               h.unreadCountController()->sendSelfSeenMessage("g1");
           })
        << Lines{"send SELF_SEEN to me by me g1", "unread g1 unread=0 mute=0 pin=0 draft=", "seen states g1"};
    // Channel c1 keeps its 4 unread messages.
    QTest::newRow("a reset leaves a channel")
        << Action([=](H &h) { h.unreadCountController()->resetUnreadCount("c1"); }) << Lines{};
    QTest::newRow("a reset reads a bot")
        << Action([=](H &h) { h.unreadCountController()->resetUnreadCount("b1"); })
        << Lines{"unread b1 unread=0 mute=0 pin=0 draft="};
    // The action runs on channel c1, whose count goes from 4 to 1; a reset would have left it
    // alone.
    QTest::newRow("a group's count can be set to 1")
        << Action([=](H &h) { h.unreadCountController()->setConversationUnreadCountTo1("c1"); })
        << Lines{"unread c1 unread=1 mute=0 pin=0 draft="};

    // The edit names m100, the last message of u1, so the conversation itself is reported as
    // changed.
    QTest::newRow("an edit goes to the message controller")
        << Action([=](H &h) {
               h.processControlMessage(controlMessage(M::EditMessage, "u1", "u1",
                                                      EditMessage("new", 150, "m100").toJson()));
           })
        << Lines{"changed u1 unread=2 mute=0 pin=0 draft="};
    // The message is newer than m100 and would make a new last message, but this entry point
    // ignores ordinary chat messages.
    QTest::newRow("a plain message is no control message")
        << Action([=](H &h) { h.processControlMessage(message("u1", "m200", 200, "u1")); }) << Lines{};
}

// Each control message reaches exactly one controller by its minor type; drafts, mutes,
// pins and reads elsewhere apply only when the user's own account sent them; the user's
// changes go to the other devices only when they changed the stored conversation.
void tst_ConversationControllers::events()
{
    QFETCH(Action, action);
    HandlerRig rig;

    action(rig.handler);

    QTEST(rig.heard, "heard");
    // The text lines show only what was announced. This compares the whole record of each
    // conversation in the working set with its stored form, so a field changed on one side alone
    // fails even in rows that expect silence.
    for (const Conversation &inMemory : rig.handler.conversations())
        QCOMPARE(inMemory.toDBJson(), rig.stored(inMemory.id()).toDBJson());
}

// A mute or pin of a conversation the working set lacks is stored but neither announced
// nor sent; its last update does not move back for an old change.
void tst_ConversationControllers::storedWithoutWorkingSet()
{
    // Only u5 is stored outside the working set. The changes use the calls that would normally
    // also send, so an empty list rules out both the signals and the messages.
    HandlerRig rig;
    rig.handler.muteController()->setMuteStatusByUser(mute("u5", ConversationType::User, true, 2000));
    rig.handler.pinController()->setPinStatusByUser(pin("u5", ConversationType::User, true, 2000));
    QCOMPARE(rig.heard, Lines{});
    QVERIFY(rig.stored("u5").mute());
    QVERIFY(rig.stored("u5").pinned());

    // The pin's time of 5 is below the last update of 1000, and the later of the two has to stay.
    rig.handler.pinController()->setPinStatusByUser(pin("u1", ConversationType::User, true, 5));
    QCOMPARE(rig.stored("u1").lastUpdate(), qint64(1000));
}

void tst_ConversationControllers::notificationGate_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("chat");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("answered");

    // The first row meets all the conditions; each later one breaks a single condition, so a
    // failure points at the check concerned.
    QTest::newRow("a partner's message notifies") << true << "u1" << "u1" << false << true;
    QTest::newRow("not while notifications are off") << false << "u1" << "u1" << false << false;
    QTest::newRow("not for an own message") << true << "u1" << Me << false << false;
    QTest::newRow("not outside the working set") << true << "u5" << "u5" << false << false;
    QTest::newRow("not in a muted conversation") << true << "u1" << "u1" << true << false;
}

// The desktop notification gate, each refusal and the one notification.
void tst_ConversationControllers::notificationGate()
{
    QFETCH(bool, enabled);
    QFETCH(QString, chat);
    QFETCH(QString, sender);
    QFETCH(bool, muted);
    HandlerRig rig;
    // Mutes through the call without the sending part, and before the spy exists, so only the
    // answers to the notification itself are counted.
    if (muted)
        rig.handler.muteController()->setMuteStatus(mute(chat, ConversationType::User, true, 2000));
    Globals::mainSettingsInstance()->setNotificationsEnabled(enabled);
    QSignalSpy answers(&rig.handler, &ConversationDataHandler::commandResponse);

    rig.handler.muteController()->notification(NotificationMessage(message(chat, "m2", 200, sender), "", "title"));

    QFETCH(bool, answered);
    // The flag becomes 0 or 1, so a second notification fails as well as a missing one.
    QCOMPARE(answers.size(), int(answered));
    if (answered) {
        QCOMPARE(answers.first().at(0).value<Command>(), CMD_Notification);
        // A spy stores a QVariant argument as it is, not wrapped in another, so the message can be
        // taken from it directly.
        QCOMPARE(answers.first().at(1).value<NotificationMessage>().message().messageId(), QStringLiteral("m2"));
    }
}

void tst_ConversationControllers::entitySync_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Lines>("heard");
    using H = ConversationDataHandler;
    // These records are locals that the rows' actions use later, so each action keeps its own
    // copy; a reference would dangle by the time the test runs.
    GroupInfo newGroup;
    newGroup.setGroupJID("g2");
    newGroup.setGroupName("G");
    GroupInfo knownGroup = newGroup;
    knownGroup.setGroupJID("g1");
    ChannelInfo channel;
    channel.setChannelID("c2");
    BotData bot;
    bot.setId("b2");
    Contact partner;
    partner.setMemberID("u2");

    // g2 is in neither the store nor the working set, so a row is created. There is no last
    // message yet, which shows as condition DELETED with nothing unread.
    QTest::newRow("a new group's row waits for its emptied conversation")
        << Action([=](H &h) { h.addConversation(newGroup); }) << Lines{"row g2 condition=DELETED unread=0"};
    QTest::newRow("a group to select is selected")
        << Action([=](H &h) { h.addConversationAndSelect(newGroup); })
        << Lines{"selected row g2 condition=DELETED unread=0"};
    // g1 is already in the working set, so only its group record is passed on and no second row
    // appears.
    QTest::newRow("a known group only updates its record")
        << Action([=](H &h) { h.addConversation(knownGroup); }) << Lines{"group g1"};
    QTest::newRow("a joined channel is selected")
        << Action([=](H &h) { h.addConversationAndSelect(channel); })
        << Lines{"selected row c2 condition=DELETED unread=0"};
    // The condition differs from that of a new group or channel: MESSAGE_DELETED here, DELETED
    // there.
    QTest::newRow("a bot's conversation is not emptied")
        << Action([=](H &h) { h.addConversation(bot); }) << Lines{"row b2 condition=MESSAGE_DELETED unread=0"};
    // The mute is a probe: a conversation outside the working set would be muted silently, as u5
    // is, so hearing "muted u2" shows that the new chat was added to it.
    QTest::newRow("a chat begun by the partner counts its message, and is in the working set")
        << Action([=](H &h) {
               h.addConversation(partner, message("u2", "m1", 10, "u2"));
               h.muteController()->setMuteStatusByUser(mute("u2", ConversationType::User, true, 20));
           })
        << Lines{"row u2 condition=VALID unread=1", "muted u2"};
    // The same message, but sent by the user, so it is not counted as unread.
    QTest::newRow("a chat begun by the user has nothing unread")
        << Action([=](H &h) { h.addConversation(partner, message("u2", "m1", 10, Me)); })
        << Lines{"row u2 condition=VALID unread=0"};
    // The copy takes the id u1, which the rig already lists. The message passed along creates no
    // row.
    QTest::newRow("a chat the working set knows only updates its contact")
        << Action([=](H &h) {
               Contact known = partner;
               known.setMemberID("u1");
               h.addConversation(known, message("u1", "m1", 10, "u1"));
           })
        << Lines{"contact u1"};
    QTest::newRow("a left group is removed")
        << Action([=](H &h) { h.removeConversation("g1"); }) << Lines{"removed g1"};
    // u5 is stored, but the working set decides, so no removal is announced.
    QTest::newRow("an id outside the working set is not removed")
        << Action([=](H &h) { h.removeConversation("u5"); }) << Lines{};
}

// Groups, channels, bots and chats that arrive on their own: the rows the tabs receive,
// and that a known conversation is not created again.
void tst_ConversationControllers::entitySync()
{
    QFETCH(Action, action);
    HandlerRig rig;
    // A list apart from the rig's own, which goes on recording its signals in the longer wording.
    Lines heard;
    using H = ConversationDataHandler;
    // Makes a slot for one prefix, so that both row signals share the same text. The prefix is
    // copied because the parameter ends with this call, while the slot is used later.
    const auto row = [&heard](const QString &prefix) {
        return [&heard, prefix](ChatWidgetData r) {
            heard << QStringLiteral("%1 %2 condition=%3 unread=%4")
                             .arg(prefix, r.conversationId(),
                                  lastMessageConditionName(r.conversation().lastMessageCondition()))
                             .arg(r.conversation().unreadCount());
        };
    };
    QObject::connect(&rig.handler, &H::chatWidgetDataAdded, row("row"));
    QObject::connect(&rig.handler, &H::chatWidgetDataAddedAndSelected, row("selected row"));
    QObject::connect(&rig.handler, &H::groupInfoUpdated, [&](GroupInfo g) { heard << "group " + g.groupJID(); });
    QObject::connect(&rig.handler, &H::contactUpdated, [&](Contact c) { heard << "contact " + c.memberID(); });
    QObject::connect(&rig.handler, &H::muteStatusChanged, [&](Conversation c) { heard << "muted " + c.id(); });
    QObject::connect(&rig.handler, &H::conversationRemoved, [&](QString id) { heard << "removed " + id; });

    action(rig.handler);

    QTEST(heard, "heard");
}

// The conversation's mute flag decides what contacts, groups and channels show.
void tst_ConversationControllers::muteOfRecordsShownElsewhere()
{
    HandlerRig rig;
    // Of the ids used below only u1 has a conversation, and it is now muted. The spy is made
    // afterwards, so it holds just the two answers checked at the end.
    rig.handler.muteController()->setMuteStatus(mute("u1", ConversationType::User, true, 2000));
    QSignalSpy answers(&rig.handler, &ConversationDataHandler::commandResponse);
    // Each record carries the opposite of what must come out: u1 goes in unmuted and comes out
    // muted, while u9 goes in muted and, having no conversation, comes out unmuted.
    Contact muted;
    muted.setMemberID("u1");
    muted.setMute(false);
    Contact stranger;
    stranger.setMemberID("u9");
    stranger.setMute(true);
    rig.handler.setAllContactsData({{"u1", muted}, {"u9", stranger}});
    GroupInfo group;
    group.setGroupJID("g9");
    // The group has no conversation either, so its own flag must not reach the profile.
    group.setMute(true);
    rig.handler.openGroupProfile(group);

    // The answers stand in the order of the calls, contacts first and the group profile second.
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0).at(0).value<Command>(), CMD_GetContacts);
    const auto contacts = answers.at(0).at(1).value<QHash<QString, Contact>>();
    QVERIFY(contacts.value("u1").mute());
    QVERIFY(!contacts.value("u9").mute());
    QCOMPARE(answers.at(1).at(0).value<Command>(), CMD_GroupOpenProfile);
    QVERIFY(!answers.at(1).at(1).value<GroupInfo>().mute());
}

// The tests run on a core application, without a window system. The include below is needed
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ConversationControllers)
#include "tst_conversationcontrollers.moc"
