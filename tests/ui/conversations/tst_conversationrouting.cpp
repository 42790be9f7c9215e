/*
 * Drives a single ConversationTab with hand-made answers of the core and checks which entry and
 * chat window each one reaches, which window is open or given up, and what the keyboard, search,
 * forwarding and scrolling do to the list. Each test builds its own TabRig, feeds rows in through
 * add, list or a filter answer, calls the tab, then reads the outcome from the entries, the calls
 * the windows recorded, signal spies or the command recorder. The answers are kept in one table
 * that pairs a delivery with its check, run row by row by a single test. The user name, the
 * registered types and the base count are process-wide and have to be set before the first rig is
 * built.
 */
#include "RoutedChatWindow.h"

#include "app/StartupMetaTypes.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/PopUpWarning.h"
#include "media/AvatarDownloader.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/CustomKeyboard.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/Members.h"
#include "model/entity/MemberRole.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "runtime/Globals.h"
#include "support/CommandRecorder.h"
#include "support/ManualServerClock.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <unistd.h>

namespace {

// Forty rows must not fit into this height: selectScrollsOnceAfterDelay waits for the scroll bar
// to get a range.
const QSize kTabSize(400, 600);
// Timestamp shared by the draft, pin and cleared answers. It is beyond the range of a 32-bit int,
// so it has to stay a qint64.
const qint64 kLater = 1800000000000;

// Starts from the plain record row and adds what some tests need by type: a channel gets the given
// role, a bot gets a keyboard, and for other types the role is ignored. The default is Owner, a
// role that may post, so a channel is refused while forwarding only when a test asks for a lesser
// one.
ChatWidgetData typedRow(const QString &id, int type, int role = MemberRole::Owner)
{
    ChatWidgetData data = UiRecords::row(id, type);
    if (type == ConversationType::Channel) {
        // The info is changed in a local copy, so it has to be set back or the row would keep its
        // old role.
        ChannelInfo channel = data.channelInfo();
        // The role arrives as an int because the forward test reads it from an int data column.
        channel.setMyRole(static_cast<MemberRole::Type>(role));
        data.setChannelInfo(channel);
    }
    if (type == ConversationType::Bot) {
        BotData bot = data.botData();
        // The keyboard must not be empty here: the "bot keyboard removed" route is recognised by
        // an empty one, and without this the untouched neighbour would count as reached too.
        bot.setKeyboard(CustomKeyboard::startBotKeyboard());
        data.setBotData(bot);
    }
    return data;
}

// The message id is m1 whatever the conversation, so the route checks can look for a literal such
// as "addNewMessage m1" while the conversation id alone decides where the message goes.
Message messageIn(const QString &id)
{
    return UiRecords::textMessage(id, QStringLiteral("m1"), QStringLiteral("hello"));
}

// A tab on the manual clock with its requests recorded and every entry's window recording.
struct TabRig
{
    // The manual clock is in place before the tab is first shown, so showing it does not run on
    // another clock.
    TabRig()
    {
        tab.setClock(clock.function());
        tab.resize(kTabSize);
        tab.show();
        exposed = QTest::qWaitForWindowExposed(&tab);
        // Comes last, so that the counts a test reads start at zero and leave out requests made
        // while the tab was being set up.
        recorder.clear();
    }

    // Returns the tab's entry for the row. The entry has no window yet; one is made by its
    // chatWindow() or by selecting the conversation, and the tests use this to tell open
    // conversations from closed ones.
    ChatWidget *add(const ChatWidgetData &data)
    {
        tab.addOrUpdateChatWidget(data);
        return tab.chatWidget(data.conversationId());
    }

    // Lists the rows in the current filter's answer, pinned rows first as the core does.
    void list(const QList<ChatWidgetData> &rows)
    {
        // The filter is read at the moment of the call, so after a search or a change of tab this
        // answers the new request. Call it after the change, not before.
        ConversationFilterResult result(tab.currentFilter());
        result.setRows(rows);
        tab.setConversationFilterResult(result);
    }

    // Gives null for an unknown id and for an entry without a window. hasChatWindow() is asked
    // first because chatWindow() would make the missing window, and so change what the test looks
    // at.
    RoutedChatWindow *windowOf(const QString &id)
    {
        ChatWidget *entry = tab.chatWidget(id);
        return entry && entry->hasChatWindow() ? static_cast<RoutedChatWindow *>(entry->chatWindow()) : nullptr;
    }

