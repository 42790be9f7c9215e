/*
 * Tests the channel admin page with its follower list, management menu, editor and add-member
 * popup, without a core or a server. A recorder catches the commands the page sends, and the tests
 * play the server by passing replies, often built from the recorded request, to the page's own
 * methods. A paging test therefore keeps an order: show the page with a record, open the list,
 * read the last request, answer it. Page and recorder are made anew for every test and data row,
 * while the contact picker and the language setting outlive a page and have to be reset.
 */
#include "kit/CustomScrollArea.h"
#include "kit/FlatTextArea.h"
#include "kit/MenuItem.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/ChannelMemberAdd.h"
#include "model/entity/ChannelMembersRequest.h"
#include "model/entity/EntityMetaTypes.h"
#include "profiles/ChannelAddMember.h"
#include "profiles/ChannelManagement.h"
#include "profiles/ChannelMember.h"
#include "profiles/ChannelMemberViewer.h"
#include "profiles/ChannelProfileAdmin.h"
#include "profiles/ContactSelect.h"
#include "profiles/EditChannel.h"
#include "ProfileInk.h"
#include "kit/LanguageManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("news");

// Two calls with the same arguments give equal records, which the test of unchanged records relies
// on. The default of 25 followers is more than one page of 20, so paging has a second step.
ChannelInfo channel(MemberRole::Type myRole, int membersCount = 25)
{
    ChannelInfo ch;
    ch.setChannelID(kChannel);
    ch.setName(QStringLiteral("News"));
    ch.setLink(QStringLiteral("news_link"));
    ch.setDescription(QStringLiteral("daily"));
    ch.setMyRole(myRole);
    ch.setMembersCount(quint32(membersCount));
    return ch;
}

ChannelMemberProfile member(const QString &username, MemberRole::Type role)
{
    ChannelMemberProfile p;
    p.setUsername(username);
    p.setNickname(QStringLiteral("Name ") + username);
    p.setRole(role);
    return p;
}

// The server's answer to a follower page request, from a channel of `total` followers
// (u0 .. u<total-1>, members all).
ChannelMembersReply pageOf(const ChannelMembersRequest &request, int total)
{
    QList<ChannelMemberProfile> members;
    // With 25 followers, offset 20 and count 20 the loop runs from 20 to 24 and gives five
    // members; an offset at or past the total gives an empty page.
    for (int i = request.offset(); i < qMin(total, request.offset() + request.count()); ++i)
        members << member(QStringLiteral("u%1").arg(i), MemberRole::Member);
    ChannelMembersReply reply;
    // The request travels back with the members, since it is what lets the page tell another
    // channel's page or a late one from the page it waits for.
    reply.setRequest(request);
    reply.setMembers(members);
    return reply;
}

// Texts come in menu order, so comparing the list checks the order of the entries as well as their
// presence.
QStringList actionTexts(ChannelMember *row)
{
    QStringList texts;
    for (QAction *action : row->contextMenu()->actions())
        texts << action->text();
    return texts;
}

// Returns null when the row's menu does not offer the text, so callers check the result before
// triggering it.
QAction *action(ChannelMember *row, const QString &text)
{
    for (QAction *a : row->contextMenu()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Hands a release event straight to the item's handler, without a real mouse or a visible window.
// Despite the name the button can be chosen, which is how a right click is tried.
void leftClick(MenuItem *item, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(2, 2), button, button, Qt::NoModifier);
    item->menuClicked(item->id(), &event);
}

} // namespace

class tst_ChannelProfileAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this before every test function and again for every data row, so no row sees
    // the page of the one before.
    void init();
    void cleanup();

    void contextMenuFollowsRoles_data();
    void contextMenuFollowsRoles();
    void roleSwitchSendsToggledRole_data();
    void roleSwitchSendsToggledRole();
    void removalHidesRowAtOnceAndAnswerDeletesIt();

    void followersPageToTheEnd();
    void failedPageSaysSoAndIsAskedAgainOnRetry();
    void reopeningWhileFirstPagePendingSendsNothing();

    void menuPagesBetweenItsSizes();
    void deleteTextsFollowRoleBothWays();
    void confirmedDeleteOrLeave_data();
    void confirmedDeleteOrLeave();
    void addMembersSendsPickedIdsOnly();

    void recordsApplyWhenChangedOrRefreshPending();
    void fillShowsOutsideTextPlain();
    void muteRequestAndAnswer();
    void textsStandWhereTheyAreRead_data();
    void textsStandWhereTheyAreRead();

