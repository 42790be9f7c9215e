/*
 * Feeds command values with payloads into the controller's processResponse() and checks which page
 * becomes the active popup, what that page then shows and which commands come out in return.
 * init() hands the popup manager a fresh window before each test or data row and cleanup() tears
 * both down, while the controller comes from instance() and stays the same object throughout.
 * Pages are therefore fetched from the controller after the opening call, not kept between tests.
 * Where outgoing commands matter, a CommandRecorder sits on the controller, and the place where it
 * is created decides whether the opening's own requests are counted.
 */
#include "support/CommandRecorder.h"

#include "kit/PopupManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/LastSeen.h"
#include "model/entity/GroupInfo.h"
#include "profiles/BotProfile.h"
#include "profiles/ChannelProfileAdmin.h"
#include "profiles/ChannelProfileNormal.h"
#include "profiles/ContactProfile.h"
#include "profiles/EditGroup.h"
#include "profiles/GroupProfile.h"
#include "profiles/ProfilesController.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// The role comes in as a plain int and is cast, so data rows can also pass values such as 7 or -1
// that the controller must refuse. The name is the id in capitals: "ch1" gives "CH1".
ChannelInfo makeChannel(const QString &id, int role)
{
    ChannelInfo channel;
    channel.setChannelID(id);
    channel.setName(id.toUpper());
    channel.setMyRole(MemberRole::Type(role));
    channel.setMembersCount(4);
    return channel;
}

// The id decides whether a later record belongs to the open page, and the name is what the page's
// label is compared with.
BotData makeBot(const QString &id, const QString &name)
{
    BotData bot;
    bot.setId(id);
    bot.setName(name);
    return bot;
}

GroupInfo makeGroup(const QString &jid, const QString &name)
{
    GroupInfo group;
    group.setGroupJID(jid);
    group.setGroupName(name);
    return group;
}

// Kind and id are separate arguments, so a test can send the same id under another conversation
// kind and show that the kind decides the routing.
ConversationMuteStatusUpdate muteUpdate(ConversationType::Type type, const QString &id, bool muted)
{
    ConversationMuteStatusUpdate update;
    update.setConversationType(type);
    update.setConversationId(id);
    update.setMuteStatus(muted);
    return update;
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot ending in _data
// fills the rows for the test of the same name, and init() and cleanup() run around each row, not
// once per test.
class tst_ProfilesController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void channelPageByRole_data();
    void channelPageByRole();
    void groupPageOpensRefillsAndRefreshes_data();
    void groupPageOpensRefillsAndRefreshes();
    void groupEditAnswerReachesOpenEditor_data();
    void groupEditAnswerReachesOpenEditor();
    void secondOpenRefillsShownPage();
    void channelDataUpdateAsksOnlyForShownChannel_data();
    void channelDataUpdateAsksOnlyForShownChannel();
    void muteAnswersReachPageOfTheirKind();
    void botPageOpensAndFollowsItsBot();
    void contactAnswersReachContactPage();
    void unroutedValuesAndWrongPayloadsChangeNothing_data();
    void unroutedValuesAndWrongPayloadsChangeNothing();

private:
    // Pages taken from here are valid only until cleanup(), so hold their pointers no longer than
    // one test.
    ProfilesController *controller() const { return ProfilesController::instance(); }

    // Main window of the popup manager for one row; it has to stay alive until the manager is
    // deleted in cleanup().
    std::unique_ptr<QWidget> m_window;
};

void tst_ProfilesController::init()
{
    // Registration under a name lets Qt carry this type in signal arguments it stores or queues.
    // Repeating it before each row only returns the same type id.
    qRegisterMetaType<Command>("Command");
    m_window = std::make_unique<QWidget>();
    // Roomy enough that the largest unscaled page limit used below, 390 x 750, fits inside.
    m_window->resize(900, 900);
    m_window->show();
    PopupManager::setMainWindow(m_window.get());
}

