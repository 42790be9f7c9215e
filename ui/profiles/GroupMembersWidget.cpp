/*
 * The searchable list of a group's members, with removal that takes effect before the service has
 * answered. Member sets go through m_placed, which has m_rows update the rows and then lists them
 * in the column under the current keyword. A row's signals come back through wireRow and leave as
 * commands. A removal takes the row away at once and queues a copy of the member; removalAnswered
 * consumes the queue in order and brings the member back after a refusal.
 */
#include "profiles/GroupMembersWidget.h"

#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/RowColumn.h"
#include "kit/SearchBar.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/command/GroupChangeRoleRequest.h"
#include "profiles/ChatMember.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const char kArrowRight[] = ":/Images/arrow_right.png";
const char kArrowLeft[] = ":/Images/arrow_left.png";
const char kTitleStyle[] = "PrimaryColoredText";
const char kSearchBarName[] = "SearchBarFocusOut";
const int kPrimaryRole = 1;
const int kBackSide = 32;
const int kTitleFont = 28;
const int kAddContactFont = 22;
const int kSearchHeight = 32;
const int kNotFoundHeight = 45;
const int kOuterMargin = 4;
const int kSearchGap = 14;
const int kSearchSide = 15;
const int kSearchBottom = 8;

} // namespace

// Each of these initialisers uses the one before it, and C++ runs them in the order the class
// declares the members, so that order has to match.
GroupMembersWidget::GroupMembersWidget(QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(new CustomScrollArea(this, true))
    , m_column(new RowColumn(m_scrollArea, ChatMember::rowHeight()))
    , m_placed(m_column)
    , m_rows(m_column, m_placed.placement(), [this](ChatMember *row) { wireRow(row); })
{
    // Has to precede the layoutDirection() query below, which picks the arrow of the back button.
    LanguageManager::setLayoutDirection(this);
    // Set ahead of the first member set, as rows already filled would not pick up the name.
    m_rows.setSelfName(tr("_you"));

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_back = new QtMaterialIconButton(QLatin1String(rightToLeft ? kArrowRight : kArrowLeft), this);
    m_back->setIconSize(scale(QSize(kBackSide, kBackSide)));
    m_back->setFixedSize(scale(QSize(kBackSide, kBackSide)));
    m_back->setRole(kPrimaryRole);
    connect(m_back, &QAbstractButton::clicked, this, &GroupMembersWidget::changeState);

    m_title = new QLabel(tr("_GroupMembers"), this);
    m_title->setObjectName(QLatin1String(kTitleStyle));
    m_title->setFont(Fonts::getFont(scale(kTitleFont), false));

    m_addContact = new QtMaterialFlatButton(tr("_AddContact"), kPrimaryRole, this);
    m_addContact->setFont(Fonts::getFont(scale(kAddContactFont), false));
    m_addContact->setEnabled(false);
    m_addContact->hide();

    m_searchBar = new SearchBar(this);
    m_searchBar->setObjectName(QLatin1String(kSearchBarName));
    m_searchBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_searchBar->setFixedHeight(scale(kSearchHeight));
    connect(m_searchBar, &SearchBar::textChanged, this, &GroupMembersWidget::searchString);

    QPalette palette = m_column->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    m_column->setPalette(palette);
    m_notFound = new QLabel(tr("_notFound"), m_column);
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setEnabled(false);
    m_notFound->setFixedHeight(scale(kNotFoundHeight));
    m_notFound->hide();
    m_column->setHeader(m_notFound);
    // The scroll area then leaves the column's size alone, which is why the resized handler below
    // has to set its width.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setWidget(m_column);
    // The column spans the view; its height follows its rows.
    connect(m_scrollArea, &CustomScrollArea::resized, m_column,
            [this] { m_column->setFixedWidth(m_scrollArea->viewport()->width()); });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_back);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_addContact);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(scale(kSearchSide), 0, scale(kSearchSide), scale(kSearchBottom));
    searchRow->addWidget(m_searchBar);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(header);
    top->addSpacing(scale(kSearchGap));
    top->addLayout(searchRow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    layout->addLayout(top);
    layout->addWidget(m_scrollArea);
}

void GroupMembersWidget::setMyRole(int role)
{
    m_rows.setMyRole(role);
}

void GroupMembersWidget::setGroupInfo(GroupInfo info)
{
    // The id of this record is stamped on each removal and checked when its answer comes, so it
    // has to name the group whose members are listed.
    m_group = info;
}