private:
    void open(MemberRole::Type myRole, int membersCount = 25);
    ChannelMembersRequest lastRequest() const;
    void answerLast(int total);
    void scrollToEnd();

    // The recorder is attached to this page, so it is declared after it and goes first, as in
    // cleanup().
    std::unique_ptr<ChannelProfileAdmin> m_page;
    std::unique_ptr<CommandRecorder> m_sent;
};

void tst_ChannelProfileAdmin::initTestCase()
{
    registerEntityMetaTypes();
}

void tst_ChannelProfileAdmin::init()
{
    m_page.reset(new ChannelProfileAdmin);
    m_sent.reset(new CommandRecorder(m_page.get()));
}

void tst_ChannelProfileAdmin::cleanup()
{
    m_sent.reset();
    m_page.reset();
    // The picker is a single instance outside the page; without this its state would reach the
    // next test.
    ContactSelect::deleteInstance();
}

// Fills the page before showing it, then waits until it is on screen, because the checks of
// visibility and scrolling need laid-out widgets. A failed wait ends this helper only.
void tst_ChannelProfileAdmin::open(MemberRole::Type myRole, int membersCount)
{
    m_page->setChannelInfo(channel(myRole, membersCount));
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

// Reads the newest follower page request, so one must have been sent before the call.
ChannelMembersRequest tst_ChannelProfileAdmin::lastRequest() const
{
    return m_sent->last<ChannelMembersRequest>(CMD_ChannelGetMembers);
}

// Answers the newest request as a channel of `total` followers would. The argument is the
// channel's size, not the page's: 25 gives 20 rows for offset 0 and five for offset 20.
void tst_ChannelProfileAdmin::answerLast(int total)
{
    m_page->setMemberProfile(pageOf(lastRequest(), total));
}

void tst_ChannelProfileAdmin::scrollToEnd()
{
    QScrollBar *bar = m_page->followerList()->scrollArea()->verticalScrollBar();
    // New rows get their height only when the event loop runs; until then the maximum is 0 and the
    // bar has nowhere to go.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
}

void tst_ChannelProfileAdmin::contextMenuFollowsRoles_data()
{
    // Roles are passed as int, so the enum needs no meta type of its own to be a column.
    QTest::addColumn<int>("viewer");
    QTest::addColumn<int>("memberRole");
    QTest::addColumn<QStringList>("actions");
    const QString view = QStringLiteral("_ViewProfile");
    const QString roll = QStringLiteral("_ChangeRoll");
    const QString del = QStringLiteral("_Delete");
    // The table holds two rules: removal is offered only on a row ranked below the viewer, and the
    // role switch only to an owner, who does not get it on the owner's row.
    QTest::newRow("owner on the owner") << int(MemberRole::Owner) << int(MemberRole::Owner) << QStringList{view};
    QTest::newRow("owner on an admin") << int(MemberRole::Owner) << int(MemberRole::Admin) << QStringList{view, roll, del};
    QTest::newRow("owner on a member") << int(MemberRole::Owner) << int(MemberRole::Member) << QStringList{view, roll, del};
    QTest::newRow("admin on the owner") << int(MemberRole::Admin) << int(MemberRole::Owner) << QStringList{view};
    QTest::newRow("admin on an admin") << int(MemberRole::Admin) << int(MemberRole::Admin) << QStringList{view};
    QTest::newRow("admin on a member") << int(MemberRole::Admin) << int(MemberRole::Member) << QStringList{view, del};
    QTest::newRow("admin on a visitor") << int(MemberRole::Admin) << int(MemberRole::Visitor) << QStringList{view, del};
}

void tst_ChannelProfileAdmin::contextMenuFollowsRoles()
{
    QFETCH(int, viewer);
    QFETCH(int, memberRole);
    QFETCH(QStringList, actions);
    // A row works without page or list; with no parent it belongs to the stack.
    ChannelMember row(member(QStringLiteral("u1"), MemberRole::Type(memberRole)), viewer, 60, nullptr);
    QCOMPARE(actionTexts(&row), actions);
    QCOMPARE(row.showsAdminMark(), memberRole == MemberRole::Owner || memberRole == MemberRole::Admin);
    // The menu follows a role the row learns later.
    row.setRole(MemberRole::Member);
    // An owner now gets view, switch and removal, an admin view and removal. For the data row
    // "owner on the owner" the menu grows from one entry to three, so it cannot be fixed when the
    // row is built.
    QCOMPARE(actionTexts(&row).size(), viewer == MemberRole::Owner ? 3 : 2);
    QVERIFY(!row.showsAdminMark());
}

void tst_ChannelProfileAdmin::roleSwitchSendsToggledRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("sent");
    // The switch has two outcomes: an admin becomes a member, a member or visitor becomes an
    // admin.
    QTest::newRow("admin becomes member") << int(MemberRole::Admin) << int(MemberRole::Member);
    QTest::newRow("member becomes admin") << int(MemberRole::Member) << int(MemberRole::Admin);
    QTest::newRow("visitor becomes admin") << int(MemberRole::Visitor) << int(MemberRole::Admin);
    // -1 is no role but a marker that no command may be sent; the test stops after checking that.
    QTest::newRow("no role: nothing") << int(MemberRole::None) << -1;
}