void tst_ProfilesController::cleanup()
{
    // The order matters: the active page is hidden while its overlay still exists, then the
    // overlay goes, and the window goes last because the manager was given a plain pointer to it.
    PopupManager::hideActivePopUp();
    // The overlay takes the pages it showed along; the controller makes them again.
    PopupManager::deleteInstance();
    m_window.reset();
}

// Owner and admin go to the admin page, at most 390 x 750; none, member and visitor to the
// follower page, at most 390 x 570; an unknown role opens nothing. While the page is on
// screen, a data change of its channel asks for the channel once.
void tst_ProfilesController::channelPageByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("page");   // 0 none, 1 follower, 2 admin
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("member") << 3 << 1;
    QTest::newRow("visitor") << 4 << 1;
    QTest::newRow("owner") << 1 << 2;
    QTest::newRow("admin") << 2 << 2;
    QTest::newRow("unknown 7") << 7 << 0;
    QTest::newRow("unknown -1") << -1 << 0;
}

void tst_ProfilesController::channelPageByRole()
{
    QFETCH(int, role);
    QFETCH(int, page);
    // The same command value serves both ways: here it brings the channel record in, and further
    // down it is expected going out with just the id.
    controller()->processResponse(CMD_ChannelOpenProfile, QVariant::fromValue(makeChannel("ch1", role)));
    // An unknown role ends the test here, since the checks below need a page. The null popup also
    // relies on cleanup() having removed the page of the previous row.
    if (page == 0) {
        QCOMPARE(PopupManager::activePopUp(), nullptr);
        return;
    }
    // The two pages are different classes, so both branches are cast to their common base to give
    // the conditional one type.
    AbstractPopUp *shown = page == 1 ? static_cast<AbstractPopUp *>(controller()->channelProfileNormal())
                                     : static_cast<AbstractPopUp *>(controller()->channelProfileAdmin());
    // The limits go through scale() as well, so the comparison holds on displays where the
    // interface is enlarged.
    const QSize cap = page == 1 ? scale(QSize(390, 570)) : scale(QSize(390, 750));
    QCOMPARE(PopupManager::activePopUp(), shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->maximumSize(), cap);
    QVERIFY(shown->width() <= cap.width() && shown->height() <= cap.height());
    const QString id = page == 1 ? controller()->channelProfileNormal()->channelID()
                                 : controller()->channelProfileAdmin()->channelID();
    QCOMPARE(id, QStringLiteral("ch1"));

    // Created after the page has opened, so whatever the opening itself sent is not counted and
    // exactly one refresh request must remain.
    CommandRecorder commands(controller());
    controller()->processResponse(CMD_ChannelDataUpdate, QVariant(QStringLiteral("ch1")));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.last<QString>(CMD_ChannelOpenProfile), QStringLiteral("ch1"));
}

// An open answer fills the one group page, shows it and asks for its members (also when
// the page was already on screen); a data change asks for the group again only while its
// page is on screen; a mute answer of a group reaches the page's box.
void tst_ProfilesController::groupPageOpensRefillsAndRefreshes_data()
{
    QTest::addColumn<QString>("updated");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("asks");
    // The test opens g1 and then g2, so g2 is the shown group and g1 stands for one whose page was
    // already refilled with another.
    QTest::newRow("shown group") << "g2" << false << true;
    QTest::newRow("another group") << "g1" << false << false;
    QTest::newRow("page closed") << "g2" << true << false;
}