void GroupMembersWidget::showNotFound()
{
    // Needs a keyword as well as an empty column, so a group without rows does not claim a failed
    // search. It reads the listed count, hence the calls after the column has been relisted.
    m_notFound->setVisible(!m_placed.keyword().isEmpty() && m_column->count() == 0);
}

void GroupMembersWidget::wireRow(ChatMember *row)
{
    connect(row, &ChatMember::chatMemberDelete, this, &GroupMembersWidget::chatMemberDeleteClicked);
    connect(row, &ChatMember::openProfile, this, &GroupMembersWidget::openProfile);
}

GroupMemberRows::Changes GroupMembersWidget::setGroupinfoMembers(GroupInfoMembers members)
{
    // Goes through m_placed, not straight to m_rows, which would relist the column for each
    // newcomer.
    const GroupMemberRows::Changes changes = m_placed.apply(m_rows, members.members());
    showNotFound();
    return changes;
}

QList<ChatMember *> GroupMembersWidget::adminRows() const
{
    // A search is reported as a single list: with 2 admins and 5 members the two getters return 2
    // and 5 rows without a keyword, but 0 and 7 with one. The keyword does not filter them;
    // listedRows gives the matches.
    return m_placed.keyword().isEmpty() ? m_placed.adminOrder() : QList<ChatMember *>();
}

QList<ChatMember *> GroupMembersWidget::memberRows() const
{
    return m_placed.keyword().isEmpty() ? m_placed.memberOrder() : m_placed.adminOrder() + m_placed.memberOrder();
}

QList<ChatMember *> GroupMembersWidget::listedRows() const
{
    return m_placed.listedRows();
}

void GroupMembersWidget::removeMemberRow(QString id)
{
    m_rows.deleteRow(id, false);
}

void GroupMembersWidget::removeAdminRow(QString id)
{
    m_rows.deleteRow(id, true);
}

void GroupMembersWidget::clearMembers()
{
    m_rows.clear();
}

void GroupMembersWidget::chatMemberDeleteClicked(QString userID)
{
    // Kept for a refusal; an id in neither table is kept empty, so the answers stay in step.
    const GroupMember member = m_rows.admins().value(userID, m_rows.members().value(userID));
    // Queued before the command goes out, so that an answer given during the emit already finds
    // its entry. The copy also has to be taken before m_rows.remove below drops the member from
    // his table.
    m_pendingRemovals.append({m_group.groupJID(), member});
    emit command(CMD_GroupRemoveMember,
                 QVariant::fromValue(GroupChangeRoleRequest(m_group.groupJID(), userID, MemberRole::None)));
    // Done without waiting for the answer; a refusal is undone in removalAnswered.
    m_rows.remove(userID);
    emit memberRemoved(userID);
}

// An answer carries no id, so it belongs to the oldest open removal. If A and then B are removed
// and the answers are a refusal and an acceptance, A comes back and B stays out.
void GroupMembersWidget::removalAnswered(bool accepted)
{
    // An answer with no open removal is ignored.
    if (m_pendingRemovals.isEmpty())
        return;
    // Taken out before the checks, so an answer that restores nothing still uses up its entry and
    // the next one meets the right member.
    const PendingRemoval removal = m_pendingRemovals.takeFirst();
    // Nothing is restored for an id that was in neither table, or when another group is shown by
    // now; that member does not belong in the present list.
    if (accepted || removal.member.username().isEmpty() || removal.groupId != m_group.groupJID())
        return;
    // The other members are compared with their own records and stay untouched. The restored one
    // is a newcomer to the tables, so his new row stands at the end of his list, not at its former
    // place.
    m_placed.apply(m_rows, m_rows.setWith(removal.member));
    showNotFound();
    emit memberRestored(removal.member);
}

void GroupMembersWidget::searchString(QString keyword)
{
    // Relists the column at once, so the count showNotFound reads next is that of the new keyword.
    m_placed.setKeyword(keyword);
    showNotFound();
}

void GroupMembersWidget::openProfile(QString id)
{
    emit command(CMD_UserOpenProfile, QVariant(id));
}

void GroupMembersWidget::clearSearchBar()
{
    m_searchBar->clear();
}

void GroupMembersWidget::clearAndFocusSearchBar()
{
    m_searchBar->clearAndFocus();
}