void tst_ChannelProfileAdmin::roleSwitchSendsToggledRole()
{
    QFETCH(int, role);
    QFETCH(int, sent);
    open(MemberRole::Owner, 1);
    m_page->watchFollowersClicked();
    // Built by hand because pageOf() makes plain members only, and this follower needs the role of
    // the data row.
    ChannelMembersReply reply;
    reply.setRequest(lastRequest());
    reply.setMembers({member(QStringLiteral("u7"), MemberRole::Type(role))});
    m_page->setMemberProfile(reply);
    ChannelMember *row = m_page->followerList()->row(QStringLiteral("u7"));
    QVERIFY(row);
    // Called directly rather than through the menu, so the toggle is tested whatever the menu
    // offers for the role.
    row->changeRollTriggered();
    if (sent < 0) {
        QCOMPARE(m_sent->count(CMD_ChannelChangeMemberRole), 0);
        return;
    }
    QCOMPARE(m_sent->count(CMD_ChannelChangeMemberRole), 1);
    ChannelMemberRole change = m_sent->last<ChannelMemberRole>(CMD_ChannelChangeMemberRole);
    QCOMPARE(change.channelID(), kChannel);
    QCOMPARE(change.username(), QStringLiteral("u7"));
    QCOMPARE(int(change.role()), sent);
    // The row changes with the answer only, and an answer for another channel is ignored.
    QCOMPARE(int(row->profile().role()), role);
    // The sent change is reused as the server's answer. It carries a role the row does not have
    // yet, so wrongly accepting it would show: an admin's row would turn into a member's.
    change.setChannelID(QStringLiteral("other"));
    m_page->memberRoleChanged(change);
    QCOMPARE(int(row->profile().role()), role);
    change.setChannelID(kChannel);
    m_page->memberRoleChanged(change);
    QCOMPARE(int(row->profile().role()), sent);
    QCOMPARE(row->showsAdminMark(), sent == MemberRole::Admin);
}

void tst_ChannelProfileAdmin::removalHidesRowAtOnceAndAnswerDeletesIt()
{
    open(MemberRole::Admin, 3);
    m_page->watchFollowersClicked();
    answerLast(3);
    ChannelMemberViewer *list = m_page->followerList();
    // Watches for the deletion of the row without keeping it alive.
    QPointer<ChannelMember> row = list->row(QStringLiteral("u1"));
    QVERIFY(row);
    // The row must be seen first, or finding it hidden after the trigger would prove nothing.
    QTRY_VERIFY(row->isVisible());
    QAction *remove = action(row, QStringLiteral("_Delete"));
    QVERIFY(remove);
    remove->trigger();
    // Checked before any answer is given: the row disappears on the request itself.
    QVERIFY(row->isHidden());
    QCOMPARE(m_sent->count(CMD_ChannelRemoveMember), 1);
    const ChannelMemberRole removal = m_sent->last<ChannelMemberRole>(CMD_ChannelRemoveMember);
    QCOMPARE(removal.channelID(), kChannel);
    QCOMPARE(removal.username(), QStringLiteral("u1"));
    QCOMPARE(int(removal.role()), int(MemberRole::Member));
    // From here the next channel record is applied even if it equals the stored one.
    QVERIFY(m_page->isRefreshPending());

    m_page->memberRemoved(removal);
    // The wait lets the event loop run, in case the row is deleted later than the call.
    QTRY_VERIFY(!row);
    QVERIFY(!list->row(QStringLiteral("u1")));
    QCOMPARE(list->membersCount(), 2);
    QVERIFY(list->titleLabel()->text().contains(QStringLiteral(" (2)")));
    // The count drops in three places, the list, its title and the page's stored record: 3 - 1 =
    // 2.
    QCOMPARE(m_page->channel().membersCount(), 2u);

    // With the list closed the answer lowers the stored count and touches no row.
    list->hide();
    ChannelMemberRole other = removal;
    other.setUsername(QStringLiteral("u2"));
    m_page->memberRemoved(other);
    QCOMPARE(m_page->channel().membersCount(), 1u);
    // The closed list keeps its old number while the stored record goes from 2 to 1.
    QCOMPARE(list->membersCount(), 2);
}

