/*
 * Runs a channel's profile page and stands between its popups and the rest of the program. A
 * channel record enters through setChannelInfo or updateChannelInfo, and apply copies it to
 * m_channel, the widgets and the popups. What the user does leaves as a command; the follower list
 * sends member records without a channel, and the page adds the id. Answers come back to
 * setMemberProfile, memberRemoved, memberRoleChanged and muteStatusChanged, which drop those for
 * another channel. Member pages are asked for at m_memberOffset, and m_firstPagePending and
 * m_nextPagePending say which request a reply belongs to.
 */
#include "profiles/ChannelProfileAdmin.h"

#include "kit/DialogManager.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/AvatarViewer.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/ChannelMemberAdd.h"
#include "model/entity/ChannelMembersRequest.h"
#include "profiles/ChannelAddMember.h"
#include "profiles/ChannelManagement.h"
#include "profiles/ChannelMemberViewer.h"
#include "profiles/EditChannel.h"
#include "profiles/EditorLook.h"
#include "profiles/ProfileHeader.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTextDocument>

namespace {

const QSize kInitialSize(390, 750);
const int kAvatarSize = 120;
const int kRowHeight = 60;
const int kSideMargin = 15;
const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kAccentText[] = "AccentColoredText";
const char kDisabledText[] = "DisableLink";

void setButtonMargins(QWidget *button)
{
    button->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
}

} // namespace

