#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/ElidedLabel.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/UiScale.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "shell/KelvaniDesktop.h"
#include "support/CommandRecorder.h"
#include "support/ManualServerClock.h"
#include "support/UiRecords.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <malloc.h>

#include <memory>

namespace {

const QSize kTabSize(400, 600);

ConversationFilterResult resultOf(const ConversationFilter &filter, const QList<ChatWidgetData> &rows)
{
    ConversationFilterResult result(filter);
    result.setRows(rows);
    return result;
}

// A tab on the manual clock, shown at a fixed size, with its requests recorded.
struct TabRig
{
    TabRig()
    {
        tab.setClock(clock.function());
        tab.resize(kTabSize);
        tab.show();
        exposed = QTest::qWaitForWindowExposed(&tab);
    }

    // Moves to a tab through its button at the current time, then forgets the requests.
    void switchTo(int tabType)
    {
        void (ConversationTab::*buttons[])() = {&ConversationTab::buttonMergeClicked,
                                                &ConversationTab::buttonChatClicked,
                                                &ConversationTab::buttonGroupClicked,
                                                &ConversationTab::buttonChannelClicked};
        (tab.*buttons[tabType])();
        recorder.clear();
    }

    // Answers the current request with rows made from the ids.
    void answer(const QStringList &ids, int type = ConversationType::User)
    {
        tab.setConversationFilterResult(resultOf(tab.currentFilter(), UiRecords::rows(ids, type)));
    }

    // Scrolls up and down to the end again, as a user reaching the bottom of the list.
    bool reachBottom()
    {
        QScrollBar *bar = tab.scrollArea()->verticalScrollBar();
        if (!QTest::qWaitFor([bar] { return bar->maximum() > 0; }))
            return false;
        bar->setValue(0);
        bar->setValue(bar->maximum());
        return true;
    }

    ManualServerClock clock;
    ConversationTab tab;
    bool exposed = false;
    CommandRecorder recorder{&tab};
};

} // namespace

class tst_ConversationTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void equivalentResultsApply_data();
    void equivalentResultsApply();
    void sectionsFillInResultOrder();
    void wholeListAnswerReordersPages();
    void emptyFirstPageShowsNotFound();
    void filterAndSelectAdoptsWithoutRequest();
    void selectionCrossingAPageRequestKeepsTheListFollowing();
    void selectionOfAnotherListCrossingARequestAsksAgain_data();
    void selectionOfAnotherListCrossingARequestAsksAgain();
    void pagingGuard_data();
    void pagingGuard();
    void clockGoingBackRestartsGuard();
    void shortFullPageAsksForMore_data();
    void shortFullPageAsksForMore();
    void repeatedPageStopsAsking();
    void altKeysWalkTheTabs_data();
    void altKeysWalkTheTabs();
    void activeTabIsNotSwitchedAgain();
    void tabCounts_data();
    void tabCounts();
    void removals_data();
    void removals();
    void updateKeepsPlace();
    void entryOutOfViewKeepsItsState();
    void rowsScrolledPastLetTheirChildrenGo_data();
    void rowsScrolledPastLetTheirChildrenGo();
    void rowsScrolledPastKeepLittle_data();
    void rowsScrolledPastKeepLittle();
    void movedEntryTakesItsPlaceOnScreen();
    void keyboardWalksPastUnplacedEntries();
    void baseCountFromScreens_data();
    void baseCountFromScreens();
};

void tst_ConversationTab::init()
{
    ConversationFilter::setBaseCount(30);
}

void tst_ConversationTab::equivalentResultsApply_data()
{
    QTest::addColumn<QString>("currentSearch");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("applied");
    QTest::newRow("the whole list up to the page's end") << "" << 0 << 0 << 60 << "" << true;
    QTest::newRow("the page itself") << "" << 0 << 30 << 30 << "" << true;
    QTest::newRow("the first page only") << "" << 0 << 0 << 30 << "" << false;
    QTest::newRow("the whole list past the page's end") << "" << 0 << 0 << 90 << "" << true;
    QTest::newRow("another tab's whole list") << "" << 1 << 0 << 90 << "" << false;
    QTest::newRow("another tab") << "" << 1 << 30 << 30 << "" << false;
    QTest::newRow("search differing in case") << "ali" << 0 << 30 << 30 << "Ali" << false;
    QTest::newRow("the same search") << "ali" << 0 << 30 << 30 << "ali" << true;
}

