#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelHeader.h"
#include "conversationstore/ConversationTabController.h"
#include "kit/SearchBar.h"
#include "kit/SearchInput.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "support/ManualServerClock.h"
#include "support/UiRecords.h"

#include <QScrollBar>
#include <QtTest>

namespace {

constexpr int kConversations = 10000;

QString idOf(int i)
{
    return UiRecords::numberedId(i);
}

int typeOf(int i)
{
    return UiRecords::numberedType(i);
}

// The newest `count` ids from `from` down whose type passes, as the store orders them.
QStringList newest(int count, std::function<bool(int)> accept, int from = kConversations - 1)
{
    QStringList ids;
    for (int i = from; i >= 0 && ids.size() < count; --i) {
        if (accept(i))
            ids.append(idOf(i));
    }
    return ids;
}

} // namespace

// The side panel against the store's conversation tabs, seeded with 10,000 conversations:
// every request of the list is answered by the tabs, every answer goes back to the panel.
class tst_ConversationListFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstPageIsTheNewest();
    void switchingTabsShowsThatKind();
    void scrollingAppendsTheNextPage();
    void searchingShowsTheMatches();

private:
    void deliver(Command command, const QVariant &value);

    ConversationTabController m_tabs;
    SidePanel m_panel;
    ManualServerClock m_clock;
};

void tst_ConversationListFlow::initTestCase()
{
    ConversationFilter::setBaseCount(30);
    m_panel.conversationTab()->setClock(m_clock.function());
    connect(&m_panel, &SidePanel::command, &m_tabs, &ConversationTabController::processCommand);
    connect(&m_tabs, &ConversationTabController::commandResponse, this, &tst_ConversationListFlow::deliver);
    m_panel.resize(400, 900);
    m_panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_panel));

    QHash<QString, ChatWidgetData> rows;
    for (int i = 0; i < kConversations; ++i)
        rows.insert(idOf(i), UiRecords::numberedRow(i));
    m_tabs.cwdIntialList(rows);
}

void tst_ConversationListFlow::deliver(Command command, const QVariant &value)
{
    switch (command) {
    case CMD_ConversationFilter:
        m_panel.setConversationFilterResult(value.value<ConversationFilterResult>());
        break;
    case CMD_ConversationFilterAndSelect:
        m_panel.filterAndSelect(value.value<SelectiveConversationFilterResult>());
        break;
    case CMD_TabUnreadCountChanged:
        m_panel.tabUnreadCountChanged(value.value<ConversationTabUnreadCount>());
        break;
    default:
        break;
    }
}

// The list the store answers for the merged tab is shown as it came: the newest first.
void tst_ConversationListFlow::firstPageIsTheNewest()
{
    QCOMPARE(m_panel.conversationTab()->listedIds(), newest(30, [](int) { return true; }));
}

// The groups filter lists only groups, newest first; the merged entries are hidden.
void tst_ConversationListFlow::switchingTabsShowsThatKind()
{
    m_panel.conversationTab()->buttonGroupClicked();
    QCOMPARE(m_panel.conversationTab()->listedIds(),
             newest(30, [](int i) { return typeOf(i) == ConversationType::Group; }));
}

// Reaching the bottom after the guard appends the next 30 groups.
void tst_ConversationListFlow::scrollingAppendsTheNextPage()
{
    m_clock.advance(ConversationTab::kPagingGuardMs);
    QScrollBar *bar = m_panel.conversationTab()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCOMPARE(m_panel.conversationTab()->listedIds(),
             newest(60, [](int i) { return typeOf(i) == ConversationType::Group; }));
}

// Typing searches the tab in force by title, case aside; clearing brings its list back.
void tst_ConversationListFlow::searchingShowsTheMatches()
{
    QTest::keyClicks(m_panel.header()->searchBar()->input(), QStringLiteral("GROUP 999"));
    QCOMPARE(m_panel.conversationTab()->activeTab(), int(ConversationTab::GroupsTab));
    QCOMPARE(m_panel.conversationTab()->listedIds(), QStringList({idOf(9996), idOf(9991)}));
    m_panel.header()->clearSearchbar();
    QCOMPARE(m_panel.conversationTab()->listedIds(),
             newest(30, [](int i) { return typeOf(i) == ConversationType::Group; }));
}

QTEST_MAIN(tst_ConversationListFlow)
#include "tst_conversationlistflow.moc"
