#include "kit/LineEditWithEmoji.h"
#include "kit/ToastMessage.h"
#include "kit/WaitingSpinnerWidget.h"
#include "managers/contacts/ContactManager.h"
#include "profiles/UserProfile.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/SettingsStore.h"
#include "support/WebApiServerRig.h"
#include "testserver/ContactsTestService.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/KelvaniWebApi.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

const QString kMe = QStringLiteral("u_test");
const QString kMyNumber = QStringLiteral("989120000000");

// The contacts core against the local test server, wired as the core wires it, with the
// editor and a stand-in for the settings page's header answered as the settings page does.
struct EditorRig
{
    WebApiServerRig web;
    ContactsTestService contacts{&web.server, &web.service};
    KelvaniWebApi api;
    ContactManager manager;
    QWidget window;
    UserProfile *editor = new UserProfile(&window);
    QLabel *header = new QLabel(&window);

    EditorRig()
    {
        web.seedSession();
        contacts.addUser(kMe, kMyNumber, QStringLiteral("old me"));
        manager.startLoading();
        QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &ContactManager::processReply);
        QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &ContactManager::result);
        QObject::connect(editor, qOverload<Command, QVariant>(&UserProfile::command), &manager,
                         &ContactManager::processCommand);
        QObject::connect(&manager, &CommandReceiver::commandResponse, editor, [this](Command c, const QVariant &v) {
            if (c == CMD_SetProfile) {
                editor->processSetIdResult(v.toInt());
            } else if (c == CMD_GetMyProfile) {
                editor->setProfileData(v.value<Contact>());
                header->setText(v.value<Contact>().nickname());
            }
        });
        ToastMessage::setMainWindow(&window);
    }
};

} // namespace

class tst_ProfileEditorCore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedEditKeepsRecordAcceptedEditStores();
};

void tst_ProfileEditorCore::init()
{
    Globals::setUserName(kMe);
    SettingsStore::instance()->setSetting(ApiKeys::PhoneNo, kMyNumber);
}

void tst_ProfileEditorCore::cleanup()
{
    ToastMessage::deleteInstance();
    QDir(DataBase::dataFolder()).removeRecursively();
}

// Through the contacts core and the test server: an edit refused for its id (373) keeps the
// editor open with the user's text and the stored record as it was; the same edit accepted
// closes the editor, stores the new name, and the refreshed own profile shows it too.
void tst_ProfileEditorCore::refusedEditKeepsRecordAcceptedEditStores()
{
    EditorRig rig;
    QVERIFY(rig.web.isReady());
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.manager.processCommand(CMD_UserProfile, QVariant());
    QTRY_COMPARE(rig.header->text(), QStringLiteral("old me"));
    QCOMPARE(rig.editor->profile().nickname(), QStringLiteral("old me"));
    rig.editor->show();

    rig.web.server.enqueue("/setprofile/",
                           ScriptedReply::json({{QStringLiteral("ResultCode"),
                                                 int(ApiResultCode::KelvaniIdAlreadyExists)}}));
    rig.editor->nameField()->setText(QStringLiteral("new me"));
    rig.editor->submitPressed();
    QTRY_VERIFY(!rig.editor->spinner()->isSpinning());
    QVERIFY(rig.editor->isVisible());
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("Kelvani+ Id Already Exists"));
    QCOMPARE(rig.editor->profile().nickname(), QStringLiteral("old me"));
    QCOMPARE(rig.editor->nameField()->getText(0, -1), QStringLiteral("new me"));
    QCOMPARE(rig.header->text(), QStringLiteral("old me"));

    rig.editor->submitPressed();
    QTRY_VERIFY(rig.editor->isHidden());
    QCOMPARE(rig.editor->profile().nickname(), QStringLiteral("new me"));
    QTRY_COMPARE(rig.header->text(), QStringLiteral("new me"));
}

QTEST_MAIN(tst_ProfileEditorCore)
#include "tst_profileeditorcore.moc"