// Only an answer to the request in force is laid out: the same page, or the same list from
// the top reaching at least where the page ends. Answers to older requests must not replace
// the list.
void tst_ConversationTab::equivalentResultsApply()
{
    QFETCH(QString, currentSearch);
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(int, count);
    QFETCH(QString, search);
    QFETCH(bool, applied);

    TabRig rig;
    SelectiveConversationFilterResult current(ConversationFilter(0, 30, 30, currentSearch));
    current.setRows({UiRecords::row(QStringLiteral("first"))});
    current.setSelectId(QStringLiteral("first"));
    rig.tab.filterAndSelect(current);
    QCOMPARE(rig.tab.currentFilter(), ConversationFilter(0, 30, 30, currentSearch));

    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(type, offset, count, search),
                                                 {UiRecords::row(QStringLiteral("answer"))}));
    QCOMPARE(rig.tab.listedIds().contains(QStringLiteral("answer")), applied);
}

// Pinned entries go to the pinned section and the others below, each in the order the core
// listed them; the tab never sorts on its own.
void tst_ConversationTab::sectionsFillInResultOrder()
{
    TabRig rig;
    const QList<ChatWidgetData> rows = {UiRecords::row("a"), UiRecords::row("p1", 1, true), UiRecords::row("b"),
                                        UiRecords::row("p2", 1, true), UiRecords::row("c")};
    rig.tab.setConversationFilterResult(resultOf(rig.tab.currentFilter(), rows));
    QCOMPARE(rig.tab.pinnedIds(), QStringList({"p1", "p2"}));
    QCOMPARE(rig.tab.unpinnedIds(), QStringList({"a", "b", "c"}));

    // A new first page hides what it does not name and reorders the rest.
    rig.tab.setConversationFilterResult(resultOf(rig.tab.currentFilter(), {UiRecords::row("c"), UiRecords::row("a")}));
    QCOMPARE(rig.tab.pinnedIds(), QStringList());
    QCOMPARE(rig.tab.unpinnedIds(), QStringList({"c", "a"}));
    QVERIFY(rig.tab.hasChatWidget("p1"));
    QVERIFY(rig.tab.chatWidget("p1")->isHidden());
    QVERIFY(rig.tab.chatWidget("c")->isVisible());
}

// After pages were appended, a list from the top (offset 0, all ids) replaces their order,
// whatever the entries' places were.
void tst_ConversationTab::wholeListAnswerReordersPages()
{
    TabRig rig;
    rig.switchTo(ConversationTab::ChatsTab);
    const QStringList first = UiRecords::ids("u", 30);
    rig.answer(first);
    rig.clock.advance(ConversationTab::kPagingGuardMs);
    QVERIFY(rig.reachBottom());
    QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter), ConversationFilter(1, 30, 30));
    const QStringList second = UiRecords::ids("u", 30, 30);
    rig.answer(second);
    QCOMPARE(rig.tab.unpinnedIds(), first + second);

    QStringList reversed = first + second;
    std::reverse(reversed.begin(), reversed.end());
    QList<ChatWidgetData> rows = UiRecords::rows(reversed);
    rows[10].conversationRef().setPinned(true);
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(1, 0, 60), rows));
    QCOMPARE(rig.tab.pinnedIds(), QStringList({reversed.at(10)}));
    reversed.removeAt(10);
    QCOMPARE(rig.tab.unpinnedIds(), reversed);
}

