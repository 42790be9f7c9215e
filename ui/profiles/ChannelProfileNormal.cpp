/*
 * Builds the page's widgets once in the constructor and refills them from a ChannelInfo whenever
 * setChannelInfo runs. The record kept in m_channel is what the slots work from: it supplies the
 * id for commands and the picture urls, and mute changes are written back to it both from the
 * checkbox and from an incoming status. Leaving the channel takes two steps, a question in the
 * shared PopUpWarning and then its answer, matched to this page by the applicator string. Hiding
 * the page also takes down a question that is still open.
 */
#include "profiles/ChannelProfileNormal.h"

#include "kit/DialogManager.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/AvatarViewer.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTextDocument>

namespace {

const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kAccentText[] = "AccentColoredText";
const char kDisabledLink[] = "DisableLink";
// Written unscaled, like the margin and avatar side below; each use passes through scale().
const QSize kInitialSize(390, 570);
const int kSideMargin = 15;
const int kAvatarSide = 120;
const int kPrimaryRole = 1;
const int kWarningRole = 4;

} // namespace

// Joined to the channel id by applicator(): id "c1" gives "c1_profileNormal".
const QString ChannelProfileNormal::kApplicatorSuffix = QStringLiteral("_profileNormal");

// Lays out the rows without any channel data; the name, count, description and link stay empty
// until setChannelInfo.
ChannelProfileNormal::ChannelProfileNormal(QWidget *parent)
    : ProfilePage(scale(kInitialSize), parent)
{
    QWidget *page = content();
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);

    m_avatar = new AvatarViewer(page);
    m_avatar->setAvatarSize(QSize(scale(kAvatarSide), scale(kAvatarSide)));
    m_avatar->setConversationType(ConversationType::Channel);
    m_avatar->setClickable(true);
    connect(m_avatar, &AvatarViewer::onClick, this, &ChannelProfileNormal::avatarClicked);

    m_name = new FlatTextArea(page, true);
    m_name->setFont(Fonts::getFont(TITLE_FONT_SIZE, true));
    m_name->setObjectName(QLatin1String(kPrimaryText));
    // Mouse events pass through the name to the page beneath it.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_members = makeLabel(QString(), kSecondaryText);

    m_view = new QtMaterialFlatButton(tr("_ViewChannel"), kPrimaryRole, page);
    m_view->setFont(font);
    m_view->setOverlayStyle(1);
    m_view->setBackgroundMode(Qt::OpaqueMode);
    m_view->setFixedSize(scale(140), scale(34));
    connect(m_view, &QAbstractButton::clicked, this, &ChannelProfileNormal::viewChannelPressed);

    m_descriptionCaption = makeLabel(tr("_ChannelDescription"), kSecondaryText);
    m_description = makeDescription(font);

    m_linkCaption = makeLabel(tr("_ChannelURL"), kSecondaryText);
    m_link = makeLabel(QString(), kAccentText);
    // The channel's id is typed back as it is written: its digits stay Latin.
    m_link->setFont(Fonts::getEngNumFont(NORMAL_FONT_SIZE, false));

    m_notifications = new QtMaterialCheckBox(page);
    m_notifications->setText(tr("_Notices"));
    m_notifications->setFont(font);
    m_notifications->setIconSize(scale(20));
    m_notifications->setLabelPosition(LanguageManager::instance()->language() == 0 ? 0 : 1);
    // Tied to the press and not to the checked state, because setChannelInfo and muteStatusChanged
    // also set the box from code, and those settings must not go out again as commands.
    connect(m_notifications, &QtMaterialCheckBox::mousepressed, this, &ChannelProfileNormal::muteClicked);

    m_reportAbuse = makeLabel(tr("_ReportAbuse"), kDisabledLink);

    m_leave = makeButton(tr("_LeaveChannel"), kWarningRole);
    m_leave->setOverlayStyle(1);
    connect(m_leave, &QAbstractButton::clicked, this, &ChannelProfileNormal::LeaveChannelPressed);

    // Top section: face, description and link.
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(0);
    // This stretch and the one after the member count centre the two texts in the space left over,
    // while the view button keeps to the bottom of the column.
    nameColumn->addStretch();
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_members);
    nameColumn->addStretch();
    nameColumn->addWidget(m_view);
    auto *faceRow = new QHBoxLayout;
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->addWidget(m_avatar);
    faceRow->addSpacing(scale(20));
    faceRow->addLayout(nameColumn);
    QVBoxLayout *descriptionRow = captionOver(m_descriptionCaption, m_description);
    QHBoxLayout *linkRow = captionBeside(m_linkCaption, m_link);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    top->setSpacing(0);
    top->addLayout(faceRow);
    top->addSpacing(scale(20));
    top->addLayout(descriptionRow);
    top->addSpacing(scale(6));
    top->addLayout(linkRow);
    top->addSpacing(scale(14));

    // Media section: labels without an action yet.
    auto *media = new QVBoxLayout;
    media->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    // QT_TR_NOOP marks the keys for the translation tools, which cannot find them through tr(key);
    // the lookup itself happens in the loop.
    for (const char *key : {QT_TR_NOOP("_Media"), QT_TR_NOOP("_PictureAndMovie"), QT_TR_NOOP("_Voices"),
                            QT_TR_NOOP("_Linkes")})
        media->addWidget(makeLabel(tr(key), kDisabledLink));
    media->addSpacing(scale(10));

    // Bottom section: notifications, report, leave.
    QHBoxLayout *noticesRow = startRow(m_notifications);
    noticesRow->setSpacing(scale(10));
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    bottom->addLayout(noticesRow);
    bottom->addWidget(m_reportAbuse);
    bottom->addLayout(startRow(m_leave));

    setSections({top, media, bottom});
}

