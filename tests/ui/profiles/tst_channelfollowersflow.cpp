#include "kit/CustomScrollArea.h"
#include "kit/PopupManager.h"
#include "kit/FlatTextArea.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/ChannelMember.h"
#include "profiles/ChannelMemberViewer.h"
#include "profiles/ChannelProfileAdmin.h"
#include "profiles/EditChannel.h"
#include "profiles/ProfilesController.h"
#include "shell/MessengerMainWindow.h"
#include "support/SignedInDesktop.h"
#include "testserver/ChannelTestService.h"
#include "webapi/ApiResultCode.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

constexpr int kCoreWaitMs = SignedInDesktop::WaitMs;

const QString kChannel = QStringLiteral("crew_news");
const QByteArray kMembersPath("/GAPI/channels/getmembers/");
const QByteArray kEditPath("/GAPI/channels/changechanneldata/");

QString translated(const char *context, const char *key)
{
    return QCoreApplication::translate(context, key);
}

// The rows a user sees: shown, inside the list's view and wide enough to read.
QStringList visibleNames(ChannelMemberViewer *list)
{
    QWidget *view = list->scrollArea()->viewport();
    QStringList names;
    for (ChannelMember *row : list->rows()) {
        const QRect inView(row->mapTo(view, QPoint(0, 0)), row->size());
        if (row->isVisible() && view->rect().intersects(inView) && row->width() > view->width() / 2)
            names << row->name();
    }
    names.sort();
    return names;
}

} // namespace

// The follower list of a channel the user owns, in the whole program on the real core and
// its thread, against the test server's channels: what the page shows for a page of
// followers, for an empty page and for a refused one.
class tst_ChannelFollowersFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void followersShowWithRolesAndActions();
    void emptyOrFailedPageSaysSo_data();
    void emptyOrFailedPageSaysSo();
    void editedDescriptionShowsOnThePage();

private:
    MessengerMainWindow *window() const { return m_program.desktop->mainWindow(); }
    // Opens the channel's admin page and its follower list.
    ChannelMemberViewer *openFollowers();

    SignedInDesktop m_program;
    std::unique_ptr<ChannelTestService> m_channels;
};

void tst_ChannelFollowersFlow::initTestCase()
{
    m_channels = std::make_unique<ChannelTestService>(&m_program.rig->server, &m_program.rig->service);
    const QString me = m_program.rig->service.issuedUsername();
    m_channels->addChannel(ChannelTestService::channelRecord(kChannel, QStringLiteral("Crew"), QStringLiteral("OWNER")),
                           {{me, QStringLiteral("OWNER")},
                            {QStringLiteral("u_ali"), QStringLiteral("ADMIN")},
                            {QStringLiteral("u_sara"), QStringLiteral("MEMBER")}});
    QVERIFY(m_program.start());
    QTRY_VERIFY_WITH_TIMEOUT(window() && window()->isVisible(), kCoreWaitMs);
    window()->resize(1000, 760);
}

void tst_ChannelFollowersFlow::cleanup()
{
    PopupManager::hideActivePopUp();
}

void tst_ChannelFollowersFlow::cleanupTestCase()
{
    m_program.desktop.reset();
}

ChannelMemberViewer *tst_ChannelFollowersFlow::openFollowers()
{
    emit window()->command(CMD_ChannelOpenProfile, QVariant(kChannel));
    ChannelProfileAdmin *page = ProfilesController::instance()->channelProfileAdmin();
    if (!QTest::qWaitFor([&] { return page && PopupManager::activePopUp() == page && page->isVisible(); }, kCoreWaitMs))
        return nullptr;
    QTest::mouseClick(page->seeFollowersButton(), Qt::LeftButton);
    return page->followerList()->isVisible() ? page->followerList() : nullptr;
}