    // Declared before the tab, so it is built before it and destroyed after it. The casts to
    // RoutedChatWindow in this file depend on the windows being made while it is in force.
    RoutedChatWindow::Installer installer;
    // Also declared before the tab, which is given a function of this clock and must not outlive
    // it.
    ManualServerClock clock;
    ConversationTab tab;
    bool exposed = false;
    // Takes the tab's address, so it has to follow the tab in this list; it is then destroyed
    // first.
    CommandRecorder recorder{&tab};
};

// One answer of the core for a conversation, as the side panel hands it to the tab.
struct Route
{
    // Becomes the name of the data row, so a failing run shows which answer went astray.
    const char *name;
    // The type given to all three conversations of the test, so that a wrong delivery cannot be
    // told apart by kind, only by id.
    int type;
    // Runs for an id without an entry, for an entry without a window and for an open one, so it
    // must build the answer from the id alone and not look the entry up.
    std::function<void(ConversationTab &, const QString &id)> deliver;
    // True once the answer reached the entry (and its window) of `id`.
    std::function<bool(ChatWidget *, RoutedChatWindow *)> reached;
};

// Matches a whole recorded call, arguments included: "changeMessageState m1 3" is found,
// "changeMessageState m1" is not. Routes that only care how often a method ran use callsOf
// instead.
bool called(RoutedChatWindow *window, const QString &call)
{
    return window->calls.contains(call);
}

// Built on first use and kept for the whole run, so references to its rows stay valid. A new row
// needs a check that is true for the conversation the answer names and false for an untouched one
// of the same type, since the test applies it to both.
const QList<Route> &routes()
{
    static const QList<Route> table = {
        {"members", ConversationType::Group,
         [](ConversationTab &t, const QString &id) {
             // A member list names its conversation as the requester; that is the only id it
             // carries here.
             Members m;
             m.setRequesterId(id);
             t.setMembersInfo(m);
         },
         [](ChatWidget *, RoutedChatWindow *w) { return w->callsOf(QStringLiteral("setMembersInfo")).size() == 1; }},
        {"message pair", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             // The pair has no conversation id of its own set; the tab has to take it from the
             // message inside.
             MessagePair pair;
             pair.setMessage(messageIn(id));
             t.messagePairAdded(pair);
         },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("addMessagePair m1")); }},
        {"history page", ConversationType::User,
         [](ConversationTab &t, const QString &id) { t.chatMessageResponse(UiRecords::messageReply(id, {})); },
         [](ChatWidget *e, RoutedChatWindow *w) {
             return called(w, QStringLiteral("addMessageList ") + e->conversationId());
         }},
        {"likes and views", ConversationType::Channel,
         [](ConversationTab &t, const QString &id) { t.likesViewsResult(LVReply(id)); },
         [](ChatWidget *e, RoutedChatWindow *w) {
             return called(w, QStringLiteral("updateLikesAndViews ") + e->conversationId());
         }},
        {"message state", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             t.messageStateChanged(MessageStateChange(id, QStringLiteral("m1"), 3));
         },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("changeMessageState m1 3")); }},
        {"group data", ConversationType::Group,
         [](ConversationTab &t, const QString &id) {
             GroupInfo g;
             g.setGroupJID(id);
             g.setGroupName(QStringLiteral("Renamed"));
             t.groupDataUpdated(g);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             // The window's recorded call and the title in the list are both required, so an
             // answer that updates only one of them fails.
             return called(w, QStringLiteral("setGroupProfile Renamed")) && e->titleText() == QLatin1String("Renamed");
         }},
        {"mute", ConversationType::Channel,
         [](ConversationTab &t, const QString &id) { t.muteStatusUpdated(id, 1); },
         [](ChatWidget *e, RoutedChatWindow *w) {
             // Looks at two places: the row held by the window and the badge of the list entry.
             return w->chatWidgetData().channelInfo().muted() && e->unreadBadge()->isMuted();
         }},
        {"unread count", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             t.unreadCountChanged(UnreadCountChange(ConversationType::User, id, 4));
         },
         [](ChatWidget *e, RoutedChatWindow *) { return e->unreadBadge()->count() == 4; }},
        {"forward detail", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             // The message has two sets of ids. It lies in this conversation as m1 and was
             // forwarded from message om of "origin"; the detail has to reach the window where it
             // lies, hence the check for m1.
             Message forwarded = messageIn(id);
             forwarded.setForwardUserId(QStringLiteral("origin"));
             forwarded.setForwardMessageId(QStringLiteral("om"));
             forwarded.setForwardGroupType(ConversationType::User);
             ForwardInfo detail;
             // Built only now, after the forward fields are set, because it takes them from the
             // message.
             detail.setForwardInfo(MessageForwardInfo(forwarded));
             t.setForwardInfo(detail);
         },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("setMessageForwardInfo m1")); }},
        {"typing", ConversationType::User,
         [](ConversationTab &t, const QString &id) { t.changeComposingState(id, true); },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("setComposingState 1")); }},
        {"reset", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             Conversation c;
             c.setId(id);
             t.resetChatWindow(c);
         },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("resetChatWindow 1")); }},
        {"bot keyboard removed", ConversationType::Bot,
         [](ConversationTab &t, const QString &id) { t.botRemoveKeyboard(id); },
         [](ChatWidget *e, RoutedChatWindow *w) {
             // The window and the entry are each asked for their row, and both must have lost the
             // keyboard that typedRow gave them.
             return w->chatWidgetData().botData().keyboard().isEmpty() && e->chatWidgetData().botData().keyboard().isEmpty();
         }},
        {"contact", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             // For a chat with a user, the contact's member id is the conversation id.
             Contact c;
             c.setMemberID(id);
             c.setNickname(QStringLiteral("Nick"));
             t.simpleChatContactUpdated(c);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             return w->chatWidgetData().contactCopy().nickname() == QLatin1String("Nick")
                 && e->chatWidgetData().contactCopy().nickname() == QLatin1String("Nick");
         }},
        {"blocked", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             Contact c;
             c.setMemberID(id);
             c.setBlocked(true);
             t.userBlocked(c);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             // Both halves are needed: the window must be told, and the entry's row must hold the
             // flag for later.
             return called(w, QStringLiteral("updateContactBlockState 1")) && e->chatWidgetData().contactCopy().blocked();
         }},
        {"new message", ConversationType::User,
         [](ConversationTab &t, const QString &id) { t.messageAdded(messageIn(id)); },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("addNewMessage m1")); }},
        {"draft reply", ConversationType::User,
         [](ConversationTab &t, const QString &id) { t.setDraftReplyMessage(messageIn(id)); },
         [](ChatWidget *, RoutedChatWindow *w) { return called(w, QStringLiteral("replyMessage m1")); }},
        {"channel data", ConversationType::Channel,
         [](ConversationTab &t, const QString &id) {
             ChannelInfo c;
             c.setChannelID(id);
             c.setName(QStringLiteral("Renamed"));
             t.channelDataUpdated(c);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             return w->chatWidgetData().channelInfo().name() == QLatin1String("Renamed")
                 && e->titleText() == QLatin1String("Renamed");
         }},
        {"last message deleted", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             Conversation c;
             c.setId(id);
             c.setType(ConversationType::User);
             c.setLastMessageCondition(LastMessageCondition::Cleared);
             t.lastMessageDeleted(c);
         },
         [](ChatWidget *, RoutedChatWindow *w) {
             // The change is read from the row the window holds, not from a recorded call.
             return w->chatWidgetData().conversation().lastMessageCondition() == LastMessageCondition::Cleared;
         }},
        {"message deleted", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             // The conversation id is put only into the content of the notice, not into the
             // message around it, so the tab has to route by the content.
             MessageDeletedMessage deleted;
             deleted.setConversationId(id);
             deleted.setConversationType(ConversationType::User);
             deleted.setMessageIds({QStringLiteral("m1")});
             Message notice;
             notice.setContent(deleted);
             t.deleteMessage(notice);
         },
         [](ChatWidget *, RoutedChatWindow *w) { return w->callsOf(QStringLiteral("removeDeletedMessage")).size() == 1; }},
        {"channel posts deleted", ConversationType::Channel,
         [](ConversationTab &t, const QString &id) {
             // Unlike the deletion in a user's chat, this one is handed over bare, without a
             // message around it.
             ChannelBulkMessageRemovedMessage removed;
             removed.setChannelId(id);
             removed.addMessageId(QStringLiteral("m1"));
             t.deleteChannelMessage(removed);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             return called(w, QStringLiteral("removeDeletedChannelMessages ") + e->conversationId());
         }},
        {"draft", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             DraftMessage d;
             d.setConversationId(id);
             d.setConversationType(ConversationType::User);
             d.setDraftMessage(QStringLiteral("later"));
             d.setUpdateTimestamp(kLater);
             t.setDraftMessage(d);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             // A draft goes to two places: into the window and, as the text of the last message,
             // into the list entry.
             return called(w, QStringLiteral("setDraftMessage later")) && e->lastMessageText() == QLatin1String("later");
         }},
        {"pin", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             UpdateConvPinStatusMessage pin;
             pin.setConversationId(id);
             pin.setConversationType(ConversationType::User);
             pin.setPinStatus(true);
             pin.setUpdateTimestamp(kLater);
             t.pinStatusUpdated(pin);
         },
         [](ChatWidget *e, RoutedChatWindow *) { return e->isPinned() && e->isPinIconShown(); }},
        {"bot data", ConversationType::Bot,
         [](ConversationTab &t, const QString &id) {
             BotData b;
             b.setId(id);
             b.setName(QStringLiteral("Renamed"));
             t.botDataUpdated(b);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             return w->chatWidgetData().botData().name() == QLatin1String("Renamed")
                 && e->titleText() == QLatin1String("Renamed");
         }},
        {"cleared", ConversationType::User,
         [](ConversationTab &t, const QString &id) {
             ConversationClearedMessage cleared;
             cleared.setConversationId(id);
             cleared.setConversationType(ConversationType::User);
             cleared.setClearTimestamp(kLater);
             t.conversationCleared(cleared);
         },
         [](ChatWidget *e, RoutedChatWindow *w) {
             // The recorded call carries the conversation id, so a window told to clear some other
             // conversation would not pass.
             return called(w, QStringLiteral("clearConversationHistory ") + e->conversationId());
         }},
    };
    return table;
}