void tst_ProfilesController::groupPageOpensRefillsAndRefreshes()
{
    QFETCH(QString, updated);
    QFETCH(bool, closed);
    QFETCH(bool, asks);
    // Created before the first opening, unlike in the channel tests, because the member requests
    // of both openings are checked.
    CommandRecorder commands(controller());
    controller()->processResponse(CMD_GroupOpenProfile, QVariant::fromValue(makeGroup("g1", "Friends")));
    GroupProfile *page = controller()->groupProfile();
    QCOMPARE(PopupManager::activePopUp(), page);
    QCOMPARE(page->maximumSize(), scale(QSize(390, 570)));
    // Set up after the first opening, so it sees just the second one. A count of 0 shows that the
    // page was refilled without being hidden in between.
    QSignalSpy hides(page, &AbstractPopUp::popUpHide);
    controller()->processResponse(CMD_GroupOpenProfile, QVariant::fromValue(makeGroup("g2", "Family")));
    QCOMPARE(controller()->groupProfile(), page);
    QCOMPARE(PopupManager::activePopUp(), page);
    QCOMPARE(hides.count(), 0);
    QCOMPARE(page->groupJID(), QStringLiteral("g2"));
    // One members request per opening, in order: g1 from the first and g2 from the second, even
    // though the page was already visible then.
    QCOMPARE(commands.payloads(CMD_GroupMembersInfo), QList<QVariant>({QStringLiteral("g1"), QStringLiteral("g2")}));

    // The box shows whether notifications are on, so muted true must leave it unchecked.
    controller()->processResponse(CMD_MuteConversation, QVariant::fromValue(muteUpdate(ConversationType::Group, "g2", true)));
    QVERIFY(!page->notificationsBox()->isChecked());
    // The same id under the bot kind, now with muted false. Were it routed by id alone, the box
    // would become checked again.
    controller()->processResponse(CMD_MuteConversation, QVariant::fromValue(muteUpdate(ConversationType::Bot, "g2", false)));
    QVERIFY(!page->notificationsBox()->isChecked());

    if (closed)
        page->hide();
    // Drops the two member requests recorded above, so the size below is 1 for a refresh and 0 for
    // none.
    commands.clear();
    controller()->processResponse(CMD_GroupDataUpdate, QVariant(updated));
    QCOMPARE(commands.size(), asks ? 1 : 0);
    if (asks)
        QCOMPARE(commands.last<QString>(CMD_GroupOpenProfile), updated);
}

// The edit answer is the group id and the result code: "200" closes the open editor; a
// list of another length, or a code that is no number, leaves it open.
void tst_ProfilesController::groupEditAnswerReachesOpenEditor_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<bool>("closes");
    // Just this row has two entries with a numeric code in second place. The row with a lone "200"
    // shows that a code without its group id is not accepted.
    QTest::newRow("done") << QStringList{"g1", "200"} << true;
    QTest::newRow("one entry") << QStringList{"200"} << false;
    QTest::newRow("three entries") << QStringList{"g1", "200", "x"} << false;
    QTest::newRow("not a number") << QStringList{"g1", "ok"} << false;
}

void tst_ProfilesController::groupEditAnswerReachesOpenEditor()
{
    QFETCH(QStringList, answer);
    QFETCH(bool, closes);
    controller()->processResponse(CMD_GroupOpenProfile, QVariant::fromValue(makeGroup("g1", "Friends")));
    GroupProfile *page = controller()->groupProfile();
    // The editor belongs to the group page, so it has to be opened there first. The next line
    // makes sure it is visible; otherwise a hidden editor could pass for one closed by the answer.
    page->EditGroupPressed();
    QVERIFY(page->groupEditor() && page->groupEditor()->isVisible());
    controller()->processResponse(CMD_GroupEdit, QVariant(answer));
    QCOMPARE(page->groupEditor()->isHidden(), closes);
}

// Two open answers of one kind refill the one page in place; it is not shown again.
void tst_ProfilesController::secondOpenRefillsShownPage()
{
    // Roles 3 and 4 both lead to the follower page, which is why the second answer must find the
    // same page object again.
    controller()->processResponse(CMD_ChannelOpenProfile, QVariant::fromValue(makeChannel("ch1", 3)));
    ChannelProfileNormal *page = controller()->channelProfileNormal();
    // Counts hide signals from the first opening on. Closing and reopening the page would raise
    // the count, while a refill in place leaves it at 0.
    QSignalSpy shows(page, &AbstractPopUp::popUpHide);
    controller()->processResponse(CMD_ChannelOpenProfile, QVariant::fromValue(makeChannel("ch2", 4)));
    QCOMPARE(controller()->channelProfileNormal(), page);
    QCOMPARE(PopupManager::activePopUp(), page);
    QVERIFY(page->isVisible());
    QCOMPARE(shows.count(), 0);
    QCOMPARE(page->channelID(), QStringLiteral("ch2"));
}

