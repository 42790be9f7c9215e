/*
 * Builds and runs the two-page profile of a group. The constructor makes the widgets, lays them
 * out and moves the inherited header and scroll area into a sliding stack that also holds the
 * member list. setGroupInfo() stores the record in m_group, from which later slots take the
 * group's id; setGroupinfoMembers() then fills the rows here and in the member list, if the set is
 * of the same group. User actions leave as command() signals, but leaving and clearing the history
 * first ask through the shared warning, whose answer comes back with the applicator of its
 * question.
 */
#include "profiles/GroupProfile.h"

#include "kit/CustomScrollArea.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/LanguageManager.h"
#include "kit/RowColumn.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "media/AvatarViewer.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/command/GroupAddMemberPair.h"
#include "profiles/ChatMember.h"
#include "profiles/EditGroup.h"
#include "profiles/GroupMemberRoles.h"
#include "profiles/GroupMembersWidget.h"
#include "profiles/ProfileHeader.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>

namespace {

const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kAccentText[] = "AccentColoredText";
const char kSearchIcon[] = ":/Images/ic_search.png";
// The page's size before the controller bounds it.
const QSize kInitialSize(390, 570);
const int kPrimaryRole = 1;
const int kWarningRole = 4;
const int kSlideMs = 250;
const int kSearchIconSide = 24;
// Stack indexes, fixed by the order in which buildStack() adds the pages: 0 is the header with the
// scroll area, 1 the member list.
const int kMainPage = 0;
const int kSearchPage = 1;

// Margins and spacing are zero, so gaps between the items are added by hand with addSpacing(). The
// layout comes back without a parent; the layout or widget it is put into takes ownership.
QVBoxLayout *column()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

const QString GroupProfile::kLeaveApplicator = QStringLiteral("DeleteGroupList");
const QString GroupProfile::kDeleteHistoryApplicator = QStringLiteral("DeleteHistory");

// m_placed is built from m_memberColumn and m_rows from both, so the class must keep declaring
// them in that order. wireRow(), called through the lambda, connects rows to m_memberList, which
// therefore has to exist before any row is made.
GroupProfile::GroupProfile(QWidget *parent)
    : ProfilePage(scale(kInitialSize), parent)
    , m_memberList(new GroupMembersWidget(this))
    , m_editor(new EditGroup(this))
    , m_memberColumn(new RowColumn(scrollArea(), ChatMember::rowHeight()))
    , m_placed(m_memberColumn)
    , m_rows(m_memberColumn, m_placed.placement(), [this](ChatMember *row) { wireRow(row); })
{
    m_rows.setSelfName(tr("_you"));
    QWidget *page = content();
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);

    m_edit = new QtMaterialFlatButton(tr("_EditGroup"), kPrimaryRole, this);
    m_edit->setFont(font);
    setScaledMargins(m_edit, 10, 15);
    m_edit->hide();
    header()->addWidget(m_edit);
    connect(m_edit, &QAbstractButton::clicked, this, &GroupProfile::EditGroupPressed);
    // The frame's own connection hides the page already; the back slot is the page's.
    connect(header(), &ProfileHeader::backClicked, this, &GroupProfile::backButtonPressed);

    m_name = new FlatTextArea(page, true);
    m_name->setFont(Fonts::getFont(TITLE_FONT_SIZE, true));
    m_name->setObjectName(QLatin1String(kPrimaryText));
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_memberCount = makeLabel(QString(), kSecondaryText);
    m_descriptionTitle = makeLabel(tr("_GroupDescription"), kSecondaryText);
    m_description = makeDescription(font);
    m_mediaTitle = makeLabel(tr("_Media"), kPrimaryText);
    insetLikeButtons(m_mediaTitle);

    m_avatar = new AvatarViewer(page);
    m_avatar->setAvatarSize(QSize(scale(PROFILE_AVATAR_SIZE), scale(PROFILE_AVATAR_SIZE)));
    m_avatar->setConversationType(ConversationType::Group);
    connect(m_avatar, &AvatarViewer::onClick, this, &GroupProfile::avatarClicked);