// The second field of statm is the number of resident pages; times the page size it gives bytes,
// for example 5000 pages of 4096 bytes are 20,480,000. Returns -1 where the file cannot be opened,
// as on systems without /proc.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Counts the chat windows of the whole process, not of one rig, so windows left alive by another
// tab would be included. A window waiting for deleteLater still counts until its deletion has run.
int liveChatWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<ChatWindow *>(widget) != nullptr;
    return count;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase once before the others.
// A slot ending in _data fills the table for the slot it is named after and is not a test itself.
class tst_ConversationRouting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersReachTheirEntry_data();
    void answersReachTheirEntry();
    void answerForHiddenEntryStillArrives();
    void updateKeepsEntitiesOfKnownEntry();
    void sixWindowsKept();
    void manyConversationsKeepMemoryFlat();
    void tabsRestoreTheirOwnSelection();
    void mergedTabFillsTypeSelections();
    void keyboardCursor();
    void enterInASearch_data();
    void enterInASearch();
    void forwardStateRefusesReadOnlyChannel_data();
    void forwardStateRefusesReadOnlyChannel();
    void coreSelectionReportsSeenOnlyWhenActive();
    void selectScrollsOnceAfterDelay();
};

void tst_ConversationRouting::initTestCase()
{
    Globals::setUserName(QStringLiteral("me"));
    registerStartupMetaTypes();
    // The same 30 is written out in the filter of coreSelectionReportsSeenOnlyWhenActive; change
    // both together.
    ConversationFilter::setBaseCount(30);
}