ChannelProfileAdmin::ChannelProfileAdmin(QWidget *parent)
    : ProfilePage(scale(kInitialSize), parent)
    , m_sideMargin(scale(kSideMargin))
{
    connect(header(), &ProfileHeader::backClicked, this, &ChannelProfileAdmin::backButtonPressed);
    QWidget *page = content();
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    const QFont largeFont = Fonts::getFont(TITLE_FONT_SIZE, true);

    m_avatar = new AvatarViewer(page);
    m_avatar->setAvatarSize(QSize(scale(kAvatarSize), scale(kAvatarSize)));
    m_avatar->setUserId(QStringLiteral("0"));
    m_avatar->setConversationType(ConversationType::Channel);
    connect(m_avatar, &AvatarViewer::onClick, this, &ChannelProfileAdmin::avatarClicked);

    m_name = new FlatTextArea(page, true);
    m_name->setFont(largeFont);
    m_name->setObjectName(QLatin1String(kPrimaryText));
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_membersCount = makeLabel(QString(), kSecondaryText);

    m_addMembers = new QtMaterialFlatButton(tr("_AddMembers"), 1, page);
    m_addMembers->setFont(largeFont);
    m_addMembers->setOverlayStyle(1);
    m_addMembers->setBackgroundMode(Qt::OpaqueMode);
    m_addMembers->setFixedSize(scale(140), scale(34));
    setButtonMargins(m_addMembers);
    connect(m_addMembers, &QAbstractButton::clicked, this, &ChannelProfileAdmin::addMemberPressed);

    m_descriptionTitle = makeLabel(tr("_ChannelDescription"), kSecondaryText);
    m_description = makeDescription(font);
    m_linkTitle = makeLabel(tr("_ChannelURL"), kPrimaryText);
    m_link = makeLabel(QString(), kAccentText);
    // The channel's id is typed back as it is written: its digits stay Latin.
    m_link->setFont(Fonts::getEngNumFont(NORMAL_FONT_SIZE, false));
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);

    for (const char *key : {QT_TR_NOOP("_Media"), QT_TR_NOOP("_PictureAndMovie"), QT_TR_NOOP("_Voices"),
                            QT_TR_NOOP("_Linkes")})
        m_mediaLabels << makeLabel(tr(key), kDisabledText);

    m_notifications = new QtMaterialCheckBox(page);
    m_notifications->setText(tr("_Notices"));
    m_notifications->setFont(font);
    EditorLook::styleCheckBox(m_notifications);
    // The signal used here has to be one that setChecked does not raise: apply and
    // muteStatusChanged set the box from code, and each would otherwise send a mute command back
    // out.
    connect(m_notifications, &QtMaterialCheckBox::mousepressed, this, &ChannelProfileAdmin::changeNotifState);
    m_seeFollowers = makeButton(tr("_SeeFollowers"));
    connect(m_seeFollowers, &QAbstractButton::clicked, this, &ChannelProfileAdmin::watchFollowersClicked);
    m_manage = makeButton(tr("_ManageChannel"));
    connect(m_manage, &QAbstractButton::clicked, this, &ChannelProfileAdmin::manageChannelClicked);

    // Top section.
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(0);
    nameColumn->addStretch();
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_membersCount);
    nameColumn->addStretch();
    nameColumn->addWidget(m_addMembers);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addSpacing(scale(15));
    topRow->addWidget(m_avatar);
    topRow->addSpacing(scale(20));
    topRow->addLayout(nameColumn);
    QVBoxLayout *descriptionRow = captionOver(m_descriptionTitle, m_description);
    descriptionRow->setContentsMargins(m_sideMargin, 0, scale(10), 0);
    QHBoxLayout *linkRow = captionBeside(m_linkTitle, m_link);
    linkRow->setContentsMargins(m_sideMargin, 0, m_sideMargin, 0);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addLayout(topRow);
    top->addSpacing(scale(20));
    top->addLayout(descriptionRow);
    top->addSpacing(scale(6));
    top->addLayout(linkRow);
    top->addSpacing(scale(14));

    auto *media = new QVBoxLayout;
    media->setContentsMargins(m_sideMargin, 0, m_sideMargin, 0);
    for (QLabel *label : qAsConst(m_mediaLabels))
        media->addWidget(label);
    media->addSpacing(scale(10));

    auto *settings = new QVBoxLayout;
    settings->setContentsMargins(m_sideMargin, 0, m_sideMargin, 0);
    settings->addLayout(startRow(m_notifications));
    settings->addLayout(startRow(m_seeFollowers));
    settings->addLayout(startRow(m_manage));

    setSections({top, media, settings});

    m_editPopup = new EditChannel(this);
    connect(m_editPopup, &EditChannel::command, this, &ChannelProfileAdmin::command);
    connect(m_editPopup, &EditChannel::command, this, &ChannelProfileAdmin::commandFromEditChannel);
    connect(m_editPopup, &EditChannel::editChannelHid, this, &ChannelProfileAdmin::editChannelHid);
    m_editPopup->hide();

    m_management = new ChannelManagement(m_editPopup, this);
    connect(m_management, &ChannelManagement::editChannelClicked, this, &ChannelProfileAdmin::setupEditChannelData);
    connect(m_management, &ChannelManagement::deleteChannelClicked, this, &ChannelProfileAdmin::DeleteChannelPressed);
    m_management->hide();

    m_followers = new ChannelMemberViewer(scale(kRowHeight), this);
    connect(m_followers, &ChannelMemberViewer::command, this, &ChannelProfileAdmin::command);
    connect(m_followers, qOverload<ChannelMemberRole>(&ChannelMemberViewer::changeMemberRole), this,
            &ChannelProfileAdmin::changeMemberRole);
    connect(m_followers, &ChannelMemberViewer::deleteMemberSignal, this, &ChannelProfileAdmin::deleteMember);
    connect(m_followers, &ChannelMemberViewer::scrolledToEnd, this, &ChannelProfileAdmin::handleScrollReq);
    connect(m_followers, &ChannelMemberViewer::retryRequested, this, &ChannelProfileAdmin::retryFailedPage);
    // The list is in no layout, so the page sizes it, here and in resizeEvent. The list's own
    // maximum still rules: at a scale of 1 a page of 390 by 750 asks for 385 by 740 and gets 360
    // by 550, while a page 300 wide gives a list 295 wide.
    m_followers->resize(width() - scale(5), height() - scale(10));
    m_followers->hide();

    m_addMemberPopup = new ChannelAddMember(this);
    connect(m_addMemberPopup, &ChannelAddMember::addMember, this, &ChannelProfileAdmin::addMember);
    m_addMemberPopup->hide();
}

