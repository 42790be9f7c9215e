/*
 * Drives a shown GroupProfile page through its accessors, slots and buttons, and checks the texts,
 * row widgets, dialogs and commands that result. A test first gives the page a group with
 * setGroupInfo, then, where it needs rows, a member set for the same group id, then acts and reads
 * back the page or the CommandRecorder attached to it. The main page and the member list behind it
 * hold separate rows for the same members, so several tests check both. The warning, the viewer
 * and the chosen language are shared beyond one page and have to be put back after use.
 */
#include "ProfileInk.h"
#include "bubbles/Thumbnail.h"
#include "media/Viewer.h"
#include "kit/CustomScrollArea.h"
#include "kit/DialogManager.h"
#include "kit/FlatTextArea.h"
#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/RowColumn.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationType.h"
#include "model/command/GroupAddMemberPair.h"
#include "model/command/GroupChangeRoleRequest.h"
#include "model/entity/EntityMetaTypes.h"
#include "profiles/ChatMember.h"
#include "profiles/EditGroup.h"
#include "profiles/GroupMembersWidget.h"
#include "profiles/GroupProfile.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The id given to Globals as the signed-in user. A member with this id is the user himself, so his
// row reads "_you" instead of the nickname that member() gives him.
const QString kMe = QStringLiteral("u_me");

// The name and count are fixed so that tests can compare the shown texts: "g1" gives the name
// "Team g1", and the count of 12 gives the label "12 _Member", however many rows a test adds
// later.
GroupInfo group(const QString &jid, MemberRole::Type myRole, const QString &description = QString())
{
    GroupInfo info;
    info.setGroupJID(jid);
    info.setGroupName(QStringLiteral("Team ") + jid);
    info.setDescription(description);
    info.setMembersCount(12);
    info.setMyRole(myRole);
    return info;
}

GroupMember member(const QString &username, MemberRole::Type role)
{
    GroupMember m(username);
    m.setRole(role);
    m.setNickname(QStringLiteral("Nick ") + username);
    return m;
}

// The group inside the set always has the role Member, even when the page was given Owner or
// Admin. Only its id has to fit the page. The rows still offer "_Delete" to an admin, so what they
// offer follows the role from setGroupInfo, not the one in the set.
GroupInfoMembers memberSet(const QString &jid, const QList<GroupMember> &list)
{
    GroupInfoMembers set;
    set.setGroupInfo(group(jid, MemberRole::Member));
    for (const GroupMember &m : list)
        set.insertMember(m);
    return set;
}

// Sorting makes the comparisons independent of the order on screen: rows o1, m1 come back as m1,
// o1. A test that cares about the order has to look at the rows themselves, for instance with
// last().
QStringList rowIds(const QList<ChatMember *> &rows)
{
    QStringList found;
    for (ChatMember *row : rows)
        found << row->id();
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init and cleanup around every
// test function and every data row. A function ending in _data fills the table for the test of the
// same name.
class tst_GroupProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageFollowsGroupAndRole_data();
    void pageFollowsGroupAndRole();
    void outsideTextShownAsTyped();
    void membersAskedOnlyWhileInGroup();
    void sameGroupKeepsRowsAnotherEmptiesThem();
    void roleChangeMovesRowOnBothPages();
    void confirmedActionsSendCommands_data();
    void confirmedActionsSendCommands();
    void notificationsBoxSendsAndFollowsAnswer();
    void editorSendsEditAndClosesOnSuccess();
    void rowRemovalAsksOverPageAndLeavesBothPages();
    void searchPageSlidesInAndBack();
    void addPairsAndProfileRequests();
    void avatarClickShowsFullPictureOnlyWhenThereIsOne();
    void longMemberListShowsOnlyRowsInView();
    void titlesStandWhereTheyAreRead_data();
    void titlesStandWhereTheyAreRead();

private:
    // Lends the current page without giving up ownership. A pointer kept from here dangles once
    // m_page is replaced, as titlesStandWhereTheyAreRead does.
    GroupProfile *page() const { return m_page.get(); }

    std::unique_ptr<GroupProfile> m_page;
    // Built on the raw pointer of the page, so it has to go before the page does. Being declared
    // after m_page, it is also destroyed first when the test object itself ends.
    std::unique_ptr<CommandRecorder> m_recorder;
};