// An empty first page says so in place of the list; an empty later page only hides the
// label and leaves the list as it was.
void tst_ConversationTab::emptyFirstPageShowsNotFound()
{
    TabRig rig;
    rig.answer({"a", "b"});
    rig.answer({});
    QVERIFY(rig.tab.notFoundLabel()->isVisible());
    QCOMPARE(rig.tab.notFoundLabel()->text(), QStringLiteral("_conversationNotFound"));
    QCOMPARE(rig.tab.listedIds(), QStringList());

    rig.answer({"a", "b"});
    QVERIFY(!rig.tab.notFoundLabel()->isVisible());
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(0, 2, 30), {}));
    QVERIFY(!rig.tab.notFoundLabel()->isVisible());
    QCOMPARE(rig.tab.listedIds(), QStringList({"a", "b"}));
}

// A page with a conversation to select (the core opening a conversation) is taken as the
// filter in force: laid out, selected and its tab marked, with no request of its own.
void tst_ConversationTab::filterAndSelectAdoptsWithoutRequest()
{
    TabRig rig;
    int clicks = 0;
    connect(&rig.tab, &ConversationTab::chatWidgetClickedSignal, [&clicks] { ++clicks; });
    QSignalSpy clearing(&rig.tab, &ConversationTab::clearSearchBarSignal);

    SelectiveConversationFilterResult result(ConversationFilter(ConversationType::Group, 0, 30, "fa"));
    result.setRows(UiRecords::rows({"g1", "g2"}, ConversationType::Group));
    result.setSelectId("g2");
    rig.tab.filterAndSelect(result);

    // No filter request; the selected entry may report itself seen.
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 0);
    QCOMPARE(clearing.count(), 0);
    QCOMPARE(rig.tab.currentFilter(), ConversationFilter(ConversationType::Group, 0, 30, "fa"));
    QCOMPARE(rig.tab.activeTab(), int(ConversationTab::GroupsTab));
    QCOMPARE(rig.tab.listedIds(), QStringList({"g1", "g2"}));
    QCOMPARE(rig.tab.currentSelection(), rig.tab.chatWidget("g2"));
    QCOMPARE(clicks, 1);

    // Without a conversation to select the page is dropped.
    result.setSelectId(QString());
    result.setRows(UiRecords::rows({"g3"}, ConversationType::Group));
    rig.tab.filterAndSelect(result);
    QVERIFY(!rig.tab.hasChatWidget("g3"));
}

// The core selects a conversation (the user wrote in it) while the tab's request for the next
// page is on its way: the tab takes the selection's range, the core the page's. The core's
// later runs of its filter from the top still reach the tab, so the row shows the answer
// that came in afterwards.
void tst_ConversationTab::selectionCrossingAPageRequestKeepsTheListFollowing()
{
    ConversationFilter::setBaseCount(3);
    TabRig rig;
    rig.switchTo(ConversationTab::ChatsTab);
    QList<ChatWidgetData> rows = UiRecords::rows({"u1", "u2", "u3"}, ConversationType::User);
    const auto withLast = [&rows](const QString &text) {
        Conversation &conversation = rows[0].conversationRef();
        conversation.setLastMessage(UiRecords::textMessage("u1", text, text, conversation.lastMessageTime() + 1));
        conversation.setLastMessageCondition(LastMessageCondition::Valid);
        return rows;
    };
    SelectiveConversationFilterResult selection(ConversationFilter(ConversationTab::ChatsTab, 0, 3));
    selection.setRows(withLast("own words"));
    selection.setSelectId("u1");
    rig.tab.filterAndSelect(selection);
    // A full page in a view it does not fill: the tab asks for the next one.
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(ConversationTab::ChatsTab, 0, 3), rows));
    QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter),
             ConversationFilter(ConversationTab::ChatsTab, 3, 3));
    // The core's selection sent before the request arrived.
    rig.tab.filterAndSelect(selection);
    // The core, now holding the page's range, answers it and later runs it from the top.
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(ConversationTab::ChatsTab, 3, 3), {}));
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(ConversationTab::ChatsTab, 0, 6), withLast("the answer")));

    QCOMPARE(rig.tab.chatWidget("u1")->lastMessageText(), QStringLiteral("the answer"));
    QCOMPARE(rig.tab.currentFilter(), ConversationFilter(ConversationTab::ChatsTab, 0, 6));
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(ConversationTab::ChatsTab, 0, 6), withLast("more")));
    QCOMPARE(rig.tab.chatWidget("u1")->lastMessageText(), QStringLiteral("more"));
}