// 25 followers in pages of 20: one request per page however often the list is scrolled
// while a page is on its way, a short page still moves the offset by 20, and nothing is
// asked once every follower is listed.
void tst_ChannelProfileAdmin::followersPageToTheEnd()
{
    open(MemberRole::Admin, 25);
    m_page->watchFollowersClicked();
    ChannelMemberViewer *list = m_page->followerList();
    QVERIFY(list->isVisible());
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 1);
    ChannelMembersRequest first = lastRequest();
    QCOMPARE(first.channelID(), kChannel);
    // Paging starts at offset 0 and asks for 20 followers at a time.
    QCOMPARE(first.offset(), 0);
    QCOMPARE(first.count(), 20);
    QCOMPARE(first.memberType(), 1);

    answerLast(25);
    QCOMPARE(list->rowCount(), 20);
    QCOMPARE(m_page->memberOffset(), 20);
    scrollToEnd();
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();
    for (int i = 0; i < 3; ++i) {
        // A bar set to the value it already has reports nothing, so it steps back by one first.
        // Every round reaches the end again while the second page is still on its way, and the
        // count below must stay at 2.
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
    }
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 2);
    QCOMPARE(lastRequest().offset(), 20);

    answerLast(25);
    QCOMPARE(list->rowCount(), 25);
    // The offset counts pages asked for, not rows received: 20 + 20 = 40, though the second page
    // brought five.
    QCOMPARE(m_page->memberOffset(), 40);
    QVERIFY(!m_page->isFirstPagePending() && !m_page->isNextPagePending());
    scrollToEnd();
    // Leaving the end and coming back reports it once more, now with 25 of 25 followers listed.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 2);

    // Closing drops every row; opening again starts at offset 0 with the count kept, and
    // the empty list reporting its end asks for nothing more while the first page comes.
    list->hide();
    QCOMPARE(list->rowCount(), 0);
    m_page->watchFollowersClicked();
    QCOMPARE(lastRequest().offset(), 0);
    QVERIFY(list->titleLabel()->text().contains(QStringLiteral(" (25)")));
    // Waits until the layout has noticed that the rows are gone, so that the list is really at its
    // end.
    QTRY_COMPARE(bar->maximum(), 0);
    // Called by hand, because a bar whose range is 0 to 0 cannot change its value and would not
    // signal.
    list->sliderValueChanged(0);
    // Two requests from the first opening and one from the second.
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 3);
    answerLast(25);
    QCOMPARE(list->rowCount(), 20);
}

