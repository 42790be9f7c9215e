/*
 * Runs one end-to-end check of making a group: a form filled in by the test drives the core, which
 * talks to servers living in the same process. Data goes from the popup's signal through the
 * manager's command to the recorded server request, and then back into the group manager's table.
 * The core must finish loading before the popup is used, and since upload and command complete
 * later, the results are polled for with a time limit.
 */
#include "EditorFixtures.h"

#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/ToastMessage.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "managers/groups/GroupManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "profiles/ContactSelect.h"
#include "profiles/CreateGroup.h"
#include "runtime/DataBase.h"
#include "support/CoreOnServers.h"
#include "testserver/GroupsTestService.h"
#include "webapi/WebApiMetaTypes.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace EditorFixtures;

class tst_GroupCreateCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void groupWithPictureMottoAndMembersReachesServerAndTable();
};

void tst_GroupCreateCore::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
}

// QtTest calls this after the test function has returned, so its window, core and servers are
// already destroyed. The toast, the picker and the data folder outlive those locals and would
// carry state into another test.
void tst_GroupCreateCore::cleanup()
{
    ToastMessage::deleteInstance();
    ContactSelect::deleteInstance();
    QDir(DataBase::dataFolder()).removeRecursively();
}

// The popup wired to the whole core as the main window wires it, over the local test
// server: the picture is uploaded, "Group Create" carries the motto as the description,
// the user and the two picked members, the file's address as GroupAvatarURL and the
// thumbnail's as GroupAvatarThumbnailURL, and the group the server then describes is in
// the group manager's table.
void tst_GroupCreateCore::groupWithPictureMottoAndMembersReachesServerAndTable()
{
    QTemporaryDir dir;
    // Declaration order matters: locals are destroyed in reverse, so the window and the core go
    // before the servers they use, and groups before the server it points into.
    UploadServer server;
    QVERIFY(server.web.isReady());
    server.web.seedSession();
    GroupsTestService groups(&server.web.server, &server.web.service);
    CoreOnServers core;
    // The spy exists before loading starts, and wait() succeeds only on an emission that comes
    // while it is waiting.
    QSignalSpy loaded(&core.manager, &AbstractManager::loadingFinished);
    core.manager.startLoading();
    QVERIFY(loaded.wait(CoreOnServers::WaitMs));
    GroupManager *groupManager = core.manager.findChild<GroupManager *>();
    QVERIFY(groupManager);

    QWidget window;
    ToastMessage::setMainWindow(&window);
    auto *popup = new CreateGroup(&window);
    connect(popup, &CreateGroup::sendCreateGroupCommand, &core.manager,
            [&core](const GroupInfoMembers &group) {
                core.manager.processCommand(CMD_GroupCreate, QVariant::fromValue(group));
            });
    // Three contacts are offered but only u1 and u3 are picked below, so a request carrying every
    // contact would fail the member check.
    ContactSelect::setContacts(contacts({"u1", "u2", "u3"}));
    window.show();
    popup->reset();
    popup->show();

    PictureDialog dialog;
    const QString picture = writePicture(dir.filePath(QStringLiteral("team.png")), 150, 11);
    dialog.queued << picture;
    popup->cameraButton()->clicked();
    popup->nameField()->setText(QStringLiteral("Team"));
    popup->mottoField()->setText(QStringLiteral("work together"));
    popup->nextButton()->click();
    ContactSelect::instance()->iContactSelect(QStringLiteral("u1"));
    ContactSelect::instance()->iContactSelect(QStringLiteral("u3"));
    popup->createButton()->click();

    // The click returns before the upload and the command are done. Exactly one request must have
    // arrived, which also makes first() valid.
    QTRY_COMPARE_WITH_TIMEOUT(groups.createRequests().size(), 1, CoreOnServers::WaitMs);
    const QJsonObject request = groups.createRequests().first();
    const FileUploadTestService::StoredFile stored = server.stored(picture);
    // Without this, two empty addresses would compare equal below and hide a missing upload.
    QVERIFY(!stored.fileUrl.isEmpty());
    // The thumbnail is sent with the picture, as for a channel.
    QVERIFY(!stored.thumbnailUrl.isEmpty());
    QCOMPARE(request.value("GroupName").toString(), QStringLiteral("Team"));
    QCOMPARE(request.value("Description").toString(), QStringLiteral("work together"));
    QCOMPARE(request.value("GroupAvatarURL").toString(), stored.fileUrl);
    QCOMPARE(request.value("GroupAvatarThumbnailURL").toString(), stored.thumbnailUrl);
    // Each member becomes "name:role", and sorting makes the order in the request irrelevant. '1'
    // and '3' sort before '_', so u_test comes last; a missing role would leave "u1:" and fail.
    QStringList members;
    for (const QJsonValue &member : request.value("Members").toArray())
        members << member.toObject().value("Username").toString() + QLatin1Char(':')
                       + member.toObject().value("Role").toString();
    members.sort();
    QCOMPARE(members, (QStringList{"u1:MEMBER", "u3:MEMBER", "u_test:ADMIN"}));

    // The id is read from the request, so the table is searched for the very group that was asked
    // for. The entry may appear later than the request, hence the second wait.
    const QString jid = request.value("GroupJID").toString();
    QTRY_VERIFY_WITH_TIMEOUT(groupManager->conversationGroupInfos().contains(jid), CoreOnServers::WaitMs);
    const GroupInfo info = groupManager->conversationGroupInfos().value(jid);
    QCOMPARE(info.groupName(), QStringLiteral("Team"));
    QCOMPARE(info.description(), QStringLiteral("work together"));
    QCOMPARE(info.groupAvatarURL(), stored.fileUrl);
    QVERIFY(popup->isHidden());
}

QTEST_MAIN(tst_GroupCreateCore)
#include "tst_groupcreatecore.moc"