    m_pictures = makeButton(tr("_PictureAndMovie"), kPrimaryRole);
    m_voices = makeButton(tr("_Voices"), kPrimaryRole);
    m_links = makeButton(tr("_Linkes"), kPrimaryRole);
    m_deleteHistory = makeButton(tr("_DeleteChatHistory"), kWarningRole);
    m_reportAbuse = makeButton(tr("_ReportAbuse"), kWarningRole);
    for (QtMaterialFlatButton *button : {m_pictures, m_voices, m_links, m_deleteHistory, m_reportAbuse})
        button->setEnabled(false);
    connect(m_deleteHistory, &QAbstractButton::clicked, this, &GroupProfile::DeleteHistoryPressed);
    m_leave = makeButton(tr("_DeleteGroupList"), kWarningRole);
    m_leave->setOverlayStyle(1);
    connect(m_leave, &QAbstractButton::clicked, this, &GroupProfile::DeleteGroupListPressed);
    m_addManager = makeButton(tr("_AddManager"), kPrimaryRole);
    m_addManager->hide();
    connect(m_addManager, &QAbstractButton::clicked, this, &GroupProfile::AddManagerPressed);

    m_mute = new QtMaterialCheckBox(page);
    m_mute->setText(tr("_ReceivemuteCheckBox"));
    m_mute->setFont(font);
    m_mute->setIconSize(scale(20));
    m_mute->setLabelPosition(LanguageManager::instance()->language() == LanguageManager::Persian ? 0 : 1);
    connect(m_mute, &QtMaterialCheckBox::mousepressed, this, &GroupProfile::muteCheckBoxClicked);

    // The group link has no server behind it: the row stays hidden and empty.
    m_groupLinkTitle = makeButton(tr("_GroupLink"), kPrimaryRole);
    m_link = makeButton(QString(), kPrimaryRole);
    m_link->setObjectName(QLatin1String(kAccentText));
    m_deleteLink = makeButton(tr("_DeleteLink"), kWarningRole);
    m_createLink = makeButton(tr("_CreateNewLink"), kPrimaryRole);
    for (QtMaterialFlatButton *button : {m_groupLinkTitle, m_link, m_deleteLink, m_createLink})
        button->hide();

    m_membersTitle = makeLabel(tr("_GroupMembers"), kPrimaryText);
    // AlignAbsolute keeps the title on the right in a right-to-left layout too, where Qt would
    // otherwise mirror AlignRight.
    m_membersTitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_search = new QtMaterialIconButton(QLatin1String(kSearchIcon), page);
    m_search->setIconSize(scale(QSize(kSearchIconSide, kSearchIconSide)));
    m_search->setFixedSize(scale(QSize(kSearchIconSide, kSearchIconSide)));
    m_search->setRole(kPrimaryRole);
    connect(m_search, &QAbstractButton::clicked, this, &GroupProfile::showSearchPage);

    // A child widget is shown together with its parent unless it was hidden explicitly; the editor
    // waits for EditGroupPressed().
    m_editor->hide();
    connect(m_editor, &EditGroup::groupInfoChanged, this, &GroupProfile::GroupInfoEdited);
    connect(m_memberList, &GroupMembersWidget::changeState, this, &GroupProfile::showMainPage);
    connect(m_memberList, &GroupMembersWidget::command, this, &GroupProfile::command);
    // A member removed on either page leaves both.
    connect(m_memberList, &GroupMembersWidget::memberRemoved, this, [this](const QString &id) { m_rows.remove(id); });
    // The restored member goes through the same apply() as a full member set, so one path places
    // the rows in both cases.
    connect(m_memberList, &GroupMembersWidget::memberRestored, this,
            [this](const GroupMember &member) { m_placed.apply(m_rows, m_rows.setWith(member)); });

    page->setLayout(buildContent());
    buildStack();
}

GroupProfile::~GroupProfile() = default;