// The core selects a conversation of another list (a notification clicked, a bot opened)
// while a request of the tab for the list it showed is on its way: the tab shows the
// selection's list, the core answers the request and from then on runs that list. The answer
// for a list no longer shown makes the tab say which one it shows, so that the core's later
// runs reach it; an older answer for the list shown asks nothing.
void tst_ConversationTab::selectionOfAnotherListCrossingARequestAsksAgain_data()
{
    QTest::addColumn<int>("requestedTab");
    QTest::addColumn<QString>("search");
    QTest::newRow("another kind's list") << int(ConversationTab::ChatsTab) << QString();
    QTest::newRow("a search in the same kind") << int(ConversationTab::ChannelsTab) << QStringLiteral("tea");
}

void tst_ConversationTab::selectionOfAnotherListCrossingARequestAsksAgain()
{
    QFETCH(int, requestedTab);
    QFETCH(QString, search);
    TabRig rig;
    rig.switchTo(requestedTab);
    if (!search.isEmpty())
        rig.tab.searchConversations(search);
    const ConversationFilter requested = rig.tab.currentFilter();
    QCOMPARE(requested, ConversationFilter(requestedTab, 0, 30, search));

    const ConversationFilter channels(ConversationTab::ChannelsTab, 0, 30);
    QList<ChatWidgetData> rows = UiRecords::rows({"c1", "c2"}, ConversationType::Channel);
    SelectiveConversationFilterResult selection(channels);
    selection.setRows(rows);
    selection.setSelectId("c1");
    rig.tab.filterAndSelect(selection);
    rig.recorder.clear();
    rig.tab.setConversationFilterResult(resultOf(requested, UiRecords::rows({"u1"}, ConversationType::User)));

    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 1);
    QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter), channels);
    QCOMPARE(rig.tab.listedIds(), QStringList({"c1", "c2"}));
    Conversation &conversation = rows[1].conversationRef();
    conversation.setLastMessage(UiRecords::textMessage("c2", "post", "a new post", conversation.lastMessageTime() + 1));
    conversation.setLastMessageCondition(LastMessageCondition::Valid);
    rig.tab.setConversationFilterResult(resultOf(channels, rows));
    QCOMPARE(rig.tab.chatWidget("c2")->lastMessageText(), QStringLiteral("a new post"));

    rig.recorder.clear();
    rig.tab.setConversationFilterResult(resultOf(ConversationFilter(ConversationTab::ChannelsTab, 0, 10), rows.mid(0, 1)));
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 0);
    QCOMPARE(rig.tab.listedIds(), QStringList({"c1", "c2"}));
}

void tst_ConversationTab::pagingGuard_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("asks");
    QTest::newRow("499 ms after the switch") << qint64(499) << false;
    QTest::newRow("500 ms after the switch") << qint64(500) << true;
    QTest::newRow("a clock 400 ms back") << qint64(-400) << false;
}

// Within 500 ms of a tab switch the bottom of the list is the old tab's: no page is asked
// for. Later each arrival asks for the page after the listed entries.
void tst_ConversationTab::pagingGuard()
{
    QFETCH(qint64, elapsed);
    QFETCH(bool, asks);

    TabRig rig;
    rig.switchTo(ConversationTab::ChatsTab);
    rig.answer(UiRecords::ids("u", 30));
    rig.clock.advance(elapsed);
    QVERIFY(rig.reachBottom());
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), asks ? 1 : 0);
    if (asks)
        QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter), ConversationFilter(1, 30, 30));
}

// A clock that jumps back more than the guard would block paging for as long as it jumped;
// the guard starts again from the new time instead.
void tst_ConversationTab::clockGoingBackRestartsGuard()
{
    TabRig rig;
    rig.switchTo(ConversationTab::ChatsTab);
    rig.answer(UiRecords::ids("u", 30));
    rig.clock.advance(-501);
    QVERIFY(rig.reachBottom());
    rig.clock.advance(499);
    QVERIFY(rig.reachBottom());
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 0);
    rig.clock.advance(1);
    QVERIFY(rig.reachBottom());
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 1);
}

