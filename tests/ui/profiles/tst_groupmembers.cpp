#include "kit/PopUpWarning.h"
#include "kit/ThemeHandler.h"
#include "kit/SearchBar.h"
#include "media/AvatarViewer.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/command/GroupChangeRoleRequest.h"
#include "profiles/ChatMember.h"
#include "profiles/GroupMembersWidget.h"
#include "runtime/Globals.h"
#include "support/CommandRecorder.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

const QString kMe = QStringLiteral("u_me");
const QString kGroup = QStringLiteral("g_team");

GroupMember member(const QString &username, MemberRole::Type role, const QString &nickname, bool addedByMe = false)
{
    GroupMember m(username);
    m.setRole(role);
    m.setNickname(nickname);
    m.setAddedByMe(addedByMe);
    m.setLastActivity(1700000000);
    return m;
}

GroupInfoMembers memberSet(const QList<GroupMember> &list, const QString &jid = kGroup)
{
    GroupInfo info;
    info.setGroupJID(jid);
    GroupInfoMembers set;
    set.setGroupInfo(info);
    for (const GroupMember &m : list)
        set.insertMember(m);
    return set;
}

QStringList ids(const QList<ChatMember *> &rows)
{
    QStringList found;
    for (ChatMember *row : rows)
        found << row->id();
    return found;
}

// The admins owner "o1" and admin "a1", the members "m1" and "m2" and the user himself.
QList<GroupMember> team()
{
    return {member("o1", MemberRole::Owner, "Omid"), member("a1", MemberRole::Admin, "Ali"),
            member("m1", MemberRole::Member, "Mina"), member("m2", MemberRole::Member, "Reza"),
            member(kMe, MemberRole::Member, "My own nickname")};
}

QStringList menuTexts(ChatMember *row)
{
    QStringList texts;
    for (QAction *action : row->contextMenu()->actions())
        texts << action->text();
    return texts;
}

} // namespace

class tst_GroupMembers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setsChangeOnlyTheRowsThatChanged();
    void deleteOfferedByRole_data();
    void deleteOfferedByRole();
    void searchMergesListsAndShowsNotFound_data();
    void searchMergesListsAndShowsNotFound();
    void clearedSearchRestoresBothLists();
    void removalDuringSearchKeepsOtherAdmins();
    void setDuringSearchKeepsFilter();
    void confirmedDeleteSendsRemoval();
    void onlyRowsInViewAreShown();
    void badgeFollowsAdminFlag();
    void namesShownAsPlainText();
    void nameLineFitsTheRow_data();
    void nameLineFitsTheRow();
    void onlineMembersReadOnline();
    void hoverFadesTheTint();
    void memberMenuIsFramedAndLeavesTheRowReadable();

private:
    GroupMembersWidget *list() const { return m_list.get(); }

    std::unique_ptr<GroupMembersWidget> m_list;
    std::unique_ptr<CommandRecorder> m_recorder;
};

void tst_GroupMembers::initTestCase()
{
    qRegisterMetaType<Command>("Command");
    registerConversationMetaTypes();
    Globals::setUserName(kMe);
}