// Stacks four blocks with spacer widgets between them: identity, media, actions and members. The
// closing stretch takes the height left over, which keeps the blocks of a short page at the top.
QLayout *GroupProfile::buildContent()
{
    QWidget *page = content();
    auto *nameColumn = column();
    nameColumn->addSpacing(scale(18));
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_memberCount);
    nameColumn->addSpacing(scale(18));
    auto *identityRow = new QHBoxLayout;
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->addSpacing(scale(15));
    identityRow->addWidget(m_avatar);
    identityRow->addSpacing(scale(20));
    identityRow->addLayout(nameColumn);
    QVBoxLayout *descriptionRow = captionOver(m_descriptionTitle, m_description);
    descriptionRow->setContentsMargins(scale(15), 0, scale(15), 0);
    auto *identity = column();
    identity->addSpacing(scale(8));
    identity->addLayout(identityRow);
    identity->addSpacing(scale(24));
    identity->addLayout(descriptionRow);

    auto *media = column();
    media->addWidget(m_mediaTitle);
    media->addSpacing(scale(6));
    for (QtMaterialFlatButton *button : {m_pictures, m_voices, m_links})
        media->addLayout(startRow(button));
    media->addSpacing(scale(8));

    auto *linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(m_link);
    linkRow->addStretch();
    linkRow->addWidget(m_deleteLink);
    linkRow->addSpacing(scale(20));
    linkRow->addWidget(m_createLink);
    auto *actions = column();
    actions->addSpacing(scale(8));
    actions->addLayout(startRow(m_mute, 10));
    actions->addLayout(startRow(m_groupLinkTitle));
    actions->addLayout(linkRow);
    for (QtMaterialFlatButton *button : {m_addManager, m_deleteHistory, m_reportAbuse, m_leave})
        actions->addLayout(startRow(button));
    actions->addSpacing(scale(8));

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(scale(10), 0, scale(10), 0);
    titleRow->addWidget(m_membersTitle);
    titleRow->addStretch();
    titleRow->addWidget(m_search);
    auto *members = column();
    members->addLayout(titleRow);
    members->addWidget(m_memberColumn);
    members->addSpacing(scale(10));

    auto *layout = column();
    layout->addLayout(identity);
    layout->addWidget(new GraphicalSpacerWidget(page));
    layout->addLayout(media);
    layout->addWidget(new GraphicalSpacerWidget(page));
    layout->addLayout(actions);
    layout->addWidget(new GraphicalSpacerWidget(page));
    layout->addLayout(members);
    layout->addStretch();
    return layout;
}

void GroupProfile::buildStack()
{
    // The frame's header and scroll area become the first page of a stack whose second
    // page is the member list.
    auto *frame = qobject_cast<QVBoxLayout *>(layout());
    // The cast needs ProfilePage to use a QVBoxLayout; another kind would give null. The margins
    // are read before they are zeroed and go to the main page, so that they don't inset the member
    // list as well.
    const QMargins margins = frame->contentsMargins();
    // removeWidget() only takes the widgets out of the layout; they stay children of the page
    // until mainLayout adopts them below, and header() and scrollArea() go on returning them.
    frame->removeWidget(header());
    frame->removeWidget(scrollArea());
    frame->setContentsMargins(0, 0, 0, 0);

    m_stack = new SlidingStackedWidget(this);
    m_stack->setSpeed(kSlideMs);
    m_stack->setAnimation(QEasingCurve::InOutQuad);
    m_mainPage = new QWidget(m_stack);
    auto *mainLayout = new QVBoxLayout(m_mainPage);
    mainLayout->setContentsMargins(margins);
    mainLayout->addWidget(header());
    mainLayout->addWidget(scrollArea());
    m_stack->addWidget(m_mainPage);
    m_stack->addWidget(m_memberList);
    m_stack->setCurrentIndex(kMainPage);
    frame->addWidget(m_stack);
}

// Removals asked for on this page go through m_memberList too, because its queue of pending
// removals is matched to the answers by order; a second sender would upset that order.
void GroupProfile::wireRow(ChatMember *row)
{
    connect(row, &ChatMember::openProfile, this, &GroupProfile::openProfile);
    // The list sends the removal and tells both pages to drop the row.
    connect(row, &ChatMember::chatMemberDelete, m_memberList, &GroupMembersWidget::chatMemberDeleteClicked);
}

