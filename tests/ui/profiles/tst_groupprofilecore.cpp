/*
 * Drives one group through its life against a local test server: it is created by command, opened
 * as a profile page, loses a member, and is opened again. Commands go from the page or the test
 * into the core's manager, and answers come back through its commandResponse signal to a lambda
 * that fills the page. The steps depend on each other, since the id the server gives the new group
 * is used in all later ones. Results arrive asynchronously, so the test polls with a timeout
 * before it compares at once.
 */
#include "kit/PopUpWarning.h"
#include "managers/groups/GroupManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "profiles/ChatMember.h"
#include "profiles/GroupMembersWidget.h"
#include "profiles/GroupProfile.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "support/CoreOnServers.h"
#include "support/WebApiServerRig.h"
#include "testserver/GroupsTestService.h"
#include "webapi/WebApiMetaTypes.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QMenu>
#include <QtTest>

namespace {

// Sorting makes the comparison independent of row order. Expected lists must therefore be written
// in ascending order too: {"u1", "u2", me} matches only if the session's user name sorts after
// "u2".
QStringList rowIds(const QList<ChatMember *> &rows)
{
    QStringList found;
    for (ChatMember *row : rows)
        found << row->id();
    found.sort();
    return found;
}

QStringList pageRowIds(GroupProfile *page)
{
    return rowIds(page->adminRows() + page->memberRows());
}

} // namespace

class tst_GroupProfileCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void profileShowsServerMembersAndRemovalReachesServer();
};

void tst_GroupProfileCore::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
}

// The warning popup is a shared instance and the data folder outlives the test's objects, so both
// are dropped here; otherwise stored groups could show up in a later run.
void tst_GroupProfileCore::cleanup()
{
    PopUpWarning::deleteInstance();
    QDir(DataBase::dataFolder()).removeRecursively();
}

// The page wired to the whole core as the profiles controller wires it, over the local test
// server: opening the group's profile shows the members "Group Members Info" lists (the
// address of each as the server names him); a member removed on the page is gone from the
// server's list, and the next member set leaves him off the page.
void tst_GroupProfileCore::profileShowsServerMembersAndRemovalReachesServer()
{
    WebApiServerRig web;
    QVERIFY(web.isReady());
    web.seedSession();
    Globals::setUserName(web.service.issuedUsername());
    GroupsTestService groups(&web.server, &web.service);
    groups.setNickname(QStringLiteral("u1"), QStringLiteral("Sara"));
    groups.setNickname(QStringLiteral("u2"), QStringLiteral("Reza"));
    CoreOnServers core;
    // The spy is attached before loading starts, so a loadingFinished emitted early is still
    // counted.
    QSignalSpy loaded(&core.manager, &AbstractManager::loadingFinished);
    core.manager.startLoading();
    QVERIFY(loaded.wait(CoreOnServers::WaitMs));
    GroupManager *groupManager = core.manager.findChild<GroupManager *>();
    QVERIFY(groupManager);

    GroupInfoMembers request;
    GroupInfo info;
    info.setGroupName(QStringLiteral("Team"));
    request.setGroupInfo(info);
    // The creator is not inserted. The page is later expected to list three people, the two added
    // here and the session's own user as admin.
    request.insertMember(GroupMember(QStringLiteral("u1")));
    request.insertMember(GroupMember(QStringLiteral("u2")));
    core.manager.processCommand(CMD_GroupCreate, QVariant::fromValue(request));
    QTRY_COMPARE_WITH_TIMEOUT(groups.createRequests().size(), 1, CoreOnServers::WaitMs);
    const QString jid = groups.createRequests().first().value("GroupJID").toString();
    // The server having the request does not mean the manager knows the group yet, so the test
    // waits for its entry before opening the profile by that id.
    QTRY_VERIFY_WITH_TIMEOUT(groupManager->conversationGroupInfos().contains(jid), CoreOnServers::WaitMs);

    GroupProfile page;
    connect(&page, &GroupProfile::command, &core.manager, &Manager::processCommand);
    // The controller's routing of the answers the page takes.
    connect(&core.manager, &CommandReceiver::commandResponse, &page, [&page](Command command, QVariant value) {
        if (command == CMD_GroupOpenProfile) {
            page.setGroupInfo(value.value<GroupInfo>());
            page.show();
            page.prepareShow();
        } else if (command == CMD_GroupMembersInfo) {
            page.setGroupinfoMembers(value.value<GroupInfoMembers>());
        }
    });
    core.manager.processCommand(CMD_GroupOpenProfile, QVariant(jid));
    const QString me = Globals::userName();
    const QStringList everybody = QStringList{"u1", "u2", me};
    QTRY_COMPARE_WITH_TIMEOUT(pageRowIds(&page), everybody, CoreOnServers::WaitMs);
    QCOMPARE(page.groupInfo().groupName(), QStringLiteral("Team"));
    QCOMPARE(page.groupInfo().myRole(), MemberRole::Admin);
    QCOMPARE(rowIds(page.memberList()->adminRows()), QStringList{me});
    QCOMPARE(rowIds(page.memberList()->memberRows()), (QStringList{"u1", "u2"}));
    QStringList names;
    for (ChatMember *row : page.memberList()->memberRows())
        names << row->name();
    names.sort();
    QCOMPARE(names, (QStringList{"Reza", "Sara"}));

    ChatMember *sara = nullptr;
    // Searches the ordinary members' rows and keeps a match once found; rows after "u1" leave the
    // pointer as it is.
    for (ChatMember *row : page.memberRows())
        sara = row->id() == "u1" ? row : sara;
    QVERIFY(sara);
    // Removal takes two steps: the row's delete signal, then the yes of the shared warning popup.
    // No mouse or visible dialog is needed.
    sara->deleteClicked();
    PopUpWarning::instance()->yesButtonPressed();
    QTRY_COMPARE_WITH_TIMEOUT(groups.memberNames(jid), (QStringList{"u2", me}), CoreOnServers::WaitMs);
    QCOMPARE(groups.removeRequests().size(), 1);

    // The next member set comes from the server without her. How many sets an open brings
    // (stored, then fresh) depends on timing, so only a new one is waited for.
    const int setsBefore = core.payloads<GroupInfoMembers>(CMD_GroupMembersInfo).size();
    core.manager.processCommand(CMD_GroupOpenProfile, QVariant(jid));
    QTRY_VERIFY_WITH_TIMEOUT(core.payloads<GroupInfoMembers>(CMD_GroupMembersInfo).size() > setsBefore,
                             CoreOnServers::WaitMs);
    // A new set may still be the stored one with three members, so the latest is polled until it
    // has two. The wait above guarantees that last() has an element to return.
    QTRY_COMPARE_WITH_TIMEOUT(core.payloads<GroupInfoMembers>(CMD_GroupMembersInfo).last().members().size(), 2,
                              CoreOnServers::WaitMs);
    QCOMPARE(pageRowIds(&page), (QStringList{"u2", me}));
    QCOMPARE(rowIds(page.memberList()->adminRows() + page.memberList()->memberRows()), (QStringList{"u2", me}));
}

QTEST_MAIN(tst_GroupProfileCore)
#include "tst_groupprofilecore.moc"