void tst_GroupMembers::init()
{
    m_list = std::make_unique<GroupMembersWidget>(nullptr);
    m_recorder = std::make_unique<CommandRecorder>(m_list.get());
    GroupInfo info;
    info.setGroupJID(kGroup);
    m_list->setGroupInfo(info);
    m_list->setMyRole(MemberRole::Member);
    m_list->resize(390, 570);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

void tst_GroupMembers::cleanup()
{
    m_recorder.reset();
    m_list.reset();
    PopUpWarning::deleteInstance();
}

// A first set lays out the admins (owner among them, with the badge) above the members;
// the next set deletes the row of a member who left, moves a promoted member to the end of
// the admin list, appends a newcomer, refreshes a renamed member in place, gives no row to a
// role outside the lists, and leaves every other row the very same widget.
void tst_GroupMembers::setsChangeOnlyTheRowsThatChanged()
{
    list()->setGroupinfoMembers(memberSet(team()));
    QCOMPARE(list()->adminRows().size(), 2);
    QStringList admins = ids(list()->adminRows());
    admins.sort();
    QCOMPARE(admins, (QStringList{"a1", "o1"}));
    QCOMPARE(list()->memberRows().size(), 3);
    for (ChatMember *row : list()->adminRows()) {
        QVERIFY(row->isAdmin());
        QVERIFY(row->badgeShown());
    }
    ChatMember *self = nullptr;
    QHash<QString, ChatMember *> before;
    for (ChatMember *row : list()->adminRows() + list()->memberRows()) {
        before.insert(row->id(), row);
        QVERIFY(!row->isAdmin() || row->id() == "o1" || row->id() == "a1");
        if (row->id() == kMe)
            self = row;
    }
    QVERIFY(self);
    QCOMPARE(self->name(), QStringLiteral("_you"));
    const QStringList adminOrder = ids(list()->adminRows());

    QList<GroupMember> next = team();
    next.removeAt(3);                                          // m2 left
    next[2].setRole(MemberRole::Admin);                        // m1 promoted
    next[1].setNickname("Ali Rezaei");                         // a1 renamed
    next << member("m3", MemberRole::Member, "Sara")           // a newcomer
         << member("v1", MemberRole::Visitor, "Visitor")       // no list for visitors
         << member("n1", MemberRole::None, "Nobody");
    const GroupMemberRows::Changes changes = list()->setGroupinfoMembers(memberSet(next));
    QCOMPARE(changes.added, 2);
    QCOMPARE(changes.removed, 2);
    QCOMPARE(changes.refreshed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(ids(list()->adminRows()), adminOrder + QStringList{"m1"});
    QCOMPARE(ids(list()->memberRows()), (QStringList{ids(list()->memberRows()).first(), "m3"}));
    QVERIFY(ids(list()->memberRows()).contains(kMe));
    QVERIFY(list()->adminRows().last()->isAdmin());
    QVERIFY(list()->adminRows().last()->badgeShown());
    QVERIFY(list()->adminRows().last() != before.value("m1"));
    for (const QString &kept : {QStringLiteral("o1"), QStringLiteral("a1"), kMe})
        QVERIFY(list()->adminRows().contains(before.value(kept)) || list()->memberRows().contains(before.value(kept)));
    QCOMPARE(before.value("a1")->name(), QStringLiteral("Ali Rezaei"));
    QCOMPARE(list()->members().keys().size(), 2);
    QCOMPARE(list()->admins().keys().size(), 3);
    QVERIFY(!list()->members().contains("m2"));
    QVERIFY(!list()->admins().contains("v1") && !list()->members().contains("v1"));

    // The same set again touches nothing.
    const GroupMemberRows::Changes again = list()->setGroupinfoMembers(memberSet(next));
    QCOMPARE(again.added + again.removed + again.refreshed, 0);
}

// "_Delete" is offered on every row to owners and admins, and to anybody else only on the
// rows of members he added himself; "_SeeProfile" always.
void tst_GroupMembers::deleteOfferedByRole_data()
{
    QTest::addColumn<int>("myRole");
    QTest::addColumn<bool>("addedByMe");
    QTest::addColumn<bool>("offered");
    QTest::newRow("owner") << int(MemberRole::Owner) << false << true;
    QTest::newRow("admin") << int(MemberRole::Admin) << false << true;
    QTest::newRow("member") << int(MemberRole::Member) << false << false;
    QTest::newRow("member who added him") << int(MemberRole::Member) << true << true;
    QTest::newRow("none") << int(MemberRole::None) << false << false;
    QTest::newRow("visitor") << int(MemberRole::Visitor) << false << false;
}

void tst_GroupMembers::deleteOfferedByRole()
{
    QFETCH(int, myRole);
    QFETCH(bool, addedByMe);
    QFETCH(bool, offered);
    list()->setMyRole(myRole);
    list()->setGroupinfoMembers(memberSet({member("m1", MemberRole::Member, "Mina", addedByMe)}));
    ChatMember *row = list()->memberRows().value(0);
    QVERIFY(row);
    QCOMPARE(row->isDeletable(), offered);
    const QStringList expected = offered ? QStringList{"_Delete", "_SeeProfile"} : QStringList{"_SeeProfile"};
    QCOMPARE(menuTexts(row), expected);

    // A later role change of the viewer changes what the shown rows offer.
    list()->setMyRole(MemberRole::Owner);
    QVERIFY(row->isDeletable());
}

// A search gathers the admins on top of the members in one list and shows the rows whose
// shown name holds the text, ignoring case; the user's own row answers to "_you", not to
// his nickname; Persian and Latin digits are different characters.
void tst_GroupMembers::searchMergesListsAndShowsNotFound_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("case ignored") << "ALI" << QStringList{"a1"};
    QTest::newRow("across lists") << "r" << QStringList{"m2"};
    QTest::newRow("admins first") << "mi" << QStringList{"o1", "m1"};
    QTest::newRow("own row by its shown text") << "_you" << QStringList{kMe};
    QTest::newRow("own nickname not searched") << "own nickname" << QStringList{};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    QTest::newRow("latin digit") << "7" << QStringList{"m4"};
    QTest::newRow("persian digit") << QString::fromUtf8("۷") << QStringList{};
}

void tst_GroupMembers::searchMergesListsAndShowsNotFound()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, shown);
    list()->setGroupinfoMembers(memberSet(team() << member("m4", MemberRole::Member, "Team 7")));
    list()->searchBar()->setText(keyword);
    QVERIFY(list()->adminRows().isEmpty());
    const QStringList all = ids(list()->memberRows());
    QCOMPARE(all.size(), 6);
    QVERIFY(list()->memberRows().at(0)->isAdmin() && list()->memberRows().at(1)->isAdmin());
    QStringList found = ids(list()->listedRows());
    QStringList wanted = shown;
    // The admins lead in their own order; the members' order is the set's.
    QCOMPARE(found.size(), wanted.size());
    if (wanted.contains("o1"))
        QCOMPARE(found.first(), QStringLiteral("o1"));
    std::sort(found.begin(), found.end());
    std::sort(wanted.begin(), wanted.end());
    QCOMPARE(found, wanted);
    QCOMPARE(list()->notFoundLabel()->isVisibleTo(list()), shown.isEmpty());
    QCOMPARE(list()->notFoundLabel()->text(), QStringLiteral("_notFound"));
}