void tst_ConversationTab::shortFullPageAsksForMore_data()
{
    QTest::addColumn<int>("baseCount");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asks");
    QTest::newRow("a full page shorter than the view") << 5 << 5 << true;
    QTest::newRow("a short page: the list's end") << 5 << 4 << false;
    QTest::newRow("a full page taller than the view") << 30 << 30 << false;
}

// A full page that does not fill the view leaves nothing to scroll, so no arrival at the
// bottom could ask for more: the tab asks at once, even within the guard.
void tst_ConversationTab::shortFullPageAsksForMore()
{
    QFETCH(int, baseCount);
    QFETCH(int, rows);
    QFETCH(bool, asks);

    ConversationFilter::setBaseCount(baseCount);
    TabRig rig;
    rig.switchTo(ConversationTab::ChatsTab);
    rig.answer(UiRecords::ids("u", rows));
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), asks ? 1 : 0);
    if (asks)
        QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter),
                 ConversationFilter(1, rows, baseCount));
}

// A full page that only repeats listed rows adds nothing; asking again would repeat it
// without end.
void tst_ConversationTab::repeatedPageStopsAsking()
{
    ConversationFilter::setBaseCount(5);
    TabRig rig;
    rig.switchTo(ConversationTab::ChatsTab);
    const QStringList ids = UiRecords::ids("u", 5);
    rig.answer(ids);
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 1);
    rig.answer(ids);
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 1);
    QCOMPARE(rig.tab.listedIds(), ids);
}

void tst_ConversationTab::altKeysWalkTheTabs_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("to");
    QTest::newRow("merged, Alt+Left: chats") << 0 << true << 1;
    QTest::newRow("chats, Alt+Left: groups") << 1 << true << 2;
    QTest::newRow("groups, Alt+Left: channels") << 2 << true << 3;
    QTest::newRow("channels, Alt+Left: merged") << 3 << true << 0;
    QTest::newRow("merged, Alt+Right: channels") << 0 << false << 3;
    QTest::newRow("chats, Alt+Right: merged") << 1 << false << 0;
    QTest::newRow("groups, Alt+Right: chats") << 2 << false << 1;
    QTest::newRow("channels, Alt+Right: groups") << 3 << false << 2;
}

// Alt+Left and Alt+Right walk round the four filters; each step asks for the first page of
// the new filter and clears the search.
void tst_ConversationTab::altKeysWalkTheTabs()
{
    QFETCH(int, from);
    QFETCH(bool, left);
    QFETCH(int, to);

    TabRig rig;
    rig.switchTo(from);
    QSignalSpy clearing(&rig.tab, &ConversationTab::clearSearchBarSignal);
    if (left)
        rig.tab.altLeftPressed();
    else
        rig.tab.altrightPressed();
    QCOMPARE(rig.tab.activeTab(), to);
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 1);
    QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter), ConversationFilter(to, 0, 30));
    QCOMPARE(clearing.count(), 1);
    for (int tab = 0; tab < 4; ++tab)
        QCOMPARE(rig.tab.tabButton(tab)->isSelected(), tab == to);
}

// Pressing the button of the tab in force neither asks again nor clears the search.
void tst_ConversationTab::activeTabIsNotSwitchedAgain()
{
    TabRig rig;
    QSignalSpy clearing(&rig.tab, &ConversationTab::clearSearchBarSignal);
    rig.tab.tabButton(ConversationTab::MergedTab)->click();
    QCOMPARE(rig.recorder.size(), 0);
    QCOMPARE(clearing.count(), 0);
}

void tst_ConversationTab::tabCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("tray");
    QTest::newRow("merged, with the tray") << 0 << 12 << 0 << true;
    QTest::newRow("chats") << 1 << 3 << 1 << false;
    QTest::newRow("groups") << 2 << 4 << 2 << false;
    QTest::newRow("channels") << 3 << 5 << 3 << false;
    QTest::newRow("a negative count is no count") << 1 << -1 << -1 << false;
    QTest::newRow("an unknown tab") << 7 << 5 << -1 << false;
}