void tst_ChannelProfileAdmin::failedPageSaysSoAndIsAskedAgainOnRetry()
{
    open(MemberRole::Admin, 25);
    m_page->watchFollowersClicked();
    ChannelMembersRequest failed = lastRequest();
    // A failed page comes back as its own request with the count set to -1 and without members,
    // which sets it apart from a page that is merely empty.
    failed.setCount(-1);
    ChannelMembersReply reply;
    reply.setRequest(failed);
    m_page->setMemberProfile(reply);
    // Nothing is asked again by itself: a refusal would only come back at once.
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 1);
    ChannelMemberViewer *list = m_page->followerList();
    QCOMPARE(list->noteLabel()->text(), QStringLiteral("_FollowersFailed"));
    QVERIFY(list->retryButton()->isVisibleTo(list));
    QVERIFY(!m_page->isFirstPagePending() && !m_page->isNextPagePending());

    // The retry key asks for the same page once, however often it is pressed meanwhile.
    list->retryButton()->click();
    list->retryButton()->click();
    // The first request and one retry; the second click added nothing.
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 2);
    QCOMPARE(lastRequest().offset(), 0);
    QVERIFY(m_page->isFirstPagePending());
    QCOMPARE(list->noteLabel()->text(), QStringLiteral("_LoadingFollowers"));

    // Another channel's page changes nothing.
    ChannelMembersRequest foreign = lastRequest();
    // If this page were accepted the list would show 20 rows, as the channel in it has 25
    // followers.
    foreign.setChannelID(QStringLiteral("other"));
    m_page->setMemberProfile(pageOf(foreign, 25));
    QCOMPARE(m_page->followerList()->rowCount(), 0);

    // Closed meanwhile: the failure ends the paging.
    m_page->followerList()->hide();
    // The saved failure has the same channel and offset as the retry still pending, so it serves
    // as the answer to it.
    m_page->setMemberProfile(reply);
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 2);
    // Both flags have to fall even with the list closed, or the page would go on waiting for an
    // answer it already had.
    QVERIFY(!m_page->isFirstPagePending() && !m_page->isNextPagePending());
}

void tst_ChannelProfileAdmin::reopeningWhileFirstPagePendingSendsNothing()
{
    open(MemberRole::Admin, 25);
    m_page->watchFollowersClicked();
    m_page->followerList()->hide();
    m_page->watchFollowersClicked();
    // Closing does not cancel a first page on its way; the second opening waits for that one
    // instead of asking twice.
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 1);
    QVERIFY(m_page->followerList()->isVisible());
    answerLast(25);
    QCOMPARE(m_page->followerList()->rowCount(), 20);

    // A page asked for by scrolling, then the list closed and opened again: the late page
    // is dropped and the new first page fills the list.
    scrollToEnd();
    QCOMPARE(m_sent->count(CMD_ChannelGetMembers), 2);
    // Kept for later: this request has offset 20, the one sent on reopening has offset 0.
    const ChannelMembersRequest stale = lastRequest();
    m_page->followerList()->hide();
    m_page->watchFollowersClicked();
    // Unlike above, the page on its way is a later one, which cannot start an empty list, so
    // reopening sends a new request.
    const ChannelMembersRequest fresh = lastRequest();
    QCOMPARE(fresh.offset(), 0);
    m_page->setMemberProfile(pageOf(stale, 25));
    // The late page holds u20 to u24; adding them would begin the list in the middle.
    QCOMPARE(m_page->followerList()->rowCount(), 0);
    m_page->setMemberProfile(pageOf(fresh, 25));
    QCOMPARE(m_page->followerList()->rowCount(), 20);
    QVERIFY(m_page->followerList()->row(QStringLiteral("u0")));
}

void tst_ChannelProfileAdmin::menuPagesBetweenItsSizes()
{
    open(MemberRole::Owner);
    m_page->manageChannelClicked();
    ChannelManagement *menu = m_page->managementMenu();
    QVERIFY(menu->isVisible());
    // The menu has a size per page: 300 x 150 for its items, 300 x 350 around the editor and 250 x
    // 80 for the confirmation.
    QCOMPARE(menu->size(), QSize(300, 150));

    leftClick(menu->deleteItem(), Qt::RightButton);
    // Only the left button acts; the right click leaves the menu on its items.
    QCOMPARE(menu->currentPage(), int(ChannelManagement::MenuPage));

    QSize sizeAtSignal;
    // Takes the size at the moment of the signal, to fix the order: the signal comes while the
    // menu is still small, and the menu has grown by the time the click returns.
    connect(menu, &ChannelManagement::editChannelClicked, this, [&] { sizeAtSignal = menu->size(); });
    leftClick(menu->editItem());
    QCOMPARE(sizeAtSignal, QSize(300, 150));
    QCOMPARE(menu->size(), QSize(300, 350));
    QVERIFY(m_page->editPopup()->isVisible());
    QCOMPARE(m_page->editPopup()->channelData().channelID(), kChannel);

    // Closing the editor closes the menu, which opens on its items next time.
    m_page->editPopup()->CancelClicked();
    QVERIFY(menu->isHidden());
    // Opening again must bring back page and size together, as the menu was closed while it was as
    // large as the editor.
    m_page->manageChannelClicked();
    QCOMPARE(menu->currentPage(), int(ChannelManagement::MenuPage));
    QCOMPARE(menu->size(), QSize(300, 150));
    QVERIFY(menu->menuPage()->isVisible());
    QVERIFY(m_page->editPopup()->isHidden());

    leftClick(menu->deleteItem());
    QCOMPARE(menu->size(), QSize(250, 80));
    QVERIFY(menu->confirmationPage()->isVisible());
    QSignalSpy deleted(menu, &ChannelManagement::deleteChannelClicked);
    menu->noButton()->click();
    QVERIFY(menu->isHidden());
    QCOMPARE(deleted.count(), 0);
    // Counts every command, so opening the editor, cancelling it and refusing the deletion have
    // sent nothing at all.
    QCOMPARE(m_sent->size(), 0);
}