// The refresh is asked once, only while the page of that very channel is on screen.
void tst_ProfilesController::channelDataUpdateAsksOnlyForShownChannel_data()
{
    QTest::addColumn<QString>("updated");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("asks");
    QTest::newRow("shown channel") << "ch1" << false << true;
    QTest::newRow("another channel") << "ch9" << false << false;
    QTest::newRow("page closed") << "ch1" << true << false;
}

void tst_ProfilesController::channelDataUpdateAsksOnlyForShownChannel()
{
    QFETCH(QString, updated);
    QFETCH(bool, closed);
    QFETCH(bool, asks);
    controller()->processResponse(CMD_ChannelOpenProfile, QVariant::fromValue(makeChannel("ch1", 3)));
    // The hidden page still exists and still holds ch1, so the id matches the update and
    // visibility alone has to stop the request.
    if (closed)
        controller()->channelProfileNormal()->hide();
    CommandRecorder commands(controller());
    controller()->processResponse(CMD_ChannelDataUpdate, QVariant(updated));
    QCOMPARE(commands.size(), asks ? 1 : 0);
    if (asks)
        QCOMPARE(commands.last<QString>(CMD_ChannelOpenProfile), updated);
}

// A mute answer reaches the page of its conversation kind, which applies it to its own
// conversation only; a bot's reaches nobody.
void tst_ProfilesController::muteAnswersReachPageOfTheirKind()
{
    // The record carries no mute state, and the page starts with its box checked. That is the
    // baseline for the checks below.
    controller()->processResponse(CMD_ChannelOpenProfile, QVariant::fromValue(makeChannel("ch1", 3)));
    ChannelProfileNormal *channelPage = controller()->channelProfileNormal();
    QVERIFY(channelPage->notificationsBox()->isChecked());
    // Both answers carry the shown channel's own id under a foreign kind, so an unchanged box
    // proves that the kind is looked at before the id.
    controller()->processResponse(CMD_MuteConversation, QVariant::fromValue(muteUpdate(ConversationType::Bot, "ch1", true)));
    controller()->processResponse(CMD_MuteConversation, QVariant::fromValue(muteUpdate(ConversationType::User, "ch1", true)));
    QVERIFY(channelPage->notificationsBox()->isChecked());
    controller()->processResponse(CMD_MuteConversation,
                                  QVariant::fromValue(muteUpdate(ConversationType::Channel, "ch1", true)));
    QVERIFY(!channelPage->notificationsBox()->isChecked());

    Contact contact(QStringLiteral("u1"), QStringLiteral("98912"), QStringLiteral("Sara"), QString());
    // The contact page is opened by a direct call, not through processResponse(). It takes over as
    // active popup from the channel page opened above.
    controller()->showContactProfile(contact);
    ContactProfile *contactPage = controller()->contactProfile();
    QCOMPARE(PopupManager::activePopUp(), contactPage);
    QVERIFY(contactPage->notificationsBox()->isChecked());
    controller()->processResponse(CMD_MuteConversation, QVariant::fromValue(muteUpdate(ConversationType::User, "u1", true)));
    QVERIFY(!contactPage->notificationsBox()->isChecked());
}

// The bot page opens at most 390 x 450 with the focus, and takes later records of its bot.
void tst_ProfilesController::botPageOpensAndFollowsItsBot()
{
    controller()->processResponse(CMD_BotOpenProfile, QVariant::fromValue(makeBot("b1", "Helper")));
    BotProfile *page = controller()->botProfile();
    QCOMPARE(PopupManager::activePopUp(), page);
    QCOMPARE(page->maximumSize(), scale(QSize(390, 450)));
    // init() does not wait for the window to become active, so there may be no focus widget at
    // all, which is accepted. The check fails only when the focus sits on a widget outside the
    // page.
    QVERIFY(page->hasFocus() || !QApplication::focusWidget() || page->isAncestorOf(QApplication::focusWidget()));
    // The foreign bot comes first: the label must still read "Helper" before the record of b1
    // changes it to "Helper 2".
    controller()->processResponse(CMD_BotDataUpdated, QVariant::fromValue(makeBot("b2", "Other")));
    QCOMPARE(page->nameLabel()->text(), QStringLiteral("Helper"));
    controller()->processResponse(CMD_BotDataUpdated, QVariant::fromValue(makeBot("b1", "Helper 2")));
    QCOMPARE(page->nameLabel()->text(), QStringLiteral("Helper 2"));
    QCOMPARE(PopupManager::activePopUp(), page);
}