// Computed from the channel shown at the moment of the call, so the string changes as soon as the
// page is refilled. AckForWarningReceive relies on that.
QString ChannelProfileNormal::applicator() const
{
    return m_channel.channelID() + kApplicatorSuffix;
}

// The page is reused, so each optional row is both filled and shown or hidden here; a row left
// alone would keep the previous channel's state.
void ChannelProfileNormal::setChannelInfo(ChannelInfo ch)
{
    m_channel = ch;
    m_name->setText(ch.name());
    // Read after setText, so that the height limit belongs to the new name and not to the one
    // before.
    m_name->setMaximumHeight(m_name->sizeHint().height());
    m_link->setText(QLatin1Char('@') + ch.link());

    // A count of 0 hides the label instead of showing a zero. Otherwise the number is written
    // first and also passed to tr, which picks the plural form by it.
    if (ch.membersCount() != 0)
        m_members->setText(QString::number(ch.membersCount()) + QLatin1Char(' ')
                           + tr("_MembersCount", nullptr, int(ch.membersCount())));
    m_members->setVisible(ch.membersCount() != 0);

    // The box stands for notifications, the record for silence, hence the negation: muted true
    // leaves it unticked.
    m_notifications->setChecked(!ch.muted());

    // Emptied first, so that a channel without a description does not keep the former text in the
    // hidden area.
    m_description->clear();
    const bool hasDescription = !ch.description().isEmpty();
    if (hasDescription)
        m_description->setText(ch.description());
    m_description->setVisible(hasDescription);
    m_descriptionCaption->setVisible(hasDescription);

    m_avatar->clear();
    m_avatar->setAvatar(ch.channelID(), ch.avatarThumbnailURL());

    // Somebody who does not follow the channel can neither mute nor leave it.
    const bool follows = ch.myRole() != MemberRole::None;
    m_leave->setVisible(follows);
    m_notifications->setVisible(follows);

    m_avatar->setOfficialBadge(ch.isOfficial());
}

void ChannelProfileNormal::muteStatusChanged(ConversationMuteStatusUpdate update)
{
    // With no channel set there is no id to compare, so the empty record is ruled out first.
    if (m_channel.isEmpty() || !update.concerns(ConversationType::Channel, m_channel.channelID()))
        return;
    m_channel.setMuted(update.muteStatus());
    m_notifications->setChecked(!update.muteStatus());
}

// Changes the record at once, without waiting for an answer; a later muteStatusChanged with
// another value sets both record and box again. Example: a click that ticks the box gives
// isChecked() true, so muted is false and the command carries false.
void ChannelProfileNormal::muteClicked()
{
    // The box has already toggled: ticked means notifications on.
    const bool muted = !m_notifications->isChecked();
    m_channel.setMuted(muted);
    emit command(CMD_MuteConversation, QVariant::fromValue(ConversationMuteStatusUpdate::madeNow(
                                           ConversationType::Channel, m_channel.channelID(), muted)));
}

// Only asks. The command to leave is sent from AckForWarningReceive after a Yes.
void ChannelProfileNormal::LeaveChannelPressed()
{
    PopUpWarning *warning = PopUpWarning::instance();
    PopUpWarning::showWarning(tr("_LeaveChannelWarningMessage"), applicator(), false, PopUpWarning::NoYesButtons);
    // A second press while the question is open adds no second connection, so one Yes sends one
    // command.
    connect(warning, &PopUpWarning::popUpresponse, this, &ChannelProfileNormal::AckForWarningReceive,
            Qt::UniqueConnection);
    showDialog(warning);
}

void ChannelProfileNormal::AckForWarningReceive(PopUpWarning::response response, QString applicator)
{
    // The warning is shared by every page: whatever the answer, this page listens no longer,
    // and it acts only on its own question about the channel it still shows.
    disconnect(PopUpWarning::instance(), nullptr, this, nullptr);
    // Example: asked for "c1", then refilled with "c2", the page gets "c1_profileNormal" but
    // expects "c2_profileNormal", and nothing is left.
    if (response != PopUpWarning::Yes || m_channel.isEmpty() || applicator != this->applicator())
        return;
    // The id is copied before the page hides and the signal goes out, so the command names the
    // confirmed channel even if a receiver refills the page.
    const QString id = m_channel.channelID();
    hideWidget();
    emit command(CMD_ChannelLeave, QVariant(id));
}

void ChannelProfileNormal::backButtonPressed()
{
    hideWidget();
}

void ChannelProfileNormal::viewChannelPressed()
{
    // The page closes over the channel's chat.
    hideWidget();
}

void ChannelProfileNormal::hideWidget()
{
    hide();
}

// Closes the dialog only if it is the shared warning; the base class gets the event in either
// case.
void ChannelProfileNormal::hideEvent(QHideEvent *event)
{
    // However the page closes (back, Escape, a click outside, leaving), its open question
    // goes with it.
    if (dialogManager()->popup() == PopUpWarning::instance())
        dialogManager()->hideDialog();
    ProfilePage::hideEvent(event);
}

// Needs both the thumbnail and the full picture url; if either is empty the click does nothing.
void ChannelProfileNormal::avatarClicked()
{
    const QString thumbnailUrl = m_channel.avatarThumbnailURL();
    const QString fullUrl = m_channel.avatarURL();
    if (thumbnailUrl.isEmpty() || fullUrl.isEmpty())
        return;
    showPicture(thumbnailUrl, fullUrl);
}