// The column holds the index into the table, because an int needs no meta type declaration as a
// Route would.
void tst_ConversationRouting::answersReachTheirEntry_data()
{
    QTest::addColumn<int>("route");
    for (int i = 0; i < routes().size(); ++i)
        QTest::newRow(routes().at(i).name) << i;
}

// Every answer about a conversation reaches that conversation's entry and, when it has one,
// its window, and no other; an entry without a window gets none made for it, and an answer
// for an id without an entry changes nothing.
void tst_ConversationRouting::answersReachTheirEntry()
{
    QFETCH(int, route);
    const Route &r = routes().at(route);
    TabRig rig;
    // Three conversations of one type: "a" and "b" get windows, "c" stays closed.
    ChatWidget *target = rig.add(typedRow(QStringLiteral("a"), r.type));
    ChatWidget *other = rig.add(typedRow(QStringLiteral("b"), r.type));
    ChatWidget *closed = rig.add(typedRow(QStringLiteral("c"), r.type));
    auto *targetWindow = static_cast<RoutedChatWindow *>(target->chatWindow());
    auto *otherWindow = static_cast<RoutedChatWindow *>(other->chatWindow());
    // Whatever making the windows recorded is dropped, so the checks see only the calls caused by
    // the deliveries.
    targetWindow->calls.clear();
    otherWindow->calls.clear();

    // The unknown id and the closed entry come before "a" on purpose: the target's window must
    // still have recorded nothing after both, which could not be checked once its own answer had
    // arrived.
    r.deliver(rig.tab, QStringLiteral("nobody"));
    QVERIFY(!rig.tab.hasChatWidget(QStringLiteral("nobody")));
    r.deliver(rig.tab, QStringLiteral("c"));
    QVERIFY(!closed->hasChatWindow());
    QVERIFY(targetWindow->calls.isEmpty());
    r.deliver(rig.tab, QStringLiteral("a"));
    QVERIFY2(r.reached(target, targetWindow), qPrintable(targetWindow->calls.join(QLatin1String("; "))));
    // The same check, run on the neighbour, must fail; this shows that the answer was not simply
    // given to every open window.
    QVERIFY2(!r.reached(other, otherWindow), qPrintable(otherWindow->calls.join(QLatin1String("; "))));
}