// Every follower stands in the list with his role: the owner and the admin marked, and the
// owner's menu on an admin's row offers the role switch and removal.
void tst_ChannelFollowersFlow::followersShowWithRolesAndActions()
{
    ChannelMemberViewer *list = openFollowers();
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(visibleNames(list),
                              QStringList({"Follower _ali", "Follower _sara",
                                           "Follower " + m_program.rig->service.issuedUsername().mid(1)}),
                              kCoreWaitMs);
    QVERIFY(list->row(QStringLiteral("u_ali"))->showsAdminMark());
    QVERIFY(!list->row(QStringLiteral("u_sara"))->showsAdminMark());
    QStringList actions;
    for (QAction *action : list->row(QStringLiteral("u_ali"))->contextMenu()->actions())
        actions << action->text();
    QCOMPARE(actions, QStringList({translated("ChannelMember", "_ViewProfile"), translated("ChannelMember", "_ChangeRoll"),
                                   translated("ChannelMember", "_Delete")}));
    QVERIFY(!list->noteLabel()->isVisible());
}

void tst_ChannelFollowersFlow::emptyOrFailedPageSaysSo_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("note");
    QTest::newRow("an empty page") << QJsonObject{{"ResultCode", ApiResultCode::Success}, {"Members", QJsonArray()}}
                                   << translated("ChannelMemberViewer", "_NoFollowers");
    QTest::newRow("a reply without members") << QJsonObject{{"ResultCode", ApiResultCode::Success}}
                                             << translated("ChannelMemberViewer", "_FollowersFailed");
    QTest::newRow("a refusal") << QJsonObject{{"ResultCode", ChannelTestService::PageOutOfRange}}
                               << translated("ChannelMemberViewer", "_FollowersFailed");
}

// The list never stays blank: an empty page says there is nobody, a refused or unreadable
// one says the followers could not be loaded and offers to try again, which asks once more.
void tst_ChannelFollowersFlow::emptyOrFailedPageSaysSo()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, note);
    m_program.rig->server.enqueue(kMembersPath, ScriptedReply::json(reply));
    const int asked = m_program.rig->server.requestsTo(kMembersPath).size();
    ChannelMemberViewer *list = openFollowers();
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->noteLabel()->text(), note, kCoreWaitMs);
    QVERIFY(list->noteLabel()->isVisible());
    QVERIFY(list->rows().isEmpty());
    QCOMPARE(m_program.rig->server.requestsTo(kMembersPath).size(), asked + 1);
    const bool failed = note == translated("ChannelMemberViewer", "_FollowersFailed");
    QCOMPARE(list->retryButton()->isVisible(), failed);
    if (!failed)
        return;
    QTest::mouseClick(list->retryButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(list->rows().size(), 3, kCoreWaitMs);
    QCOMPARE(m_program.rig->server.requestsTo(kMembersPath).size(), asked + 2);
    QTRY_VERIFY(!list->noteLabel()->isVisible());
}

// The owner's edit the service accepts shows on the page that stays open behind the
// popup: the new description at once, with no notice of its own to refresh the page; before,
// the page kept the description it was opened with.
void tst_ChannelFollowersFlow::editedDescriptionShowsOnThePage()
{
    emit window()->command(CMD_ChannelOpenProfile, QVariant(kChannel));
    ChannelProfileAdmin *page = ProfilesController::instance()->channelProfileAdmin();
    QTRY_VERIFY_WITH_TIMEOUT(page && PopupManager::activePopUp() == page && page->isVisible(), kCoreWaitMs);
    page->EditChannelPressed();
    EditChannel *edit = page->editPopup();
    QTRY_VERIFY(edit->isVisible());
    const QString description = QStringLiteral("Fresh words for the crew");
    edit->descriptionField()->setText(description);
    QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_program.rig->server.requestsTo(kEditPath).size(), 1, kCoreWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(page->descriptionArea()->toPlainText(), description, kCoreWaitMs);
    QVERIFY(page->descriptionArea()->isVisibleTo(page));
}

QTEST_MAIN(tst_ChannelFollowersFlow)
#include "tst_channelfollowersflow.moc"