// Contact answers reach the contact page, which takes only those of its contact.
void tst_ProfilesController::contactAnswersReachContactPage()
{
    Contact contact(QStringLiteral("u1"), QStringLiteral("98912"), QStringLiteral("Sara"), QString());
    contact.setNickname(QStringLiteral("Sara"));
    controller()->showContactProfile(contact);
    ContactProfile *page = controller()->contactProfile();
    LastSeen other;
    other.setUserId(QStringLiteral("u2"));
    other.setDateTime(QDateTime::currentDateTime().addSecs(-60));
    // The text is compared with its own earlier value, so the test does not depend on how a
    // last-seen time is worded.
    const QString before = page->lastSeenLabel()->text();
    controller()->processResponse(CMD_LastSeen, QVariant::fromValue(other));
    QCOMPARE(page->lastSeenLabel()->text(), before);
    // A copy with the same time, 60 seconds ago. Only the user id differs from the refused answer,
    // so the id alone explains why the label now changes.
    LastSeen own = other;
    own.setUserId(QStringLiteral("u1"));
    controller()->processResponse(CMD_LastSeen, QVariant::fromValue(own));
    QVERIFY(page->lastSeenLabel()->text() != before);

    // Copying keeps the id u1, so the page recognises the record as its own contact and takes the
    // new nickname.
    Contact renamed = contact;
    renamed.setNickname(QStringLiteral("Sara A"));
    controller()->processResponse(CMD_ContactChanged, QVariant::fromValue(renamed));
    QCOMPARE(page->contact().nickname(), QStringLiteral("Sara A"));
}

// Values outside the table (the group add and role answers among them) and payloads of
// another type open nothing and send nothing.
void tst_ProfilesController::unroutedValuesAndWrongPayloadsChangeNothing_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QVariant>("payload");
    // The payload is a valid channel that would open the follower page under
    // CMD_ChannelOpenProfile, so the command value alone must keep it out. The rows from "channel
    // open, text" on turn this round: a routed command with a payload it cannot use.
    QTest::newRow("group add member") << int(CMD_GroupAddMember) << QVariant::fromValue(makeChannel("ch1", 3));
    QTest::newRow("group change role") << int(CMD_GroupChangeRole) << QVariant::fromValue(makeChannel("ch1", 3));
    QTest::newRow("channel open, text") << int(CMD_ChannelOpenProfile) << QVariant(QStringLiteral("ch1"));
    QTest::newRow("bot open, channel") << int(CMD_BotOpenProfile) << QVariant::fromValue(makeChannel("ch1", 3));
    QTest::newRow("channel update, empty") << int(CMD_ChannelDataUpdate) << QVariant();
    QTest::newRow("mute, text") << int(CMD_MuteConversation) << QVariant(QStringLiteral("ch1"));
}

void tst_ProfilesController::unroutedValuesAndWrongPayloadsChangeNothing()
{
    QFETCH(int, value);
    QFETCH(QVariant, payload);
    CommandRecorder commands(controller());
    controller()->processResponse(Command(value), payload);
    // Both checks are needed: a page could open without sending anything, and a request could go
    // out without a page.
    QCOMPARE(PopupManager::activePopUp(), nullptr);
    QCOMPARE(commands.size(), 0);
}

// The test class is defined in this source file, so the moc output has to be included below it for
// its signals and slots to link.
QTEST_MAIN(tst_ProfilesController)
#include "tst_profilescontroller.moc"