// Clearing the search brings back two lists, admins in their earlier order, all rows shown.
void tst_GroupMembers::clearedSearchRestoresBothLists()
{
    list()->setGroupinfoMembers(memberSet(team()));
    const QStringList admins = ids(list()->adminRows());
    const QStringList members = ids(list()->memberRows());
    list()->searchBar()->setText("zzz");
    QVERIFY(list()->notFoundLabel()->isVisibleTo(list()));
    list()->clearAndFocusSearchBar();
    QCOMPARE(ids(list()->adminRows()), admins);
    QCOMPARE(ids(list()->memberRows()), members);
    QCOMPARE(ids(list()->listedRows()), admins + members);
    QVERIFY(!list()->notFoundLabel()->isVisibleTo(list()));
}

// Removing an admin while a search gathers everybody in one list sends the request and
// takes his row out of that list; clearing the search leaves the other admin in the admin
// list.
void tst_GroupMembers::removalDuringSearchKeepsOtherAdmins()
{
    list()->setMyRole(MemberRole::Owner);
    list()->setGroupinfoMembers(memberSet(team()));
    list()->searchBar()->setText("a");
    QSignalSpy removed(list(), &GroupMembersWidget::memberRemoved);
    list()->chatMemberDeleteClicked("a1");
    QCOMPARE(m_recorder->count(CMD_GroupRemoveMember), 1);
    const auto request = m_recorder->last<GroupChangeRoleRequest>(CMD_GroupRemoveMember);
    QCOMPARE(request.groupId(), kGroup);
    QCOMPARE(request.memberId(), QStringLiteral("a1"));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!ids(list()->memberRows()).contains("a1"));
    list()->searchBar()->clear();
    QCOMPARE(ids(list()->adminRows()), QStringList{"o1"});
    QVERIFY(!list()->admins().contains("a1"));

    // Nobody of that name: the request goes, nothing else changes.
    list()->chatMemberDeleteClicked("stranger");
    QCOMPARE(m_recorder->count(CMD_GroupRemoveMember), 2);
    QCOMPARE(list()->adminRows().size() + list()->memberRows().size(), 4);
}