QLabel *ChannelProfileAdmin::makeLabel(const QString &text, const char *styleClass)
{
    // Names, links and descriptions come from the channel's admins: never read as markup.
    QLabel *label = EditorLook::plainLabel(text, styleClass, content());
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    return label;
}

QtMaterialFlatButton *ChannelProfileAdmin::makeButton(const QString &text)
{
    QtMaterialFlatButton *button = EditorLook::actionButton(text, content());
    setButtonMargins(button);
    return button;
}

// Records are compared through toDBJson, so only the fields it writes count. m_channel may already
// hold changes made on the page, such as a new mute state or a lower member count, and a fresh
// record that agrees with them looks unchanged; m_refreshPending is what lets it through.
void ChannelProfileAdmin::setChannelInfo(ChannelInfo ch)
{
    // A second open of the same channel leaves the page as it is, unless the record changed
    // (the server's fresh record follows the stored one) or the page's own change waits for
    // its refresh.
    if (!m_refreshPending && ch.toDBJson() == m_channel.toDBJson())
        return;
    m_refreshPending = false;
    // Needs the old m_channel, so it comes before apply overwrites it. For the same channel the
    // offset and flags stay, and an open follower list goes on paging.
    if (ch.channelID() != m_channel.channelID()) {
        // Paging and the open sub-popups belong to the channel shown before.
        m_memberOffset = 0;
        m_firstPagePending = false;
        m_nextPagePending = false;
        dialogManager()->hideDialog();
    }
    apply(ch, true);
}

// Redraws without comparing, and leaves m_refreshPending, the paging, the management popup's role
// and the official badge alone. The record therefore has to be for the channel already on show.
void ChannelProfileAdmin::updateChannelInfo(ChannelInfo ch)
{
    apply(ch, false);
}

void ChannelProfileAdmin::apply(const ChannelInfo &ch, bool withMenu)
{
    if (withMenu)
        m_management->setMyRole(ch.myRole());
    m_channel = ch;
    m_name->setText(ch.name());
    // Taken after the new text is set, since the hint follows the text; the cap keeps the name
    // from taking spare height in its column.
    m_name->setMaximumHeight(m_name->sizeHint().height());
    m_link->setText(QLatin1Char('@') + ch.link());
    // The count also goes to tr as its number, so the translation can choose the word form: 1 and
    // 25 may differ.
    m_membersCount->setText(QString::number(ch.membersCount()) + QLatin1Char(' ')
                            + tr("_MembersCount", nullptr, int(ch.membersCount())));
    m_followers->setMembersCount(int(ch.membersCount()));
    m_followers->setMyRole(ch.myRole());
    const bool hasDescription = !ch.description().isEmpty();
    if (hasDescription)
        m_description->setText(ch.description());
    m_description->setVisible(hasDescription);
    m_descriptionTitle->setVisible(hasDescription);
    m_notifications->setChecked(!ch.muted());
    m_avatar->setUserId(ch.channelID());
    m_avatar->setAvatarUrl(ch.avatarThumbnailURL());
    if (withMenu)
        m_avatar->setOfficialBadge(ch.isOfficial());
}

void ChannelProfileAdmin::avatarClicked()
{
    const QString thumbnailUrl = m_channel.avatarThumbnailURL();
    const QString fullUrl = m_channel.avatarURL();
    if (thumbnailUrl.isEmpty() || fullUrl.isEmpty())
        return;
    showPicture(thumbnailUrl, fullUrl);
}

void ChannelProfileAdmin::backButtonPressed()
{
    hideWidget();
}

void ChannelProfileAdmin::hideWidget()
{
    // isHidden reads the form's own flag and not whether its parents are on screen, so an open
    // form is closed even if the page is already out of sight.
    if (!m_editPopup->isHidden())
        m_editPopup->hide();
    hide();
}

void ChannelProfileAdmin::addMemberPressed()
{
    showDialog(m_addMemberPopup);
}