void GroupProfile::setGroupInfo(const GroupInfo &group)
{
    // A refresh of the same group, say after a rename, keeps its rows. For another group both
    // lists are emptied first, or the old members would stand under the new name until the next
    // member set came.
    if (group.groupJID() != m_group.groupJID()) {
        m_rows.clear();
        m_memberList->clearMembers();
    }
    m_group = group;
    m_memberList->setGroupInfo(group);
    m_rows.setMyRole(group.myRole());
    m_memberList->setMyRole(group.myRole());

    m_name->setText(group.groupName());
    // Has to follow setText(): the limit is the height the new name asks for, so the text area
    // grows no taller than that.
    m_name->setMaximumHeight(m_name->sizeHint().height());
    m_avatar->setUserId(group.groupJID());
    m_avatar->setAvatarUrl(group.groupAvatarThumbnailURL());

    m_edit->setVisible(GroupMemberRoles::editsGroup(group.myRole()));
    m_addManager->hide();
    // The number is written in front, and tr() gets the same count to choose the plural form: 12
    // members give "12 " followed by the translated word.
    m_memberCount->setText(QString::number(group.membersCount()) + QLatin1Char(' ')
                           + tr("_Member", nullptr, group.membersCount()));

    const bool hasDescription = !group.description().isEmpty();
    // An empty description hides both the caption and the area; the earlier text stays in the
    // hidden area until another description replaces it.
    if (hasDescription)
        m_description->setText(group.description());
    m_description->setVisible(hasDescription);
    m_descriptionTitle->setVisible(hasDescription);
    // The box stands for notifications, the opposite of mute: mute false ticks it.
    m_mute->setChecked(!group.mute());
}

void GroupProfile::prepareShow()
{
    if (!m_group.removed())
        emit command(CMD_GroupMembersInfo, QVariant(m_group.groupJID()));
    m_stack->setCurrentIndex(kMainPage);
    // The search waits out of sight until asked for; the keyboard is the page's, so Escape
    // closes it without a click first.
    m_memberList->clearSearchBar();
    setFocus(Qt::OtherFocusReason);
    scrollArea()->verticalScrollBar()->setValue(0);
}

GroupMemberRows::Changes GroupProfile::setGroupinfoMembers(const GroupInfoMembers &members)
{
    // Comparing ids alone could let a set with a blank id match a page that has no group yet,
    // hence the first test. A set that arrives after the page moved on to another group is dropped
    // and reports no changes.
    if (m_group.isEmpty() || members.groupInfo().groupJID() != m_group.groupJID())
        return {};
    // Both pages get the set, but the changes returned are those of this page's column.
    m_memberList->setGroupinfoMembers(members);
    return m_placed.apply(m_rows, members.members());
}

void GroupProfile::setMuteStatus(const ConversationMuteStatusUpdate &update)
{
    if (m_group.isEmpty() || !update.concerns(ConversationType::Group, m_group.groupJID()))
        return;
    // The record follows the box, because groupInfo() and the editor are given m_group as it
    // stands.
    m_group.setMute(update.muteStatus());
    m_mute->setChecked(!update.muteStatus());
}

void GroupProfile::groupEditResult(int code)
{
    if (m_editor)
        m_editor->setEditResult(code);
}

void GroupProfile::backButtonPressed()
{
    hide();
}

void GroupProfile::EditGroupPressed()
{
    m_editor->setGroupInfo(m_group);
    // The avatar's pixmap is handed over only when both addresses are set. Otherwise the editor
    // gets an empty pixmap, so that whatever the avatar shows for a group without a picture isn't
    // taken for one.
    const bool hasPicture = !m_group.groupAvatarThumbnailURL().isEmpty() && !m_group.groupAvatarURL().isEmpty();
    m_editor->setGroupAvatar(hasPicture ? m_avatar->avatarPixmap() : QPixmap());
    showDialog(m_editor);
}

void GroupProfile::GroupInfoEdited(GroupInfo newInfo)
{
    // The page changes when the core's refreshed record comes back.
    emit command(CMD_GroupEdit, QVariant::fromValue(newInfo));
}

void GroupProfile::AddManagerPressed()
{
}