// A set that arrives during a search puts new rows into the filtered list with the filter
// applied, and a promoted member's new row among the admins once the search is cleared.
void tst_GroupMembers::setDuringSearchKeepsFilter()
{
    list()->setGroupinfoMembers(memberSet(team()));
    list()->searchBar()->setText("mina");
    QList<GroupMember> next = team();
    next[2].setRole(MemberRole::Admin);
    next << member("m5", MemberRole::Member, "Minoo");
    list()->setGroupinfoMembers(memberSet(next));
    QVERIFY(list()->adminRows().isEmpty());
    QCOMPARE(ids(list()->listedRows()), QStringList{"m1"});
    list()->searchBar()->setText("min");
    QCOMPARE(ids(list()->listedRows()).size(), 2);
    list()->searchBar()->clear();
    QCOMPARE(ids(list()->adminRows()).size(), 3);
    QCOMPARE(ids(list()->adminRows()).last(), QStringLiteral("m1"));
}

// "_Delete" asks first; "yes" sends the removal and drops the row, "no" or another
// applicator's answer only lets go of the warning.
void tst_GroupMembers::confirmedDeleteSendsRemoval()
{
    list()->setMyRole(MemberRole::Admin);
    list()->setGroupinfoMembers(memberSet(team()));
    ChatMember *row = nullptr;
    for (ChatMember *r : list()->memberRows())
        row = r->id() == "m1" ? r : row;
    QVERIFY(row);
    PopUpWarning *warning = PopUpWarning::instance();

    row->contextMenu()->actions().first()->trigger();
    QCOMPARE(warning->text(), QStringLiteral("_DeleteUserWarning"));
    QCOMPARE(warning->applicator(), ChatMember::kDeleteApplicator);
    warning->noButtonPressed();
    emit warning->popUpresponse(PopUpWarning::Yes, ChatMember::kDeleteApplicator);
    QCOMPARE(m_recorder->count(CMD_GroupRemoveMember), 0);

    row->deleteClicked();
    warning->yesButtonPressed();
    QCOMPARE(m_recorder->count(CMD_GroupRemoveMember), 1);
    QCOMPARE(m_recorder->last<GroupChangeRoleRequest>(CMD_GroupRemoveMember).memberId(), QStringLiteral("m1"));
    QVERIFY(!ids(list()->memberRows()).contains("m1"));

    // A click on a row opens the member's profile.
    ChatMember *other = list()->memberRows().last();
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->rect().center());
    QCOMPARE(m_recorder->last<QString>(CMD_UserOpenProfile), other->id());
}