// An unchecked box means muted. m_channel takes the new state at once, so the page and its record
// agree before any answer comes through muteStatusChanged.
void ChannelProfileAdmin::changeNotifState()
{
    const bool muted = !m_notifications->isChecked();
    m_channel.setMuted(muted);
    emit command(CMD_MuteConversation, QVariant::fromValue(ConversationMuteStatusUpdate::madeNow(
                                           ConversationType::Channel, m_channel.channelID(), muted)));
}

void ChannelProfileAdmin::muteStatusChanged(ConversationMuteStatusUpdate update)
{
    if (m_channel.isEmpty() || !update.concerns(ConversationType::Channel, m_channel.channelID()))
        return;
    m_channel.setMuted(update.muteStatus());
    m_notifications->setChecked(!update.muteStatus());
}

void ChannelProfileAdmin::manageChannelClicked()
{
    showDialog(m_management);
}

// A press with no first page outstanding starts at offset 0, as the list was emptied when it was
// hidden. A page still on its way from an earlier opening leaves m_nextPagePending set beside the
// new flag, and setMemberProfile uses that pair to drop the late reply.
void ChannelProfileAdmin::watchFollowersClicked()
{
    // While a first page is on its way the list opens and waits for it.
    if (!m_firstPagePending) {
        m_memberOffset = 0;
        m_firstPagePending = true;
        getNextGroupOfMembers();
    }
    showDialog(m_followers);
}

// Asks at m_memberOffset without moving it. Only a page that arrives does that, so requests go out
// at 0, kPageSize, 2 * kPageSize, and a failed page is asked for again at its own offset.
void ChannelProfileAdmin::getNextGroupOfMembers()
{
    ChannelMembersRequest request;
    request.setChannelID(m_channel.channelID());
    request.setOffset(m_memberOffset);
    request.setCount(kPageSize);
    request.setMemberType(kFollowersKind);
    emit command(CMD_ChannelGetMembers, QVariant::fromValue(request));
}

void ChannelProfileAdmin::handleScrollReq()
{
    // The list, opened empty, reports its end at once; the first page comes anyway, and a
    // second request for it would be taken for a late page and dropped with it.
    if (m_firstPagePending)
        return;
    m_nextPagePending = true;
    getNextGroupOfMembers();
}

void ChannelProfileAdmin::retryFailedPage()
{
    if (m_firstPagePending || m_nextPagePending)
        return;
    // The page that failed, at the same offset: the first one while nothing is listed.
    if (m_followers->rowCount() == 0)
        m_firstPagePending = true;
    else
        m_nextPagePending = true;
    getNextGroupOfMembers();
}

// Replies are told apart by the flags and their order of arrival, not by offset. Suppose the user
// scrolls, closes the list and opens it again before the page comes: both flags are set, the first
// reply is the old page and is dropped with m_nextPagePending, and the second fills the list. This
// test has to stay ahead of the later branches, which expect at most one flag.
void ChannelProfileAdmin::setMemberProfile(ChannelMembersReply reply)
{
    if (m_channel.isEmpty() || reply.request().channelID() != m_channel.channelID())
        return;
    if (m_firstPagePending && m_nextPagePending) {
        // A page asked for before the list was opened again: the list starts anew.
        m_nextPagePending = false;
        return;
    }
    // A reply for a closed list is dropped, but its flags must still go down. Otherwise
    // watchFollowersClicked would see a first page pending and ask for nothing, and the list would
    // wait for a page that never comes.
    if (!m_followers->isVisible()) {
        m_firstPagePending = false;
        m_nextPagePending = false;
        return;
    }
    if (m_firstPagePending)
        m_firstPagePending = false;
    else
        m_nextPagePending = false;
    // A count of -1 marks a failed request. The pending flag is already down, so retryFailedPage
    // passes its guard, and m_memberOffset has not moved.
    if (reply.request().count() == -1) {
        // The web API has already run its own time-out and retries: asking again at once
        // would only repeat a refusal. The list says so and asks again when the user does.
        m_followers->pageFailed();
        return;
    }
    m_followers->addMembers(reply);
    // By the page asked for, not the members it held: a short page still moves on.
    m_memberOffset += kPageSize;
}