void tst_ChannelProfileAdmin::deleteTextsFollowRoleBothWays()
{
    ChannelManagement *menu = m_page->managementMenu();
    m_page->setChannelInfo(channel(MemberRole::Admin));
    QCOMPARE(menu->deleteItem()->text(), QStringLiteral("_LeaveAndDeleteChannel"));
    QCOMPARE(menu->warningLabel()->text(), QStringLiteral("_LeaveAndDeleteChannelWarningMess"));
    ChannelInfo owned = channel(MemberRole::Owner);
    // Another id makes this a different channel, as when the user moves from one he administers to
    // one he owns; the same menu has to swap both texts.
    owned.setChannelID(QStringLiteral("mine"));
    m_page->setChannelInfo(owned);
    QCOMPARE(menu->deleteItem()->text(), QStringLiteral("_DeleteChannel"));
    QCOMPARE(menu->warningLabel()->text(), QStringLiteral("_DeleteChannelWarningMess"));
}

void tst_ChannelProfileAdmin::confirmedDeleteOrLeave_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("sent");
    // One menu item and one yes button lead to two commands, chosen by the user's role in the
    // channel.
    QTest::newRow("owner deletes") << int(MemberRole::Owner) << int(CMD_ChannelDelete);
    QTest::newRow("admin leaves") << int(MemberRole::Admin) << int(CMD_ChannelLeave);
}

void tst_ChannelProfileAdmin::confirmedDeleteOrLeave()
{
    QFETCH(int, role);
    QFETCH(int, sent);
    open(MemberRole::Type(role));
    m_page->manageChannelClicked();
    ChannelManagement *menu = m_page->managementMenu();
    leftClick(menu->deleteItem());
    menu->yesButton()->click();
    // The total is compared, not the count of one command, so sending both delete and leave would
    // fail.
    QCOMPARE(m_sent->size(), 1);
    QCOMPARE(int(m_sent->entries().first().command), sent);
    // The payload is the bare channel id, not a channel record.
    QCOMPARE(m_sent->entries().first().payload.toString(), kChannel);
    QVERIFY(menu->isHidden());
    QVERIFY(m_page->isHidden());
}

void tst_ChannelProfileAdmin::addMembersSendsPickedIdsOnly()
{
    open(MemberRole::Admin);
    QHash<QString, Contact> contacts;
    for (const QString &id : {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}) {
        Contact c;
        c.setMemberID(id);
        contacts.insert(id, c);
    }
    // The picker takes its contacts from here, so they are set before the popup first opens it.
    ContactSelect::setContacts(contacts);
    ChannelAddMember *popup = m_page->addMemberPopup();

    // Nobody picked: nothing to send and no refresh to wait for.
    m_page->addMemberPressed();
    QVERIFY(ContactSelect::instance()->isVisible());
    popup->confirmButton()->click();
    QVERIFY(popup->isHidden());
    QCOMPARE(m_sent->count(CMD_ChannelAddMember), 0);
    // No record will follow when nothing was sent, so the page must not start waiting for one.
    QVERIFY(!m_page->isRefreshPending());

    m_page->addMemberPressed();
    // Picked out of alphabetical order on purpose: the command below has to keep the order of
    // picking, a3, a1, a2.
    for (const QString &id : {QStringLiteral("a3"), QStringLiteral("a1"), QStringLiteral("a2")})
        ContactSelect::instance()->iContactSelect(id);
    popup->confirmButton()->click();
    QCOMPARE(m_sent->count(CMD_ChannelAddMember), 1);
    const ChannelMemberAdd add = m_sent->last<ChannelMemberAdd>(CMD_ChannelAddMember);
    QCOMPARE(add.channelID(), kChannel);
    QStringList ids;
    for (const ChannelMemberRole &m : add.members()) {
        ids << m.username();
        // Picked contacts join as plain members, whoever adds them.
        QCOMPARE(int(m.role()), int(MemberRole::Member));
    }
    QCOMPARE(ids, (QStringList{"a3", "a1", "a2"}));
    QVERIFY(m_page->isRefreshPending());
    // The picker forgets the choice with the popup.
    QVERIFY(ContactSelect::selectedContacts().isEmpty());
}