// A filter may take an entry out of the list; answers for it still arrive.
void tst_ConversationRouting::answerForHiddenEntryStillArrives()
{
    TabRig rig;
    rig.add(typedRow(QStringLiteral("a"), ConversationType::User));
    rig.list({typedRow(QStringLiteral("a"), ConversationType::User)});
    // The search and its empty answer leave nothing listed, yet the entry itself must live on in
    // the tab, or the lookup by id below would find nothing to count on.
    rig.tab.searchConversations(QStringLiteral("zz"));
    rig.list({});
    QVERIFY(rig.tab.listedIds().isEmpty());
    rig.tab.unreadCountChanged(UnreadCountChange(ConversationType::User, QStringLiteral("a"), 9));
    QCOMPARE(rig.tab.chatWidget(QStringLiteral("a"))->unreadBadge()->count(), 9);
}

// An updated conversation record changes the row's conversation and keeps its title, which
// comes from the contact, group, channel or bot the record does not carry.
void tst_ConversationRouting::updateKeepsEntitiesOfKnownEntry()
{
    TabRig rig;
    ChatWidget *entry = rig.add(typedRow(QStringLiteral("g"), ConversationType::Group));
    QCOMPARE(entry->titleText(), QStringLiteral("g"));
    // Taken from the entry, so the update differs from what it already holds only in the unread
    // count.
    Conversation update = entry->chatWidgetData().conversation();
    update.setUnreadCount(7);
    rig.tab.conversationUpdated(update);
    QCOMPARE(entry->titleText(), QStringLiteral("g"));
    QCOMPARE(entry->unreadBadge()->count(), 7);
}

// Six conversations keep their windows: the seventh opened gives up the least recently
// opened one's, and opening one of the six again gives up nothing and makes it the newest.
void tst_ConversationRouting::sixWindowsKept()
{
    TabRig rig;
    const QStringList ids{"A", "B", "C", "D", "E", "F", "G"};
    for (const QString &id : ids)
        rig.add(typedRow(id, ConversationType::User));
    // Becomes null by itself when the window is destroyed, so it shows that the window is really
    // gone and not merely detached from its entry.
    QPointer<ChatWindow> first;
    for (const QString &id : ids.mid(0, 6)) {
        rig.tab.selectChat(id);
        if (!first)
            first = rig.tab.chatWidget(id)->chatWindow();
    }
    QVERIFY(first);
    rig.tab.selectChat(QStringLiteral("G"));
    QVERIFY(first.isNull());
    QVERIFY(!rig.tab.chatWidget(QStringLiteral("A"))->hasChatWindow());
    // The list runs from the least to the most recently opened: after A to G it holds B to G.
    QCOMPARE(rig.tab.recentConversationIds(), ids.mid(1));
    rig.tab.selectChat(QStringLiteral("C"));
    // C moves from second place to the end and B stays in front, so B is the next to go.
    QCOMPARE(rig.tab.recentConversationIds(), (QStringList{"B", "D", "E", "F", "G", "C"}));
    for (const QString &id : ids.mid(1))
        QVERIFY2(rig.tab.chatWidget(id)->hasChatWindow(), qPrintable(id));
    QCOMPARE(liveChatWindows(), 6);
    // The released entry opens again with a fresh window.
    rig.tab.selectChat(QStringLiteral("A"));
    QVERIFY(rig.tab.chatWidget(QStringLiteral("A"))->hasChatWindow());
    // Opening A again makes seven, and B, the front of the list, gives up its window.
    QVERIFY(!rig.tab.chatWidget(QStringLiteral("B"))->hasChatWindow());
}