// Lowers the record's count even when the list is closed, and not below zero. The open list keeps
// a count of its own and lowers it in removeMember.
void ChannelProfileAdmin::memberRemoved(ChannelMemberRole record)
{
    if (m_channel.isEmpty() || record.channelID() != m_channel.channelID())
        return;
    if (m_followers->isVisible())
        m_followers->removeMember(record);
    if (m_channel.membersCount() > 0)
        m_channel.setMembersCount(m_channel.membersCount() - 1);
}

// A closed list has no rows to change, and its next opening fetches the members afresh.
void ChannelProfileAdmin::memberRoleChanged(ChannelMemberRole record)
{
    if (m_channel.isEmpty() || record.channelID() != m_channel.channelID() || !m_followers->isVisible())
        return;
    m_followers->updateMemberRole(record);
}

void ChannelProfileAdmin::changeMemberRole(ChannelMemberRole memberRole)
{
    memberRole.setChannelID(m_channel.channelID());
    emit command(CMD_ChannelChangeMemberRole, QVariant::fromValue(memberRole));
}

void ChannelProfileAdmin::deleteMember(ChannelMemberRole memberRole)
{
    memberRole.setChannelID(m_channel.channelID());
    emit command(CMD_ChannelRemoveMember, QVariant::fromValue(memberRole));
    // Say the label shows 25, memberRemoved lowers m_channel to 24, and the fresh record also says
    // 24. The two may then compare equal, and without this flag setChannelInfo would return with
    // 25 still on the label.
    m_refreshPending = true;
}

// Turns the picked usernames into records with the Member role and sends them in one command. The
// page itself shows nothing new until a record comes back, and m_refreshPending makes sure
// setChannelInfo applies it.
void ChannelProfileAdmin::addMember(QList<QString> contactsList)
{
    // Nobody picked: nothing to ask the server for.
    if (contactsList.isEmpty() || m_channel.isEmpty())
        return;
    QList<ChannelMemberRole> members;
    for (const QString &username : qAsConst(contactsList)) {
        ChannelMemberRole member;
        member.setUsername(username);
        member.setRole(MemberRole::Member);
        members << member;
    }
    ChannelMemberAdd add;
    add.setChannelID(m_channel.channelID());
    add.setMembers(members);
    emit command(CMD_ChannelAddMember, QVariant::fromValue(add));
    m_refreshPending = true;
}

// The owner deletes the channel; with any other role the same button only leaves it.
void ChannelProfileAdmin::DeleteChannelPressed()
{
    const Command cm = m_channel.myRole() == MemberRole::Owner ? CMD_ChannelDelete : CMD_ChannelLeave;
    emit command(cm, QVariant(m_channel.channelID()));
    hideWidget();
}

void ChannelProfileAdmin::EditChannelPressed()
{
    setupEditChannelData();
    showDialog(m_editPopup);
}

// Without both picture addresses the form gets a null pixmap, so what the avatar view shows in
// place of a picture is not handed on as one.
void ChannelProfileAdmin::setupEditChannelData()
{
    m_editPopup->setChannelData(m_channel);
    const bool hasPicture = !m_channel.avatarThumbnailURL().isEmpty() && !m_channel.avatarURL().isEmpty();
    m_editPopup->setChannelAvatar(hasPicture ? m_avatar->avatarPixmap() : QPixmap());
}

void ChannelProfileAdmin::editChannelHid()
{
    m_management->hide();
}

// Only an edit marks the record as about to change; other commands from the form are just
// forwarded by the connection made in the constructor.
void ChannelProfileAdmin::commandFromEditChannel(Command cm, QVariant)
{
    if (cm == CMD_ChannelEdit)
        m_refreshPending = true;
}

void ChannelProfileAdmin::resizeEvent(QResizeEvent *event)
{
    ProfilePage::resizeEvent(event);
    m_followers->resize(width() - scale(5), height() - scale(10));
}