void tst_ChannelProfileAdmin::recordsApplyWhenChangedOrRefreshPending()
{
    open(MemberRole::Admin);
    QCOMPARE(m_page->nameArea()->toPlainText(), QStringLiteral("News"));
    // The same record again leaves the page as it is.
    m_page->nameArea()->setText(QStringLiteral("touched"));
    // The text "touched" is a probe: it survives only if the page skips the record, since applying
    // it would write "News" again.
    m_page->setChannelInfo(channel(MemberRole::Admin));
    QCOMPARE(m_page->nameArea()->toPlainText(), QStringLiteral("touched"));
    // A pending refresh applies it, once.
    m_page->commandFromEditChannel(CMD_ChannelEdit, QVariant());
    QVERIFY(m_page->isRefreshPending());
    // The record is still equal to the stored one, so it is the pending refresh alone that lets it
    // overwrite the probe. The flag falls with it, which makes the refresh work once.
    m_page->setChannelInfo(channel(MemberRole::Admin));
    QCOMPARE(m_page->nameArea()->toPlainText(), QStringLiteral("News"));
    QVERIFY(!m_page->isRefreshPending());
    // The server's fresh record of the same channel shows without a pending refresh.
    ChannelInfo fresh = channel(MemberRole::Admin, 26);
    fresh.setName(QStringLiteral("News daily"));
    m_page->setChannelInfo(fresh);
    QCOMPARE(m_page->nameArea()->toPlainText(), QStringLiteral("News daily"));
    // A changed record reaches the label and the follower list together, both going from 25 to 26.
    QCOMPARE(m_page->membersCountLabel()->text(), QStringLiteral("26 _MembersCount"));
    QCOMPARE(m_page->followerList()->membersCount(), 26);
}

void tst_ChannelProfileAdmin::fillShowsOutsideTextPlain()
{
    ChannelInfo ch = channel(MemberRole::Owner);
    ch.setName(QStringLiteral("<b>News</b>"));
    ch.setLink(QStringLiteral("<i>x</i>"));
    m_page->setChannelInfo(ch);
    m_page->show();
    // Had the name been read as markup, its plain text would be "News" without the tags.
    QCOMPARE(m_page->nameArea()->toPlainText(), QStringLiteral("<b>News</b>"));
    // A label left to detect the format by itself would take this link for rich text.
    QCOMPARE(m_page->linkLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_page->linkLabel()->text(), QStringLiteral("@<i>x</i>"));
    QVERIFY(m_page->descriptionArea()->isVisible());

    ch.setDescription(QString());
    m_page->setChannelInfo(ch);
    // An empty description hides its caption too, so no heading stands over nothing.
    QVERIFY(m_page->descriptionArea()->isHidden());
    QVERIFY(m_page->descriptionTitle()->isHidden());

    ChannelMember row(member(QStringLiteral("u1"), MemberRole::Member), MemberRole::Owner, 60, nullptr);
    ChannelMemberProfile p = member(QStringLiteral("u1"), MemberRole::Member);
    p.setNickname(QStringLiteral("<img src=x>"));
    // 200 letters are too long for the row, so the subtitle must be cut.
    p.setMotto(QString(200, QLatin1Char('m')));
    row.setProfile(p);
    QCOMPARE(row.name(), QStringLiteral("<img src=x>"));
    const QString motto = row.subtitleLabel()->text();
    // Where the cut falls depends on font and width, so only a shorter text with an ellipsis at
    // its end is required, written as one character or as three dots.
    QVERIFY2(motto.size() < 200 && (motto.endsWith(QChar(0x2026)) || motto.endsWith(QLatin1String("..."))), qPrintable(motto));
}