// Opening 100 conversations one after another leaves six windows alive, each having shown
// many senders' avatars, and the process no bigger than after the first six.
void tst_ConversationRouting::manyConversationsKeepMemoryFlat()
{
    TabRig rig;
    const QStringList ids = UiRecords::ids(QStringLiteral("c"), 100);
    for (const QString &id : ids)
        rig.add(typedRow(id, ConversationType::Group));
    // The conversation id is part of each sender's id, so no avatar is shared between
    // conversations and every window has to ask for 30 of its own.
    auto open = [&rig](const QString &id) {
        rig.tab.selectChat(id);
        ChatWindow *window = rig.tab.chatWidget(id)->chatWindow();
        for (int sender = 0; sender < 30; ++sender)
            window->getUserAvatar(QStringLiteral("%1-u%2").arg(id).arg(sender));
    };
    for (const QString &id : ids.mid(0, 6))
        open(id);
    // No event loop runs here, so objects handed to deleteLater would stay until the end; sending
    // the events by hand frees them before the memory is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Measured with six windows already open, because from here on each new window should replace
    // an old one.
    const qint64 afterSix = residentBytes();
    for (const QString &id : ids.mid(6))
        open(id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(liveChatWindows(), 6);
    // One downloader per avatar of the living windows, 6 * 30 = 180; if the released windows left
    // theirs behind, the count would rise towards 3000.
    QCOMPARE(rig.tab.findChildren<AvatarDownloader *>().size(), 6 * 30);
    const qint64 growth = residentBytes() - afterSix;
    // The limit of 4,194,304 bytes is spread over the 94 later openings, about 44 KB each, so it
    // allows for some noise but not for a leaked window with its avatars.
    QVERIFY2(growth < 4 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(growth)));
}

// Each filter tab shows again the entry last opened in it, or nothing when none was; the
// merged tab shows the last one opened anywhere.
void tst_ConversationRouting::tabsRestoreTheirOwnSelection()
{
    TabRig rig;
    rig.add(typedRow(QStringLiteral("u"), ConversationType::User));
    rig.add(typedRow(QStringLiteral("g"), ConversationType::Group));
    QSignalSpy shown(&rig.tab, &ConversationTab::showChatWindow);

    rig.tab.buttonChatClicked();
    rig.tab.selectChat(QStringLiteral("u"));
    ChatWindow *userWindow = rig.tab.chatWidget(QStringLiteral("u"))->chatWindow();
    rig.tab.buttonGroupClicked();
    // The groups tab has no selection yet, and the tab says so by sending a null window, which
    // takes the user's chat off the screen.
    QCOMPARE(shown.last().at(0).value<ChatWindow *>(), nullptr);
    QVERIFY(!rig.tab.currentSelection());
    rig.tab.selectChat(QStringLiteral("g"));
    ChatWindow *groupWindow = rig.tab.chatWidget(QStringLiteral("g"))->chatWindow();

    rig.tab.buttonChatClicked();
    QCOMPARE(shown.last().at(0).value<ChatWindow *>(), userWindow);
    QVERIFY(rig.tab.chatWidget(QStringLiteral("u"))->isSelected());
    QVERIFY(!rig.tab.chatWidget(QStringLiteral("g"))->isSelected());
    rig.tab.buttonGroupClicked();
    QCOMPARE(shown.last().at(0).value<ChatWindow *>(), groupWindow);
    rig.tab.buttonMergeClicked();
    // The group was the last one opened with selectChat, so the merged tab shows it and not the
    // user's chat.
    QCOMPARE(shown.last().at(0).value<ChatWindow *>(), groupWindow);
    QVERIFY(rig.tab.chatWidget(QStringLiteral("g"))->isSelected());
    QVERIFY(!rig.tab.chatWidget(QStringLiteral("u"))->isSelected());
}

// In the merged tab an opened entry becomes its kind's selection too; a bot only the
// merged one, so the chats tab keeps its own.
void tst_ConversationRouting::mergedTabFillsTypeSelections()
{
    // No tab button is pressed in this test, so the tab is still in the merged list it starts
    // with.
    TabRig rig;
    rig.add(typedRow(QStringLiteral("u"), ConversationType::User));
    rig.add(typedRow(QStringLiteral("bot"), ConversationType::Bot));
    rig.tab.selectChat(QStringLiteral("u"));
    QCOMPARE(rig.tab.tabSelection(ConversationTab::ChatsTab), rig.tab.chatWidget(QStringLiteral("u")));
    rig.tab.selectChat(QStringLiteral("bot"));
    QCOMPARE(rig.tab.currentSelection(), rig.tab.chatWidget(QStringLiteral("bot")));
    QCOMPARE(rig.tab.tabSelection(ConversationTab::ChatsTab), rig.tab.chatWidget(QStringLiteral("u")));
    // Being remembered for the chats tab does not make an entry look selected; in the merged tab
    // only the bot does.
    QVERIFY(!rig.tab.chatWidget(QStringLiteral("u"))->isSelected());
}