// A long list shows only the rows its view holds, so a search costs what the view shows; a
// search that keeps a few shows those.
void tst_GroupMembers::onlyRowsInViewAreShown()
{
    QList<GroupMember> many;
    for (int i = 0; i < 300; ++i)
        many << member(QStringLiteral("u%1").arg(i), MemberRole::Member, QStringLiteral("Name %1").arg(i));
    list()->setGroupinfoMembers(memberSet(many));
    QCoreApplication::sendPostedEvents();
    int shown = 0;
    for (ChatMember *row : list()->memberRows())
        shown += row->isVisible();
    QVERIFY2(shown > 0 && shown < 20, qPrintable(QString::number(shown)));
    // A row far down the list comes to the top of the view when the search keeps it.
    list()->searchBar()->setText("name 290");
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ids(list()->listedRows()), QStringList{"u290"});
    QVERIFY(list()->listedRows().first()->isVisible());
    QCOMPARE(list()->listedRows().first()->y(), 0);
}

namespace {

// Pixels the row painted inside area.
int paintedPixels(ChatMember &row, const QRect &area)
{
    const QImage image = WidgetPixels::render(row);
    int painted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    }
    return painted;
}

} // namespace

void tst_GroupMembers::badgeFollowsAdminFlag()
{
    ChatMember row(nullptr);
    row.resize(390, ChatMember::rowHeight());
    row.setName(QStringLiteral("Ali"));
    row.show();
    const QRect badge = row.badgeRect();
    QVERIFY(!row.badgeShown());
    QCOMPARE(paintedPixels(row, row.badgeRect()), 0);
    row.setAdmin(true);
    QVERIFY(row.badgeShown());
    QCOMPARE(row.badgeRect(), badge);
    QVERIFY(paintedPixels(row, row.badgeRect()) > badge.width() * badge.height() / 8);
    row.setAdmin(false);
    QVERIFY(!row.badgeShown());
    QVERIFY(!row.isAdmin());
    QCOMPARE(paintedPixels(row, row.badgeRect()), 0);
}

// Names come from other users: markup in them shows as typed.
void tst_GroupMembers::namesShownAsPlainText()
{
    const QString markup = QStringLiteral("<b>Ali</b><img src=x.png>");
    list()->setGroupinfoMembers(memberSet({member("m1", MemberRole::Member, markup)}));
    ChatMember *row = list()->memberRows().value(0);
    QVERIFY(row);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(row->shownName(), markup);
    QVERIFY(paintedPixels(*row, row->nameRect()) > 0);
}

// The name is cut with an ellipsis where the row is too narrow; the name, the badge and
// the last activity stay inside the row, after the avatar in the reading direction, and
// never overlap.
// A member the core marks online reads online, not the old last activity the server gave
// for him; the mark going away is a change of the row like any other, and the row then reads
// his last activity again.
void tst_GroupMembers::onlineMembersReadOnline()
{
    QList<GroupMember> set = team();
    set[2].setOnline(true); // m1
    list()->setGroupinfoMembers(memberSet(set));
    QHash<QString, ChatMember *> rows;
    for (ChatMember *row : list()->adminRows() + list()->memberRows())
        rows.insert(row->id(), row);
    // A narrow row cuts the texts: their first letters tell them apart.
    QVERIFY(rows.value("m1")->shownLastActivity().startsWith(QLatin1String("_On")));
    QVERIFY(rows.value("m2")->shownLastActivity().startsWith(QLatin1String("_La")));

    set[2].setOnline(false);
    QCOMPARE(list()->setGroupinfoMembers(memberSet(set)).refreshed, 1);
    QVERIFY(rows.value("m1")->shownLastActivity().startsWith(QLatin1String("_La")));
}

void tst_GroupMembers::nameLineFitsTheRow_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    const QString longName = QString(60, QLatin1Char('W'));
    QTest::newRow("short member, right to left") << Qt::RightToLeft << false << "Mina" << false;
    QTest::newRow("short admin, left to right") << Qt::LeftToRight << true << "Ali" << false;
    QTest::newRow("long member, left to right") << Qt::LeftToRight << false << longName << true;
    QTest::newRow("long admin, right to left") << Qt::RightToLeft << true << longName << true;
}

