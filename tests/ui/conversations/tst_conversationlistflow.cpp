#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelHeader.h"
#include "kit/SearchBar.h"
#include "kit/SearchInput.h"
#include "model/conversation/ConversationFilter.h"
#include "model/conversation/ConversationType.h"
#include "shell/MessengerMainWindow.h"
#include "support/ManualServerClock.h"
#include "support/NumberedConversations.h"
#include "support/SignedInDesktop.h"
#include "support/UiRecords.h"
#include "testserver/ConversationListTestService.h"

#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kConversations = 10000;
constexpr int kWaitMs = SignedInDesktop::WaitMs;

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

// The conversation list of the whole signed-in program against the test server, whose
// conversation list holds 10,000 conversations (every fifth a group, every fifth a channel)
// and whose user list names the user's groups and channels: every request of the list goes
// through the main window to the real core, every answer back through the answer dispatch.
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
    SidePanel *panel() const { return m_program.desktop->mainWindow()->sidePanel(); }
    ConversationTab *tab() const { return panel()->conversationTab(); }
    // The rows the store pages by: the base count the program took from the screen.
    static int page() { return ConversationFilter::baseCount(); }

    SignedInDesktop m_program;
    std::unique_ptr<ConversationListTestService> m_conversations;
    ManualServerClock m_clock;
};

void tst_ConversationListFlow::initTestCase()
{
    TestHttpServer &server = m_program.rig->server;
    m_conversations = std::make_unique<ConversationListTestService>(&server, &m_program.rig->service);
    NumberedConversations::serve(server, *m_conversations, kConversations);
    QVERIFY(m_program.start());
    QTRY_VERIFY_WITH_TIMEOUT(m_program.desktop->mainWindow() && m_program.desktop->mainWindow()->isVisible(),
                             kWaitMs);
    m_program.desktop->mainWindow()->resize(400, 900);
    tab()->setClock(m_clock.function());
}

// The list the store answers for the merged tab is shown as it came: the newest first.
void tst_ConversationListFlow::firstPageIsTheNewest()
{
    QTRY_COMPARE_WITH_TIMEOUT(tab()->listedIds(), newest(page(), [](int) { return true; }), kWaitMs);
}

// The groups filter lists only groups, newest first; the merged entries are hidden.
void tst_ConversationListFlow::switchingTabsShowsThatKind()
{
    tab()->buttonGroupClicked();
    QTRY_COMPARE_WITH_TIMEOUT(tab()->listedIds(),
                              newest(page(), [](int i) { return typeOf(i) == ConversationType::Group; }), kWaitMs);
}

// Reaching the bottom after the guard appends the next page of groups.
void tst_ConversationListFlow::scrollingAppendsTheNextPage()
{
    m_clock.advance(ConversationTab::kPagingGuardMs);
    QScrollBar *bar = tab()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTRY_COMPARE_WITH_TIMEOUT(tab()->listedIds(),
                              newest(2 * page(), [](int i) { return typeOf(i) == ConversationType::Group; }),
                              kWaitMs);
}

// Typing searches the tab in force by title, case aside; clearing brings its list back.
void tst_ConversationListFlow::searchingShowsTheMatches()
{
    QTest::keyClicks(panel()->header()->searchBar()->input(), QStringLiteral("GROUP 999"));
    QCOMPARE(tab()->activeTab(), int(ConversationTab::GroupsTab));
    QTRY_COMPARE_WITH_TIMEOUT(tab()->listedIds(), QStringList({idOf(9996), idOf(9991)}), kWaitMs);
    panel()->header()->clearSearchbar();
    QTRY_COMPARE_WITH_TIMEOUT(tab()->listedIds(),
                              newest(page(), [](int i) { return typeOf(i) == ConversationType::Group; }), kWaitMs);
}

QTEST_MAIN(tst_ConversationListFlow)
#include "tst_conversationlistflow.moc"