void tst_GroupProfile::initTestCase()
{
    // Makes the type known to Qt's meta-object system by name, which queued signal arguments need.
    // Both this and the user name are set once, before init builds the first page.
    qRegisterMetaType<Command>("Command");
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    Globals::setUserName(kMe);
}

void tst_GroupProfile::init()
{
    m_page = std::make_unique<GroupProfile>();
    m_recorder = std::make_unique<CommandRecorder>(m_page.get());
    m_page->show();
    // Several tests read isVisible or painted pixels, which mean little until the window is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void tst_GroupProfile::cleanup()
{
    m_recorder.reset();
    m_page.reset();
    // The warning is one shared instance. Deleting it keeps a question left open by one test from
    // reaching the next.
    PopUpWarning::deleteInstance();
}

// Owners and admins see "_EditGroup"; the count reads the number and "_Member"; a group
// without description hides the text and its title; the box is ticked while notifications
// are on; the group-link row stays hidden and empty.
void tst_GroupProfile::pageFollowsGroupAndRole_data()
{
    // The role travels as a plain int and is cast back in the test, since int needs no metatype
    // registration to be a column.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("edit");
    QTest::newRow("owner") << int(MemberRole::Owner) << "our group" << false << true;
    QTest::newRow("admin muted") << int(MemberRole::Admin) << "" << true << true;
    QTest::newRow("member") << int(MemberRole::Member) << "our group" << false << false;
    QTest::newRow("none") << int(MemberRole::None) << "" << false << false;
}

void tst_GroupProfile::pageFollowsGroupAndRole()
{
    QFETCH(int, role);
    QFETCH(QString, description);
    QFETCH(bool, muted);
    QFETCH(bool, edit);
    GroupInfo info = group("g1", MemberRole::Type(role), description);
    info.setMute(muted);
    page()->setGroupInfo(info);
    QCOMPARE(page()->nameArea()->toPlainText(), QStringLiteral("Team g1"));
    QCOMPARE(page()->memberCountLabel()->text(), QStringLiteral("12 _Member"));
    // isVisibleTo asks whether the widget would show if the page did, so it reports the page's own
    // decision to hide it and not the state of the window.
    QCOMPARE(page()->editButton()->isVisibleTo(page()), edit);
    // Holds for every role in the table, the owner included.
    QVERIFY(!page()->addAdminButton()->isVisibleTo(page()));
    QCOMPARE(page()->descriptionArea()->isVisibleTo(page()), !description.isEmpty());
    QCOMPARE(page()->descriptionTitle()->isVisibleTo(page()), !description.isEmpty());
    if (!description.isEmpty())
        QCOMPARE(page()->descriptionArea()->toPlainText(), description);
    // The box and the flag are opposites: the "admin muted" row has mute set and expects an empty
    // box.
    QCOMPARE(page()->notificationsBox()->isChecked(), !muted);
    QVERIFY(page()->linkButton()->text().isEmpty());
    QVERIFY(!page()->linkButton()->isVisibleTo(page()));
    QCOMPARE(page()->groupJID(), QStringLiteral("g1"));
}

void tst_GroupProfile::outsideTextShownAsTyped()
{
    // The same markup serves as name and description. Had either been read as rich text, the tags
    // would be missing from the text read back and the comparison would fail.
    const QString markup = QStringLiteral("<b>Team</b><img src=x.png>");
    GroupInfo info = group("g1", MemberRole::Member, markup);
    info.setGroupName(markup);
    page()->setGroupInfo(info);
    QCOMPARE(page()->nameArea()->getText(0, -1), markup);
    QCOMPARE(page()->descriptionArea()->getText(0, -1), markup);
    // A QLabel left at its default format guesses from the content whether it is rich text, so the
    // format itself is checked here.
    QCOMPARE(page()->memberCountLabel()->textFormat(), Qt::PlainText);
}

// Every opening asks for the members of a group the user still belongs to, none for one he
// left, and shows the main page with the search cleared.
void tst_GroupProfile::membersAskedOnlyWhileInGroup()
{
    // Giving the page a group sends nothing by itself; the test of the confirmed actions relies on
    // that when it expects an empty recorder. Two openings therefore record exactly two requests,
    // although the group is the same both times.
    page()->setGroupInfo(group("g1", MemberRole::Member));
    page()->prepareShow();
    page()->setGroupInfo(group("g1", MemberRole::Member));
    page()->prepareShow();
    QCOMPARE(m_recorder->payloads(CMD_GroupMembersInfo), (QList<QVariant>{QString("g1"), QString("g1")}));

    // A group the user left carries both the role None and the removed flag. The count below stays
    // at the 2 from the openings before.
    GroupInfo left = group("g2", MemberRole::None);
    left.setRemoved(true);
    page()->setGroupInfo(left);
    page()->memberList()->searchBar();
    page()->prepareShow();
    QCOMPARE(m_recorder->count(CMD_GroupMembersInfo), 2);
    QCOMPARE(page()->stack()->currentIndex(), 0);
}

// Opening the same group again keeps the rows; another group empties both pages first; a
// member set for a group not shown changes nothing.
void tst_GroupProfile::sameGroupKeepsRowsAnotherEmptiesThem()
{
    page()->setGroupInfo(group("g1", MemberRole::Member));
    page()->setGroupinfoMembers(memberSet("g1", {member("o1", MemberRole::Owner), member("m1", MemberRole::Member)}));
    QCOMPARE(rowIds(page()->adminRows()), QStringList{"o1"});
    QCOMPARE(rowIds(page()->memberRows()), QStringList{"m1"});
    // Kept as a pointer, so that the check after the second setGroupInfo shows the very same
    // widget and not a new row with the same id.
    ChatMember *kept = page()->memberRows().first();

    page()->setGroupInfo(group("g1", MemberRole::Member));
    QCOMPARE(page()->memberRows().first(), kept);
    QCOMPARE(page()->memberList()->memberRows().size(), 1);

    const GroupMemberRows::Changes ignored =
        page()->setGroupinfoMembers(memberSet("other", {member("x1", MemberRole::Member)}));
    QCOMPARE(ignored.added, 0);
    QCOMPARE(rowIds(page()->memberRows()), QStringList{"m1"});

    // No set for g2 has arrived yet, so rows of g1 would otherwise stand under the name of g2. The
    // lookup tables of the member list have to be emptied along with its rows.
    page()->setGroupInfo(group("g2", MemberRole::Member));
    QVERIFY(page()->adminRows().isEmpty());
    QVERIFY(page()->memberRows().isEmpty());
    QVERIFY(page()->memberList()->adminRows().isEmpty() && page()->memberList()->memberRows().isEmpty());
    QVERIFY(page()->memberList()->admins().isEmpty() && page()->memberList()->members().isEmpty());
}

// A member made admin leaves the member rows and gets an admin row with the badge, on the
// main page and in the member list alike; the user's own row reads "_you".
void tst_GroupProfile::roleChangeMovesRowOnBothPages()
{
    page()->setGroupInfo(group("g1", MemberRole::Member));
    page()->setGroupinfoMembers(memberSet("g1", {member("o1", MemberRole::Owner), member("m1", MemberRole::Member),
                                                  member(kMe, MemberRole::Member)}));
    // The same three members with only the role of m1 changed, so the row that moves can only come
    // from the role.
    page()->setGroupinfoMembers(memberSet("g1", {member("o1", MemberRole::Owner), member("m1", MemberRole::Admin),
                                                  member(kMe, MemberRole::Member)}));
    QCOMPARE(rowIds(page()->adminRows()), (QStringList{"m1", "o1"}));
    QCOMPARE(rowIds(page()->memberRows()), QStringList{kMe});
    // rowIds has sorted the ids above, so the position is checked separately: the promoted member
    // comes after the owner who was there already.
    QCOMPARE(page()->adminRows().last()->id(), QStringLiteral("m1"));
    QVERIFY(page()->adminRows().last()->isAdmin());
    QCOMPARE(page()->memberList()->adminRows().last()->id(), QStringLiteral("m1"));
    QCOMPARE(page()->memberRows().first()->name(), QStringLiteral("_you"));
}

// Leaving and clearing each ask their own question and send their command on "yes" only;
// leaving closes the page.
void tst_GroupProfile::confirmedActionsSendCommands_data()
{
    QTest::addColumn<bool>("leave");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    // A value of -1 says that no command may be sent at all.
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("leave yes") << true << true << "_LeaveGroupWarningMessage" << int(CMD_GroupLeave) << false;
    QTest::newRow("leave no") << true << false << "_LeaveGroupWarningMessage" << -1 << true;
    QTest::newRow("clear yes") << false << true << "_DeleteHistoryWarningMessage" << int(CMD_GroupDeleteHistory)
                               << true;
    QTest::newRow("clear no") << false << false << "_DeleteHistoryWarningMessage" << -1 << true;
}

void tst_GroupProfile::confirmedActionsSendCommands()
{
    QFETCH(bool, leave);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(int, command);
    QFETCH(bool, stillOpen);
    page()->setGroupInfo(group("g1", MemberRole::Member));
    if (leave)
        page()->leaveButton()->click();
    else
        page()->DeleteHistoryPressed();
    PopUpWarning *warning = PopUpWarning::instance();
    QCOMPARE(warning->text(), question);
    QVERIFY(warning->isVisible());
    // The warning is shared, so it has to be placed inside the page that asks.
    QVERIFY(page()->isAncestorOf(warning));
    if (yes)
        warning->yesButtonPressed();
    else
        warning->noButtonPressed();
    // The size of the whole recorder is checked, not the count of one command, so a second,
    // unexpected command fails the test as well.
    if (command < 0) {
        QCOMPARE(m_recorder->size(), 0);
    } else {
        QCOMPARE(m_recorder->size(), 1);
        QCOMPARE(int(m_recorder->entries().first().command), command);
        QCOMPARE(m_recorder->entries().first().payload.toString(), QStringLiteral("g1"));
    }
    QCOMPARE(page()->isVisible(), stillOpen);

    // Answered once, the shared warning no longer reaches the page.
    emit warning->popUpresponse(PopUpWarning::Yes, GroupProfile::kLeaveApplicator);
    // The repeated "yes" carries the applicator for leaving in all four rows. After "no" the
    // recorder must still be empty and after "yes" still hold one entry; one more would mean that
    // the page went on listening after its answer.
    QCOMPARE(m_recorder->size(), command < 0 ? 0 : 1);
}

void tst_GroupProfile::notificationsBoxSendsAndFollowsAnswer()
{
    page()->setGroupInfo(group("g1", MemberRole::Member));
    QtMaterialCheckBox *box = page()->notificationsBox();
    QVERIFY(box->isChecked());
    // An unticked box stands for muted, so the update sent below must carry a mute status of true.
    box->setChecked(false);
    page()->muteCheckBoxClicked();
    const auto update = m_recorder->last<ConversationMuteStatusUpdate>(CMD_MuteConversation);
    QCOMPARE(update.conversationId(), QStringLiteral("g1"));
    QCOMPARE(update.conversationType(), int(ConversationType::Group));
    QVERIFY(update.muteStatus());
    // The page takes over the new state at once, without waiting for an answer from the core. The
    // edit of a group works the other way round and leaves the page alone until the core reports.
    QVERIFY(page()->groupInfo().mute());

    // Three answers follow, each asking for unmuted, which would tick the box. The first has the
    // right id but the type User, the second the right type but the id g2; both must be ignored.
    // Only the third matches in id and type and ticks it.
    ConversationMuteStatusUpdate answer;
    answer.setConversationId(QStringLiteral("g1"));
    answer.setConversationType(ConversationType::User);
    answer.setMuteStatus(false);
    page()->setMuteStatus(answer);
    QVERIFY(!box->isChecked());
    answer.setConversationType(ConversationType::Group);
    answer.setConversationId(QStringLiteral("g2"));
    page()->setMuteStatus(answer);
    QVERIFY(!box->isChecked());
    answer.setConversationId(QStringLiteral("g1"));
    page()->setMuteStatus(answer);
    QVERIFY(box->isChecked());
    QVERIFY(!page()->groupInfo().mute());
}

// The editor opens over the page with the group; what it reports goes out as the edit
// command; the page itself waits for the core; a 200 result closes the editor.
void tst_GroupProfile::editorSendsEditAndClosesOnSuccess()
{
    page()->setGroupInfo(group("g1", MemberRole::Owner, "old"));
    page()->editButton()->click();
    EditGroup *editor = page()->groupEditor();
    QVERIFY(editor->isVisible());
    QVERIFY(page()->dialogManager()->isAncestorOf(editor));
    QCOMPARE(editor->groupInfo().groupJID(), QStringLiteral("g1"));
    // A copy is changed and then emitted in the editor's name, so the page's own group stays as it
    // was. That is why the name area still reads "Team g1" afterwards.
    GroupInfo edited = page()->groupInfo();
    edited.setGroupName(QStringLiteral("New name"));
    emit editor->groupInfoChanged(edited);
    QCOMPARE(m_recorder->last<GroupInfo>(CMD_GroupEdit).groupName(), QStringLiteral("New name"));
    QCOMPARE(page()->nameArea()->toPlainText(), QStringLiteral("Team g1"));
    page()->groupEditResult(200);
    QVERIFY(editor->isHidden());
    QVERIFY(page()->isVisible());
}

// "_Delete" on a main-page row asks over the page (which stays open), sends the removal
// through the member list and takes the member off both pages.
void tst_GroupProfile::rowRemovalAsksOverPageAndLeavesBothPages()
{
    // The role has to be one that may remove others. As a plain member the user would not find
    // "_Delete" as the first action for somebody he did not add.
    page()->setGroupInfo(group("g1", MemberRole::Admin));
    page()->setGroupinfoMembers(memberSet("g1", {member("o1", MemberRole::Owner), member("m1", MemberRole::Member)}));
    ChatMember *row = page()->memberRows().first();
    QCOMPARE(row->contextMenu()->actions().first()->text(), QStringLiteral("_Delete"));
    row->contextMenu()->actions().first()->trigger();
    PopUpWarning *warning = PopUpWarning::instance();
    QVERIFY(warning->isVisible());
    QVERIFY(page()->dialogManager()->isAncestorOf(warning));
    warning->yesButtonPressed();
    QVERIFY(page()->isVisible());
    // The member has a row on each of the two pages, yet the removal must go out once.
    QCOMPARE(m_recorder->count(CMD_GroupRemoveMember), 1);
    const auto request = m_recorder->last<GroupChangeRoleRequest>(CMD_GroupRemoveMember);
    QCOMPARE(request.groupId(), QStringLiteral("g1"));
    QCOMPARE(request.memberId(), QStringLiteral("m1"));
    QVERIFY(rowIds(page()->memberRows()).isEmpty());
    QVERIFY(page()->memberList()->memberRows().isEmpty());

    // And from the member list's own row: gone from the main page too.
    page()->memberList()->chatMemberDeleteClicked("o1");
    // The slot is called directly, past the question, so the row is gone without any "yes".
    QVERIFY(rowIds(page()->adminRows()).isEmpty());
    // The next set without them brings nothing back.
    const GroupMemberRows::Changes next = page()->setGroupinfoMembers(memberSet("g1", {}));
    // An empty set removes every member still known. A count of 0 shows that both members were
    // forgotten together with their rows, not just hidden.
    QCOMPARE(next.added + next.removed, 0);
}

void tst_GroupProfile::searchPageSlidesInAndBack()
{
    page()->setGroupInfo(group("g1", MemberRole::Member));
    // The spy is set up before the click so that the end of the slide can't be missed. Each wait
    // then needs a new signal, the first from sliding in, the second from sliding back, and the
    // index is read only after it.
    QSignalSpy slid(page()->stack(), &SlidingStackedWidget::animationFinished);
    page()->searchButton()->click();
    QVERIFY(slid.wait());
    QCOMPARE(page()->stack()->currentIndex(), 1);
    page()->memberList()->backButton()->click();
    QVERIFY(slid.wait());
    QCOMPARE(page()->stack()->currentIndex(), 0);
    QVERIFY(page()->isVisible());
    // With the main page in front, Escape closes the whole profile.
    QTest::keyClick(page(), Qt::Key_Escape);
    QVERIFY(page()->isHidden());
}

void tst_GroupProfile::addPairsAndProfileRequests()
{
    page()->setGroupInfo(group("g1", MemberRole::Owner));
    // Both selections send the same kind of pair, group id and member ids; only the command tells
    // members from admins.
    page()->selectedNormalUser({"a", "b"});
    page()->selectedAdmin({"c"});
    const auto members = m_recorder->last<GroupAddMemberPair>(CMD_GroupAddMember);
    QCOMPARE(members.groupId(), QStringLiteral("g1"));
    QCOMPARE(members.members(), (QStringList{"a", "b"}));
    QCOMPARE(m_recorder->last<GroupAddMemberPair>(CMD_GroupAddAdmin).members(), QStringList{"c"});

    page()->setGroupinfoMembers(memberSet("g1", {member("m1", MemberRole::Member)}));
    ChatMember *row = page()->memberRows().first();
    // One request comes from the menu's slot on a main-page row, the other from the click's slot
    // on a row of the member list. Both must end in the same command with the member's id, once
    // each.
    row->SeeProfieClicked();
    page()->memberList()->memberRows().first()->openProfileSlot();
    QCOMPARE(m_recorder->payloads(CMD_UserOpenProfile), (QList<QVariant>{QString("m1"), QString("m1")}));
}

// Without a full picture a click does nothing; with one the page's picture body opens in
// the full-screen viewer.
void tst_GroupProfile::avatarClickShowsFullPictureOnlyWhenThereIsOne()
{
    GroupInfo info = group("g1", MemberRole::Member);
    page()->setGroupInfo(info);
    page()->avatarClicked();
    QVERIFY(!page()->pictureViewer());
    // Both pictures point at the local machine, so no outside network is needed. The viewer is
    // checked straight after the click, so it has to open without waiting for the picture.
    info.setGroupAvatarThumbnailURL(QStringLiteral("http://127.0.0.1:1/small.jpg"));
    info.setGroupAvatarURL(QStringLiteral("http://127.0.0.1:1/full.jpg"));
    page()->setGroupInfo(info);
    page()->avatarClicked();
    QVERIFY(page()->pictureViewer());
    QVERIFY(Viewer::instance()->isVisible());
    // QCOMPARE wants the same type on both sides, hence the cast to the base class.
    QCOMPARE(Viewer::instance()->centralWidget(), static_cast<QWidget *>(page()->pictureViewer()));
    // The viewer is shared and has a widget of this page as its centre, so it is closed and
    // deleted before cleanup destroys the page.
    Viewer::instance()->onClosed();
    Viewer::deleteInstance();
}

// A long member list shows on the main page only the rows in the page's view, admins above
// members; scrolling down brings the last rows in and takes the first out.
void tst_GroupProfile::longMemberListShowsOnlyRowsInView()
{
    page()->setGroupInfo(group("g1", MemberRole::Member));
    QList<GroupMember> many{member("o1", MemberRole::Owner)};
    for (int i = 0; i < 300; ++i)
        many << member(QStringLiteral("m%1").arg(i), MemberRole::Member);
    page()->setGroupinfoMembers(memberSet("g1", many));
    RowColumn *column = page()->memberColumn();
    // One owner and 300 members: rows out of view are hidden but still counted in the column.
    QCOMPARE(column->count(), 301);
    QCOMPARE(static_cast<ChatMember *>(column->rowAt(0))->id(), QStringLiteral("o1"));
    const auto shownRows = [column] {
        int shown = 0;
        for (QWidget *row : column->rows())
            shown += row->isVisible();
        return shown;
    };
    // The two extra rows allow for one cut at the top and one at the bottom. With a view of 500
    // and rows of 60 pixels, 8 fit whole; scrolled by 59, the view touches rows 0 to 9, which
    // makes 10.
    const int fitInView = page()->scrollArea()->viewport()->height() / ChatMember::rowHeight() + 2;
    QScrollBar *bar = page()->scrollArea()->verticalScrollBar();
    // The scroll range follows the layout, which may need the event loop, so this polls. A maximum
    // above 300 row heights also shows that hidden rows keep their space.
    QTRY_VERIFY(bar->maximum() > 300 * ChatMember::rowHeight());
    QVERIFY2(shownRows() <= fitInView, qPrintable(QString::number(shownRows())));
    // No events are processed before the next checks, so the rows have to be shown and hidden as a
    // direct result of the scrolling.
    bar->setValue(bar->maximum());
    QVERIFY(column->rows().last()->isVisible());
    QVERIFY(!column->rowAt(0)->isVisible());
    QVERIFY2(shownRows() > 1 && shownRows() <= fitInView, qPrintable(QString::number(shownRows())));
}

void tst_GroupProfile::titlesStandWhereTheyAreRead_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << LanguageManager::kEnglishWord;
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
}

