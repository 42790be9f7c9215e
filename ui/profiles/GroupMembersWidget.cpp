#include "profiles/GroupMembersWidget.h"

#include "appearance/LanguageManager.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/SearchBar.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/conversation/GroupChangeRoleRequest.h"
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
// The not-found label leads the members layout; rows follow it.
const int kFirstRowIndex = 1;

} // namespace

GroupMembersWidget::GroupMembersWidget(QWidget *parent)
    : QWidget(parent)
    , m_adminsLayout(new QVBoxLayout)
    , m_membersLayout(new QVBoxLayout)
    , m_rows(this, m_adminsLayout, m_membersLayout, [this](ChatMember *row) { wireRow(row); })
{
    LanguageManager::setLayoutDirection(this);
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

    m_scrollArea = new CustomScrollArea(this, true);
    auto *content = new QWidget(m_scrollArea);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    content->setPalette(palette);

    m_notFound = new QLabel(tr("_notFound"), content);
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setEnabled(false);
    m_notFound->setFixedHeight(scale(kNotFoundHeight));
    m_notFound->hide();

    for (QVBoxLayout *list : {m_adminsLayout, m_membersLayout}) {
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
    }
    m_membersLayout->addWidget(m_notFound);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->setAlignment(Qt::AlignTop);
    contentLayout->addLayout(m_adminsLayout);
    contentLayout->addLayout(m_membersLayout);
    contentLayout->addStretch();
    m_scrollArea->setWidget(content);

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
    m_group = info;
}

void GroupMembersWidget::wireRow(ChatMember *row)
{
    connect(row, &ChatMember::chatMemberDelete, this, &GroupMembersWidget::chatMemberDeleteClicked);
    connect(row, &ChatMember::openProfile, this, &GroupMembersWidget::openProfile);
}

GroupMemberRows::Changes GroupMembersWidget::setGroupinfoMembers(GroupInfoMembers members)
{
    // A set that comes during a search is applied to the two lists and filtered again, so
    // rows leave and join the lists they belong to.
    const QString keyword = m_keyword;
    if (!keyword.isEmpty())
        searchString(QString());
    const GroupMemberRows::Changes changes = m_rows.apply(members.members());
    if (!keyword.isEmpty())
        searchString(keyword);
    return changes;
}

QList<ChatMember *> GroupMembersWidget::adminRows() const
{
    return GroupMemberRows::rows(m_adminsLayout);
}

QList<ChatMember *> GroupMembersWidget::memberRows() const
{
    return GroupMemberRows::rows(m_membersLayout);
}

void GroupMembersWidget::removeMemberRow(QString id)
{
    m_rows.deleteRowIn(m_membersLayout, id);
}

void GroupMembersWidget::removeAdminRow(QString id)
{
    m_rows.deleteRowIn(m_adminsLayout, id);
}

void GroupMembersWidget::clearMembers()
{
    m_rows.clear();
}

void GroupMembersWidget::chatMemberDeleteClicked(QString userID)
{
    emit command(CMD_GroupRemoveMember,
                 QVariant::fromValue(GroupChangeRoleRequest(m_group.groupJID(), userID, MemberRole::None)));
    m_rows.remove(userID);
    emit memberRemoved(userID);
}

void GroupMembersWidget::searchString(QString keyword)
{
    m_keyword = keyword;
    if (keyword.isEmpty()) {
        for (ChatMember *row : memberRows()) {
            if (row->isAdmin()) {
                m_membersLayout->removeWidget(row);
                m_adminsLayout->addWidget(row);
            }
        }
        for (QVBoxLayout *list : {m_adminsLayout, m_membersLayout}) {
            for (ChatMember *row : GroupMemberRows::rows(list))
                row->show();
        }
        m_notFound->hide();
        return;
    }
    int index = kFirstRowIndex;
    for (ChatMember *row : adminRows()) {
        m_adminsLayout->removeWidget(row);
        m_membersLayout->insertWidget(index++, row);
    }
    const QString lower = keyword.toLower();
    bool any = false;
    for (ChatMember *row : memberRows()) {
        const bool match = row->name().toLower().contains(lower);
        // Only rows that change: a thousand show and hide calls per key would each relayout.
        if (row->isHidden() == match)
            row->setVisible(match);
        any = any || match;
    }
    m_notFound->setVisible(!any);
}

void GroupMembersWidget::openProfile(QString id)
{
    emit command(CMD_UserOpenProfile, QVariant(id));
}

void GroupMembersWidget::clearAndFocusSearchBar()
{
    m_searchBar->clearAndFocus();
}