// Each tab's unread figure goes to its button; the merged figure is also the tray's.
void tst_ConversationTab::tabCounts()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(int, button);
    QFETCH(bool, tray);

    TabRig rig;
    QList<QPair<int, bool>> trayCounts;
    connect(&rig.tab, &ConversationTab::updateTrayUnreadCount,
            [&trayCounts](int sum, bool mute) { trayCounts.append({sum, mute}); });
    rig.tab.tabUnreadCountChanged(ConversationTabUnreadCount(type, count));
    for (int tab = 0; tab < 4; ++tab)
        QCOMPARE(rig.tab.tabButton(tab)->unreadCount(), tab == button ? count : 0);
    using Tray = QList<QPair<int, bool>>;
    const Tray expected = tray ? Tray{{count, true}} : Tray();
    QCOMPARE(trayCounts, expected);
}

void tst_ConversationTab::removals_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("announced");
    QTest::newRow("one-to-one chat removed") << 0 << 1;
    QTest::newRow("channel left") << 1 << 1;
    QTest::newRow("group removed") << 2 << 1;
    QTest::newRow("conversation removed") << 3 << 0;
}

// A removal deletes the entry and forgets it as the selection; all but the plain removal
// also empty the chat view, whether or not that conversation was shown.
void tst_ConversationTab::removals()
{
    QFETCH(int, operation);
    QFETCH(int, announced);

    TabRig rig;
    rig.answer({"x", "y"});
    rig.tab.selectChat("x");
    int emptied = 0;
    connect(&rig.tab, &ConversationTab::showChatWindow, [&emptied](ChatWindow *window) { emptied += !window; });
    void (ConversationTab::*operations[])(const QString &) = {&ConversationTab::removeSimpleChat,
                                                               &ConversationTab::channelRemoved,
                                                               &ConversationTab::groupRemoved,
                                                               &ConversationTab::removeConversation};
    (rig.tab.*operations[operation])("x");
    QVERIFY(!rig.tab.hasChatWidget("x"));
    QCOMPARE(rig.tab.listedIds(), QStringList({"y"}));
    QCOMPARE(rig.tab.currentSelection(), nullptr);
    QCOMPARE(emptied, announced);
    // An unknown id changes nothing.
    (rig.tab.*operations[operation])("x");
    QCOMPARE(emptied, announced);
}

// An update of a known conversation refreshes its entry in place; a new conversation gets
// an entry that stays out of the list until a result names it.
void tst_ConversationTab::updateKeepsPlace()
{
    TabRig rig;
    rig.answer({"a", "b"});
    ChatWidget *b = rig.tab.chatWidget("b");
    rig.tab.addOrUpdateChatWidget(UiRecords::row("b", 1, false, 9));
    QCOMPARE(rig.tab.chatWidget("b"), b);
    QCOMPARE(b->chatWidgetData().conversation().unreadCount(), 9);
    QCOMPARE(rig.tab.listedIds(), QStringList({"a", "b"}));

    rig.tab.addOrUpdateChatWidget(UiRecords::row("c"));
    QVERIFY(rig.tab.hasChatWidget("c"));
    QVERIFY(rig.tab.chatWidget("c")->isHidden());
    QCOMPARE(rig.tab.listedIds(), QStringList({"a", "b"}));
}

// Entries out of view are not placed: their children are made when they first come into
// view, and what reached them meanwhile shows then; scrolled out and back, an entry keeps
// its selection and badge.
void tst_ConversationTab::entryOutOfViewKeepsItsState()
{
    TabRig rig;
    const QStringList ids = UiRecords::ids("u", 40);
    rig.answer(ids);
    ChatWidget *first = rig.tab.chatWidget(ids.first());
    ChatWidget *last = rig.tab.chatWidget(ids.last());
    QVERIFY(first->isVisible());
    QVERIFY(!last->isVisible());
    QVERIFY(!last->isBuilt());

    rig.tab.addOrUpdateChatWidget(UiRecords::row(ids.last(), 1, false, 5));
    rig.tab.selectChat(ids.first());
    QVERIFY(first->isSelected());
    QVERIFY(!last->isBuilt());
    QScrollBar *bar = rig.tab.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(!first->isVisible());
    QVERIFY(last->isVisible());
    QVERIFY(last->isBuilt());
    QCOMPARE(last->unreadBadge()->count(), 5);
    QVERIFY(last->unreadBadge()->isVisibleTo(last));

    bar->setValue(0);
    QVERIFY(first->isVisible());
    QVERIFY(first->isSelected());
    QCOMPARE(first->geometry().top(), 0);
}