// "Media" starts where the media buttons' texts start, clear of the page's edge (it
// touched the edge), and the description reads under its caption.
void tst_GroupProfile::titlesStandWhereTheyAreRead()
{
    QFETCH(QString, language);
    // The page made by init was built under the earlier language, so the language is loaded first
    // and a new page is built after it.
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    const bool rightToLeft = language != LanguageManager::kEnglishWord;
    // The recorder was attached to the page that the next line replaces, so it goes first. None is
    // made for the new page, as this test checks no commands, and cleanup copes with the empty
    // pointer.
    m_recorder.reset();
    m_page = std::make_unique<GroupProfile>();
    m_page->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_page->resize(488, 700);
    m_page->setGroupInfo(group("g1", MemberRole::Member, QStringLiteral("our group")));
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    const QImage shot = m_page->grab().toImage();
    // The picture is already taken, and a failed check below returns at once. Going back to
    // English here keeps such a failure from leaving Persian set for later runs.
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();

    // Measures from the side where reading starts, so one set of limits serves both directions.
    // QRect::right is the last pixel inside, hence the 1: on a page 488 wide, ink ending at 471
    // lies 488 - 1 - 471 = 16 from the right edge, like ink starting at 16 from the left.
    const auto fromEdge = [&](const QRect &ink) { return rightToLeft ? m_page->width() - 1 - ink.right() : ink.left(); };
    const int title = fromEdge(ProfileInk::of(shot, m_page.get(), page()->mediaTitle()));
    const int button = fromEdge(ProfileInk::of(shot, m_page.get(), page()->picturesButton()));
    QVERIFY2(qAbs(title - button) <= 2, qPrintable(QStringLiteral("title %1, buttons %2 from the edge").arg(title).arg(button)));
    // Needed besides the comparison above, which would also pass if title and buttons both touched
    // the edge.
    QVERIFY2(title >= 8, qPrintable(QString::number(title)));
    // An empty string means that nothing is wrong; otherwise the text becomes the failure message.
    const QString problem = ProfileInk::captionsProblem(shot, m_page.get(), rightToLeft, page()->descriptionTitle(),
                                                        page()->descriptionArea(), nullptr, nullptr);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Supplies main with a QApplication. The class with Q_OBJECT stands in a source file, so its
// generated moc code has to be included after it.
QTEST_MAIN(tst_GroupProfile)
#include "tst_groupprofile.moc"