void GroupProfile::AddContactPressed()
{
}

void GroupProfile::ignorClicked()
{
}

// Adding admins and adding members carry the same payload, the group's id and the chosen ids, and
// differ only in the command. The parameter hides the signal of the same name, hence this->command
// in the emit.
void GroupProfile::emitAddPair(Command command, const QList<QString> &ids)
{
    GroupAddMemberPair pair;
    pair.setGroupId(m_group.groupJID());
    pair.setMembers(ids);
    emit this->command(command, QVariant::fromValue(pair));
}

void GroupProfile::selectedAdmin(QList<QString> ids)
{
    emitAddPair(CMD_GroupAddAdmin, ids);
}

void GroupProfile::selectedNormalUser(QList<QString> ids)
{
    emitAddPair(CMD_GroupAddMember, ids);
}

void GroupProfile::muteCheckBoxClicked()
{
    // Ticked means not muted: if the box reads unticked here, mute becomes true and the command
    // carries true. m_group is changed first because the update takes its value from there; it
    // doesn't wait for an answer.
    m_group.setMute(!m_mute->isChecked());
    emit command(CMD_MuteConversation, QVariant::fromValue(ConversationMuteStatusUpdate::madeNow(
                                           ConversationType::Group, m_group.groupJID(), m_group.mute())));
}

void GroupProfile::avatarClicked()
{
    // Without a full-size picture a click opens nothing, even if there is a thumbnail.
    const QString fullUrl = m_group.groupAvatarURL();
    if (fullUrl.isEmpty())
        return;
    showPicture(m_group.groupAvatarThumbnailURL(), fullUrl);
}

void GroupProfile::openProfile(QString id)
{
    emit command(CMD_UserOpenProfile, QVariant(id));
}

void GroupProfile::changeState(int state)
{
    // The state is a stack index: 0 for the main page, 1 for the member list.
    m_stack->slideInIdx(state);
}

void GroupProfile::showSearchPage()
{
    m_memberList->clearAndFocusSearchBar();
    m_stack->slideInIdx(kSearchPage);
}

void GroupProfile::showMainPage()
{
    // Reset before the slide begins, so the main page comes in already at its top.
    scrollArea()->verticalScrollBar()->setValue(0);
    m_stack->slideInIdx(kMainPage);
}

void GroupProfile::askWarning(const QString &text, const QString &applicator)
{
    PopUpWarning *warning = PopUpWarning::instance();
    PopUpWarning::showWarning(text, applicator, false, PopUpWarning::NoYesButtons);
    // Asking again before an answer must not connect twice, or one Yes would send its command
    // twice; UniqueConnection refuses the duplicate.
    connect(warning, &PopUpWarning::popUpresponse, this, &GroupProfile::warningPopupResponse, Qt::UniqueConnection);
    showDialog(warning);
}

void GroupProfile::DeleteHistoryPressed()
{
    askWarning(tr("_DeleteHistoryWarningMessage"), kDeleteHistoryApplicator);
}

void GroupProfile::DeleteGroupListPressed()
{
    // Its own question: the user confirms leaving, not only clearing the history.
    askWarning(tr("_LeaveGroupWarningMessage"), kLeaveApplicator);
}

void GroupProfile::warningPopupResponse(PopUpWarning::response res, QString applicator)
{
    // The warning is shared: whatever the answer, this page listens to it no longer.
    disconnect(PopUpWarning::instance(), nullptr, this, nullptr);
    if (res != PopUpWarning::Yes)
        return;
    // Leaving also closes the page, while clearing the history keeps it open. An applicator that
    // belongs to neither question does nothing.
    if (applicator == kLeaveApplicator) {
        emit command(CMD_GroupLeave, QVariant(m_group.groupJID()));
        hide();
    } else if (applicator == kDeleteHistoryApplicator) {
        emit command(CMD_GroupDeleteHistory, QVariant(m_group.groupJID()));
    }
}

// The base class isn't called: QWidget's handler would ignore a key it doesn't use, and Qt would
// then offer it to the parent widget.
void GroupProfile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    // Other keys stop here: they belong to no control behind the page.
    event->accept();
}