void tst_ChannelProfileAdmin::muteRequestAndAnswer()
{
    open(MemberRole::Admin);
    QtMaterialCheckBox *box = m_page->notificationsBox();
    // The box means the opposite of the mute status: checked is not muted.
    QVERIFY(box->isChecked());
    // Clicks near the left edge, as mouseClick() would otherwise aim at the centre of the widget.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QCOMPARE(m_sent->count(CMD_MuteConversation), 1);
    const ConversationMuteStatusUpdate update = m_sent->last<ConversationMuteStatusUpdate>(CMD_MuteConversation);
    QCOMPARE(int(update.conversationType()), int(ConversationType::Channel));
    QCOMPARE(update.conversationId(), kChannel);
    // Clearing the box asks for muting, so the status sent is true.
    QVERIFY(update.muteStatus());

    ConversationMuteStatusUpdate answer;
    answer.setConversationType(ConversationType::Group);
    answer.setConversationId(kChannel);
    // Not muted would check the box again, so a box that stays clear proves that the answer was
    // ignored. Type and id must both match: first the type is wrong, then the id.
    answer.setMuteStatus(false);
    m_page->muteStatusChanged(answer);
    QVERIFY(!box->isChecked());
    answer.setConversationType(ConversationType::Channel);
    answer.setConversationId(QStringLiteral("other"));
    m_page->muteStatusChanged(answer);
    QVERIFY(!box->isChecked());
    answer.setConversationId(kChannel);
    m_page->muteStatusChanged(answer);
    QVERIFY(box->isChecked());
    QVERIFY(!m_page->channel().muted());
}


void tst_ChannelProfileAdmin::textsStandWhereTheyAreRead_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << LanguageManager::kEnglishWord;
    // The second language runs from right to left and so checks the mirrored layout.
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
}

// The description reads under its caption from the same edge, the link stands a space
// after its caption, and every media row starts at the same edge; before, the description
// stood beside its caption, the link touched it and "Links" was indented.
void tst_ChannelProfileAdmin::textsStandWhereTheyAreRead()
{
    QFETCH(QString, language);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    // Every language but English counts as right to left here, which holds for the two rows above.
    const bool rightToLeft = language != LanguageManager::kEnglishWord;
    // The page from init() was built under the earlier language, so a new one is made after the
    // switch. The recorder stays with the old page, and this test reads no commands.
    m_page.reset(new ChannelProfileAdmin);
    m_page->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Positions in the picture depend on the width, so the size is fixed before the page is shown.
    m_page->resize(488, 680);
    open(MemberRole::Owner);
    const QImage shot = m_page->grab().toImage();
    // Put back before the first check of the picture, because a failing check leaves the function
    // and the following tests would inherit the language.
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
    const QString problem = ProfileInk::captionsProblem(shot, m_page.get(), rightToLeft, m_page->descriptionTitle(),
                                                        m_page->descriptionArea(), m_page->linkTitle(), m_page->linkLabel());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QList<int> mediaStarts;
    QStringList shownStarts;
    for (const QLabel *label : m_page->mediaLabels()) {
        const QRect ink = ProfileInk::of(shot, m_page.get(), label);
        // A row starts at its right edge when read from right to left. The sign does not disturb
        // the comparison: edges at 470 and 469 become -470 and -469, still one apart.
        mediaStarts << (rightToLeft ? -ink.right() : ink.left());
        shownStarts << QString::number(mediaStarts.last());
    }
    // Also makes sure that the list is not empty before first() is used below.
    QCOMPARE(mediaStarts.size(), 4);
    // One pixel of difference is allowed, since letters differ in where their ink begins.
    for (int s : qAsConst(mediaStarts))
        QVERIFY2(qAbs(s - mediaStarts.first()) <= 1, qPrintable(shownStarts.join(QLatin1Char(','))));
}

QTEST_MAIN(tst_ChannelProfileAdmin)
#include "tst_channelprofileadmin.moc"