void tst_ConversationTab::rowsScrolledPastLetTheirChildrenGo_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("a few screens") << 60;
    QTest::newRow("hundreds of rows") << 400;
}

// Every row that came into view kept its children for the session: a list that thousands
// of strangers' chats passed through held thousands of built rows out of view. Scrolled
// through, the list keeps its view and a bounded number of rows out of it built, and a row
// made again shows what it showed before (title, badge, pin), pixel for pixel.
void tst_ConversationTab::rowsScrolledPastLetTheirChildrenGo()
{
    QFETCH(int, rows);
    TabRig rig;
    const QStringList ids = UiRecords::ids("u", rows);
    rig.answer(ids);
    rig.tab.addOrUpdateChatWidget(UiRecords::row(ids.first(), ConversationType::User, true, 5));
    ChatWidget *first = rig.tab.chatWidget(ids.first());
    QVERIFY(first->isBuilt());
    QTest::qWait(200);
    const QImage looked = first->grab().toImage();
    QScrollBar *bar = rig.tab.scrollArea()->verticalScrollBar();
    QVERIFY(QTest::qWaitFor([bar] { return bar->maximum() > 0; }));
    for (int value = 0; value < bar->maximum(); value += bar->pageStep())
        bar->setValue(value);
    bar->setValue(bar->maximum());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int built = 0;
    int shown = 0;
    for (const QString &id : ids) {
        const ChatWidget *entry = rig.tab.chatWidget(id);
        built += entry->isBuilt() ? 1 : 0;
        shown += entry->isVisible() ? 1 : 0;
    }
    QVERIFY2(built <= shown + ChatWidget::kBuiltRowsOutOfView,
             qPrintable(QStringLiteral("%1 built, %2 shown").arg(built).arg(shown)));
    QCOMPARE(first->isBuilt(), rows <= shown + ChatWidget::kBuiltRowsOutOfView);

    bar->setValue(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first->isVisible());
    QCOMPARE(first->findChildren<ElidedLabel *>(QStringLiteral("ChatWidgetChatName")).size(), 1);
    QCOMPARE(first->findChild<ElidedLabel *>(QStringLiteral("ChatWidgetChatName"))->fullText(), first->titleText());
    QVERIFY(!first->titleText().isEmpty());
    QCOMPARE(first->unreadBadge()->count(), 5);
    QVERIFY(first->unreadBadge()->isVisibleTo(first));
    QVERIFY(first->isPinIconShown());
    QTRY_COMPARE(first->grab().toImage(), looked);
}

void tst_ConversationTab::rowsScrolledPastKeepLittle_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("more");
    QTest::newRow("hundreds, then a thousand more") << 300 << 1000;
    QTest::newRow("a thousand, then hundreds more") << 1000 << 600;
}