// Down and Up walk the listed entries, pinned first, and stop at the ends; Enter opens the
// cursor's entry; without a cursor Up and Enter do nothing but Enter's completion.
void tst_ConversationRouting::keyboardCursor()
{
    TabRig rig;
    QSignalSpy complete(&rig.tab, &ConversationTab::enterPressedActionComplete);
    QSignalSpy shown(&rig.tab, &ConversationTab::showChatWindow);
    // The list is still empty, so none of the three keys may set a cursor, and Enter must report
    // completion without showing a window.
    rig.tab.downKeyPressed();
    rig.tab.upKeyPressed();
    rig.tab.enterPressed();
    QVERIFY(!rig.tab.hoveredWidget());
    QCOMPARE(complete.count(), 1);
    QCOMPARE(shown.count(), 0);

    const QList<ChatWidgetData> rows{UiRecords::row(QStringLiteral("p"), ConversationType::User, true),
                                     UiRecords::row(QStringLiteral("x"), ConversationType::User),
                                     UiRecords::row(QStringLiteral("y"), ConversationType::User)};
    rig.list(rows);
    QCOMPARE(rig.tab.listedIds(), (QStringList{"p", "x", "y"}));
    rig.tab.upKeyPressed();
    QVERIFY(!rig.tab.hoveredWidget());
    // Four presses for three entries: the fourth finds the cursor on y, the last one, and must
    // leave it there rather than wrap round to p.
    const QStringList walk{"p", "x", "y", "y"};
    for (const QString &expected : walk) {
        rig.tab.downKeyPressed();
        QCOMPARE(rig.tab.hoveredWidget()->conversationId(), expected);
        QCOMPARE(rig.tab.hoveredWidget()->styleType(), QLatin1String(ChatWidget::kHovered));
    }
    // An entry the cursor has left must go back to its normal style, or several would look hovered
    // at once.
    QCOMPARE(rig.tab.chatWidget(QStringLiteral("x"))->styleType(), QLatin1String(ChatWidget::kNormal));
    rig.tab.upKeyPressed();
    QCOMPARE(rig.tab.hoveredWidget()->conversationId(), QStringLiteral("x"));
    rig.tab.enterPressed();
    QVERIFY(!rig.tab.hoveredWidget());
    // The spy counts from the start of the test: one for Enter on the empty list, one for this
    // one.
    QCOMPARE(complete.count(), 2);
    QCOMPARE(shown.last().at(0).value<ChatWindow *>(), rig.tab.chatWidget(QStringLiteral("x"))->chatWindow());
    QVERIFY(rig.tab.chatWidget(QStringLiteral("x"))->isSelected());
}

// Enter in a search without a cursor opens the first entry found and the search ends; a
// search that found nothing keeps its text, so that it can be mended (before, Enter emptied
// the field either way and opened nothing).
void tst_ConversationRouting::enterInASearch_data()
{
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("searchEnds");
    // Two rows are found, so the test tells opening the first from opening whichever one there is.
    QTest::newRow("the first found is opened") << QStringList{"sara_chan5", "u"} << "sara_chan5" << true;
    QTest::newRow("nothing found keeps the text") << QStringList{} << "" << false;
}

void tst_ConversationRouting::enterInASearch()
{
    QFETCH(QStringList, found);
    QFETCH(QString, opened);
    QFETCH(bool, searchEnds);
    TabRig rig;
    // Both entries are known to the tab before the search, so in the row where nothing is found
    // Enter could still open one of them, and must not.
    rig.add(typedRow(QStringLiteral("sara_chan5"), ConversationType::Channel));
    rig.add(typedRow(QStringLiteral("u"), ConversationType::User));
    QSignalSpy complete(&rig.tab, &ConversationTab::enterPressedActionComplete);
    QSignalSpy shown(&rig.tab, &ConversationTab::showChatWindow);
    rig.tab.searchConversations(QStringLiteral("@sara_chan5"));
    QList<ChatWidgetData> rows;
    for (const QString &id : found)
        rows << typedRow(id, id == QLatin1String("u") ? ConversationType::User : ConversationType::Channel);
    rig.list(rows);
    rig.tab.enterPressed();
    QCOMPARE(complete.count(), searchEnds ? 1 : 0);
    if (opened.isEmpty()) {
        QCOMPARE(shown.count(), 0);
        return;
    }
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().at(0).value<ChatWindow *>(), rig.tab.chatWidget(opened)->chatWindow());
}

