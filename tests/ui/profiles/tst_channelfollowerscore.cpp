/*
 * Runs the channel admin page's follower list against a real core and a local test server, so that
 * requests, replies and rows are checked together. The page's commands go to the core's manager,
 * and its responses come back through a lambda that hands member pages and role changes to the
 * page. The rig and its 25 followers must be ready before the core loads, and the page needs its
 * channel record before the list is opened. Answers arrive later, so the checks that depend on
 * them wait with a timeout.
 */
#include "kit/CustomScrollArea.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "profiles/ChannelMember.h"
#include "profiles/ChannelMemberViewer.h"
#include "profiles/ChannelProfileAdmin.h"
#include "runtime/DataBase.h"
#include "support/CoreOnServers.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChannelTestService.h"
#include "webapi/WebApiMetaTypes.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

class tst_ChannelFollowersCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pagesToTheEndAndChangesARole();
};

void tst_ChannelFollowersCore::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
}

void tst_ChannelFollowersCore::cleanup()
{
    // Runs after the test function has returned and its local core is gone, so the next run starts
    // without leftover data.
    QDir(DataBase::dataFolder()).removeRecursively();
}

namespace {

void scrollToEnd(ChannelMemberViewer *list)
{
    // The range stays 0 until the rows are laid out, and a bar without range cannot move, hence
    // the wait. A failed wait returns from this helper only, not from the test.
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
}

} // namespace

// The page wired to the whole core as the profiles controller wires it, over the test
// server's channel of 25 followers: the list pages to its end in two requests, a follower
// made admin through the row's menu shows the mark when the answer comes, and the server's
// next pages, asked for by opening the list again, carry the new role.
void tst_ChannelFollowersCore::pagesToTheEndAndChangesARole()
{
    // Declared before the core and the page, so it is destroyed after them: locals go in reverse
    // order.
    WebApiServerRig web;
    QVERIFY(web.isReady());
    web.seedSession();
    ChannelTestService channels(&web.server, &web.service);
    channels.setFollowers(25);
    CoreOnServers core;
    // The spy has to listen before loading starts, or a quick finish would be missed.
    QSignalSpy loaded(&core.manager, &AbstractManager::loadingFinished);
    core.manager.startLoading();
    QVERIFY(loaded.wait(CoreOnServers::WaitMs));

    ChannelProfileAdmin page;
    connect(&page, &ChannelProfileAdmin::command, &core.manager, &Manager::processCommand);
    // With the page as context object the connection ends with the page, which the lambda holds by
    // reference.
    connect(&core.manager, &CommandReceiver::commandResponse, &page, [&page](Command command, QVariant value) {
        if (command == CMD_ChannelGetMembers)
            page.setMemberProfile(value.value<ChannelMembersReply>());
        else if (command == CMD_ChannelChangeMemberRole)
            page.memberRoleChanged(value.value<ChannelMemberRole>());
    });
    ChannelInfo channel;
    channel.setChannelID(ChannelTestService::channelId());
    channel.setName(QStringLiteral("News"));
    channel.setMyRole(MemberRole::Owner);
    channel.setMembersCount(25);
    page.setChannelInfo(channel);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    ChannelMemberViewer *list = page.followerList();
    page.watchFollowersClicked();
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 20, CoreOnServers::WaitMs);
    scrollToEnd(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 25, CoreOnServers::WaitMs);
    const QByteArray membersPath("/GAPI/channels/getmembers/");
    QCOMPARE(web.server.requestsTo(membersPath).size(), 2);
    scrollToEnd(list);
    QCOMPARE(web.server.requestsTo(membersPath).size(), 2);

    // Cleared by Qt when the row is deleted, which shows below that closing dropped it.
    QPointer<ChannelMember> row = list->row(QStringLiteral("u23"));
    QVERIFY(row);
    QCOMPARE(row->name(), QStringLiteral("Follower 23"));
    QVERIFY(!row->showsAdminMark());
    QAction *roll = nullptr;
    for (QAction *action : row->contextMenu()->actions()) {
        if (action->text() == QStringLiteral("_ChangeRoll"))
            roll = action;
    }
    QVERIFY(roll);
    roll->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(row->showsAdminMark(), CoreOnServers::WaitMs);
    QCOMPARE(channels.followerRole(QStringLiteral("u23")), QStringLiteral("ADMIN"));

    // Opened again, the list starts empty and the server's pages show the new role.
    list->hide();
    QTRY_VERIFY(!row);
    page.watchFollowersClicked();
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 20, CoreOnServers::WaitMs);
    scrollToEnd(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 25, CoreOnServers::WaitMs);
    ChannelMember *again = list->row(QStringLiteral("u23"));
    QVERIFY(again);
    QCOMPARE(int(again->profile().role()), int(MemberRole::Admin));
    QVERIFY(again->showsAdminMark());
    // Two pages for each of the two openings.
    QCOMPARE(web.server.requestsTo(membersPath).size(), 4);
}

QTEST_MAIN(tst_ChannelFollowersCore)
#include "tst_channelfollowerscore.moc"