// A row the list scrolled past keeps its record and what it shows, and little else: each
// row kept its timers, its typing dots, a dozen connections and the style sheet's records
// of it, 8 KB a row, so that thousands of strangers' rows held tens of megabytes. The rows
// in view and those kept built around it are the same for both lists, so the growth from
// one to the other is what the rows added out of view keep.
void tst_ConversationTab::rowsScrolledPastKeepLittle()
{
    QFETCH(int, first);
    QFETCH(int, more);
    constexpr double kMostKbPerRow = 5.0;
    TabRig rig;
    QVERIFY(rig.exposed);
    const QStringList ids = UiRecords::ids("u", first + more);
    const QList<ChatWidgetData> records = UiRecords::rows(ids, ConversationType::User);
    const auto listAndScroll = [&rig, &records](int count) {
        rig.tab.setConversationFilterResult(resultOf(rig.tab.currentFilter(), records.mid(0, count)));
        QScrollBar *bar = rig.tab.scrollArea()->verticalScrollBar();
        if (!QTest::qWaitFor([bar] { return bar->maximum() > 0; }))
            return -1.0;
        for (int value = 0; value < bar->maximum(); value += bar->pageStep())
            bar->setValue(value);
        bar->setValue(0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return double(mallinfo2().uordblks);
    };
    const double before = listAndScroll(first);
    const double after = listAndScroll(first + more);
    QVERIFY(before > 0 && after > 0);
    const double perRowKb = (after - before) / 1024.0 / more;
    QVERIFY2(perRowKb < kMostKbPerRow, qPrintable(QStringLiteral("%1 KB a row").arg(perRowKb, 0, 'f', 2)));
    QVERIFY(rig.tab.chatWidget(ids.first())->isVisible());
    QCOMPARE(rig.tab.chatWidget(ids.last())->titleText(), records.last().title());
}

// A conversation the core moves to the front of the first page is placed at the top at
// once, and the entry it passed one row below; the entry pushed off the page is hidden.
void tst_ConversationTab::movedEntryTakesItsPlaceOnScreen()
{
    TabRig rig;
    const QStringList ids = UiRecords::ids("u", 5);
    rig.answer(ids);
    QStringList reordered = ids;
    reordered.move(3, 0);
    reordered.removeLast();
    rig.answer(reordered);
    QCOMPARE(rig.tab.unpinnedIds(), reordered);
    const int rowHeight = rig.tab.chatWidget(ids.first())->height();
    for (int i = 0; i < reordered.size(); ++i) {
        ChatWidget *entry = rig.tab.chatWidget(reordered.at(i));
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->geometry().top(), i * rowHeight);
    }
    QVERIFY(rig.tab.chatWidget(ids.last())->isHidden());
}

// Down walks the listed entries one by one, also into those not yet placed: each hovered
// entry is scrolled into view and shown hovered.
void tst_ConversationTab::keyboardWalksPastUnplacedEntries()
{
    TabRig rig;
    const QStringList ids = UiRecords::ids("u", 40);
    rig.answer(ids);
    for (int i = 0; i < 35; ++i)
        rig.tab.downKeyPressed();
    ChatWidget *hovered = rig.tab.hoveredWidget();
    QCOMPARE(hovered->conversationId(), ids.at(34));
    QVERIFY(hovered->isVisible());
    QCOMPARE(hovered->styleType(), QLatin1String(ChatWidget::kHovered));
    QVERIFY(rig.tab.scrollArea()->verticalScrollBar()->value() > 0);
    rig.tab.upKeyPressed();
    QCOMPARE(rig.tab.hoveredWidget()->conversationId(), ids.at(33));
    QCOMPARE(hovered->styleType(), QLatin1String(ChatWidget::kNormal));
}

void tst_ConversationTab::baseCountFromScreens_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<int>("baseCount");
    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("1080 pixels at scale 1") << 1.0 << QList<QRect>{fullHd} << 20;
    QTest::newRow("1080 pixels at scale 1.5") << 1.5 << QList<QRect>{fullHd} << 14;
    QTest::newRow("the tallest of two screens") << 1.0 << QList<QRect>{QRect(0, 0, 800, 600), fullHd} << 20;
    QTest::newRow("no screen keeps 30") << 1.0 << QList<QRect>{} << 30;
}

// The page size is what the tallest screen shows and two entries more, so a first page
// fills any window.
void tst_ConversationTab::baseCountFromScreens()
{
    QFETCH(double, factor);
    QFETCH(QList<QRect>, screens);
    QFETCH(int, baseCount);

    const double saved = uiScaleFactor;
    uiScaleFactor = factor;
    KelvaniDesktop::initConversationFilterBaseCount(screens);
    uiScaleFactor = saved;
    QCOMPARE(ConversationFilter::baseCount(), baseCount);
}

QTEST_MAIN(tst_ConversationTab)
#include "tst_conversationtab.moc"