// The roles below Admin are refused and the two that may post are let through; the enum values are
// cast because the column is an int.
void tst_ConversationRouting::forwardStateRefusesReadOnlyChannel_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("opens");
    QTest::newRow("member") << int(MemberRole::Member) << false;
    QTest::newRow("visitor") << int(MemberRole::Visitor) << false;
    QTest::newRow("no role") << int(MemberRole::None) << false;
    QTest::newRow("admin") << int(MemberRole::Admin) << true;
    QTest::newRow("owner") << int(MemberRole::Owner) << true;
}

// While forwarding, a channel where the user may not post is refused with a warning and
// nothing else changes; the open chat leaves its forward state either way.
void tst_ConversationRouting::forwardStateRefusesReadOnlyChannel()
{
    QFETCH(int, role);
    QFETCH(bool, opens);
    TabRig rig;
    rig.add(typedRow(QStringLiteral("u"), ConversationType::User));
    rig.add(typedRow(QStringLiteral("ch"), ConversationType::Channel, role));
    rig.tab.selectChat(QStringLiteral("u"));
    // The warning is one object shared by all data rows. Without this reset the "admin" row would
    // still see the applicator left by the refused row before it.
    PopUpWarning::setApplicator(QString());
    rig.tab.setForwardState(true);
    // Created after "u" was opened, so it counts only what choosing the channel does.
    QSignalSpy shown(&rig.tab, &ConversationTab::showChatWindow);
    rig.tab.selectChat(QStringLiteral("ch"));
    QCOMPARE(rig.windowOf(QStringLiteral("u"))->callsOf(QStringLiteral("onExitForwardState")).size(), 1);
    QCOMPARE(shown.count(), opens ? 1 : 0);
    // A refusal must leave the user's chat selected, not an empty selection.
    QCOMPARE(rig.tab.currentSelection()->conversationId(), opens ? QStringLiteral("ch") : QStringLiteral("u"));
    QCOMPARE(PopUpWarning::instance()->applicator(), opens ? QString() : QStringLiteral("ChannelForwardMsg"));
    if (!opens)
        QCOMPARE(PopUpWarning::instance()->text(), QStringLiteral("_IsNotPossibleForwardMsg"));
}

// The core's choice of a conversation selects it but reports it seen only while the window
// is active; the user's own click always reports it.
void tst_ConversationRouting::coreSelectionReportsSeenOnlyWhenActive()
{
    TabRig rig;
    // A second window that takes the activation, so that the tab is shown but not active.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    const ChatWidgetData row = UiRecords::row(QStringLiteral("u"), ConversationType::User, false, 3);
    SelectiveConversationFilterResult chosen(ConversationFilter(ConversationTab::MergedTab, 0, 30));
    chosen.setRows({row});
    chosen.setSelectId(QStringLiteral("u"));
    rig.tab.filterAndSelect(chosen);
    QVERIFY(rig.tab.chatWidget(QStringLiteral("u"))->isSelected());
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 0);
    // Nothing was reported seen, so the three unread messages must still be on the badge.
    QCOMPARE(rig.tab.chatWidget(QStringLiteral("u"))->unreadBadge()->count(), 3);

    // The tab is still inactive here; the click alone makes the difference.
    rig.tab.chatWidgetClicked(rig.tab.chatWidget(QStringLiteral("u")));
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 1);

    QApplication::setActiveWindow(&rig.tab);
    QVERIFY(QTest::qWaitForWindowActive(&rig.tab));
    rig.tab.filterAndSelect(chosen);
    // The very same answer as before, for an entry already selected, is now reported because the
    // window is active. The count includes the click above.
    QCOMPARE(rig.recorder.count(CMD_SendSeen), 2);
}

// Selecting by id scrolls the entry into view once, 100 ms later, to the last one asked.
void tst_ConversationRouting::selectScrollsOnceAfterDelay()
{
    TabRig rig;
    const QStringList ids = UiRecords::ids(QStringLiteral("r"), 40);
    rig.list(UiRecords::rows(ids));
    QScrollBar *bar = rig.tab.scrollArea()->verticalScrollBar();
    // The range of the scroll bar is known only after the rows have been laid out, so it has to be
    // waited for.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(0);
    rig.tab.selectChat(ids.at(20));
    rig.tab.selectChat(ids.last());
    // No events have been handled since the two selections, so the delayed scroll cannot have run
    // yet; a scroll made at once would show here.
    QCOMPARE(bar->value(), 0);
    // The last row lies at the very bottom. Had the first request won, the bar would rest near the
    // middle of the 40 rows.
    QTRY_COMPARE(bar->value(), bar->maximum());
}

// Supplies a main with a QApplication, which the widgets need. The moc output is included after it
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(tst_ConversationRouting)
#include "tst_conversationrouting.moc"