void tst_GroupMembers::nameLineFitsTheRow()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, admin);
    QFETCH(QString, name);
    QFETCH(bool, cut);
    ChatMember row(nullptr);
    row.setLayoutDirection(direction);
    row.resize(300, ChatMember::rowHeight());
    row.setName(name);
    row.setAdmin(admin);
    row.setLastActivity(1700000000);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    QCOMPARE(row.shownName() != name, cut);
    if (cut)
        // The font's own ellipsis, or three dots where it has none.
        QVERIFY(row.shownName().endsWith(QChar(0x2026)) || row.shownName().endsWith(QLatin1String("...")));
    QVERIFY(!row.shownLastActivity().isEmpty());
    const QRect avatar = row.avatar()->geometry();
    for (const QRect &part : {row.nameRect(), row.lastActivityRect()}) {
        QVERIFY(row.rect().contains(part));
        QVERIFY(!part.intersects(avatar));
        QCOMPARE(part.center().x() > avatar.center().x(), direction == Qt::LeftToRight);
    }
    QVERIFY(!row.nameRect().intersects(row.lastActivityRect()));
    if (admin) {
        QVERIFY(row.rect().contains(row.badgeRect()));
        QVERIFY(!row.badgeRect().intersects(row.nameRect()));
        // The badge follows the name's end.
        QCOMPARE(row.badgeRect().center().x() > row.nameRect().center().x(), direction == Qt::LeftToRight);
    }
}

// The pointer over a row fades its tint in and out again.
void tst_GroupMembers::hoverFadesTheTint()
{
    ManualAnimationClock clock;
    ChatMember row(nullptr);
    row.resize(300, ChatMember::rowHeight());
    row.show();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&row, &enter);
    clock.advanceBy(ChatMember::kHoverMs / 2);
    QVERIFY(row.hoverOpacity() > 0 && row.hoverOpacity() < ChatMember::kHoverOpacity);
    clock.advanceBy(ChatMember::kHoverMs);
    QCOMPARE(row.hoverOpacity(), ChatMember::kHoverOpacity);
    QVERIFY(paintedPixels(row, QRect(row.width() / 2, 0, 1, 1)) > 0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    clock.advanceBy(ChatMember::kHoverMs * 2);
    QCOMPARE(row.hoverOpacity(), 0.0);
    QCOMPARE(paintedPixels(row, QRect(row.width() / 2, 0, 1, 1)), 0);
}

// A member's menu opens under his row, not over its last-seen line, and stands out from the
// white page by a frame; before it opened at the click over the row, white on white.
void tst_GroupMembers::memberMenuIsFramedAndLeavesTheRowReadable()
{
    qApp->setStyleSheet(ThemeHandler::instance()->styleSheet());
    list()->setGroupinfoMembers(memberSet(team()));
    ChatMember *row = list()->memberRows().first();
    QTRY_VERIFY(row->isVisible());
    const QPoint click(row->width() / 2, row->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, click, row->mapToGlobal(click));
    QCoreApplication::sendEvent(row, &event);
    QMenu *menu = row->contextMenu();
    QTRY_VERIFY(menu->isVisible());
    const QRect rowOnScreen(row->mapToGlobal(QPoint(0, 0)), row->size());
    QVERIFY2(!menu->geometry().intersects(rowOnScreen),
             qPrintable(QStringLiteral("menu at %1,%2 %3x%4 over the row at %5,%6 %7x%8")
                                .arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height())
                                .arg(rowOnScreen.x()).arg(rowOnScreen.y()).arg(rowOnScreen.width()).arg(rowOnScreen.height())));
    const QImage drawn = menu->grab().toImage();
    const QColor edge = drawn.pixelColor(0, drawn.height() / 2);
    const QColor inside = drawn.pixelColor(drawn.width() / 2, 2);
    QVERIFY2(!WidgetPixels::near(edge, inside, 20), qPrintable(WidgetPixels::argb(edge) + QLatin1Char(' ') + WidgetPixels::argb(inside)));
    menu->hide();
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(tst_GroupMembers)
#include "tst_groupmembers.moc"
