/*
 * Builds one page for a user and refills the same widgets for whoever is shown next. m_contact is
 * the state the handlers share: setContact stores it, the button slots send it out through the
 * startMessaging and command signals, and hiding the page empties it, so that a late answer about
 * last seen or mute is dropped. Blocking and removing go through a shared warning, whose answer
 * carries the applicator string that tells which question it belongs to. The contact editor is
 * made once through the installed hooks and refilled at each opening.
 */
#include "profiles/ContactProfile.h"

#include "kit/DateConverter.h"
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
#include "profiles/ProfileHeader.h"
#include "runtime/Globals.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QTextDocument>

#include <cmath>

namespace {

const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kSendMessageName[] = "sendMessageButton";
// Each applicator goes out with its question and is compared again in warningPopupResponse, so
// these strings must differ from one another and from kRemoveContactApplicator.
const char kBlockApplicator[] = "BlockUser";
const char kDeleteContactApplicator[] = "DeleteContact";
const char kDeleteContactListApplicator[] = "DeleteContactList";
// Unscaled, like the margins and gaps below; scale() is applied where they are used.
const QSize kInitialSize(390, 650);
const int kPrimaryRole = 1;
const int kWarningRole = 4;
const int kSideMargin = 10;
// Between a row's title and its value.
const int kTitleGap = 10;
const int kEditFont = 22;

// A function-local static is built on first use, so setHooks works before any page exists. There
// is one set of hooks for all pages.
ContactProfile::Hooks &hooks()
{
    static ContactProfile::Hooks s_hooks;
    return s_hooks;
}

} // namespace

const QString ContactProfile::kRemoveContactApplicator = QStringLiteral("ContactProfileRemoveContact");

ContactProfile::ContactProfile(QWidget *parent)
    : ProfilePage(scale(kInitialSize), parent)
    , m_holder(new QWidget(this))
{
    // Hidden explicitly, so showing the page does not show it, nor the button that is made its
    // child further down.
    m_holder->hide();
    QWidget *page = content();
    const QFont largeFont = Fonts::getFont(TITLE_FONT_SIZE, true);
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);

    m_edit = new QtMaterialFlatButton(tr("_editContact"), kPrimaryRole, this);
    m_edit->setFont(Fonts::getFont(scale(kEditFont), false));
    m_edit->setContentsMargins(scale(10), scale(15), scale(10), scale(15));
    header()->addWidget(m_edit);
    connect(m_edit, &QAbstractButton::clicked, this, &ContactProfile::editContactPressed);

    m_avatar = new AvatarViewer(page);
    m_avatar->setAvatarSize(QSize(scale(PROFILE_AVATAR_SIZE), scale(PROFILE_AVATAR_SIZE)));
    // Stands in until setContact gives the avatar the real member id and thumbnail.
    m_avatar->setUserId(QStringLiteral("0"));
    m_avatar->setAvatarUrl(QString());
    m_avatar->setConversationType(ConversationType::User);
    connect(m_avatar, &AvatarViewer::onClick, this, &ContactProfile::avatarClicked);

    m_name = new FlatTextArea(page, true);
    m_name->setFont(largeFont);
    m_name->setObjectName(QLatin1String(kPrimaryText));
    // Mouse events pass through to the widget beneath, so the name cannot be selected or clicked.
    // The motto is set the same way; the user id below is selectable instead, so that it can be
    // copied.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_lastSeen = makeLabel(tr("_LastSeen..."), kSecondaryText);

    m_sendMessage = makeButton(tr("_SendMessage"), kPrimaryRole, page);
    m_sendMessage->setObjectName(QLatin1String(kSendMessageName));
    m_sendMessage->setFont(largeFont);
    m_sendMessage->setOverlayStyle(1);
    m_sendMessage->setBackgroundMode(Qt::OpaqueMode);
    m_sendMessage->setFixedSize(scale(135), scale(34));
    connect(m_sendMessage, &QAbstractButton::clicked, this, &ContactProfile::sendMessagePressed);

    m_phoneTitle = makeLabel(tr("_PhoneNumber"), kSecondaryText);
    m_phone = makeLabel(QString(), kPrimaryText);
    m_userIdTitle = makeLabel(tr("_UserID"), kSecondaryText);
    m_userId = makeLabel(QString(), kPrimaryText);
    m_userId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_mottoTitle = makeLabel(tr("_Motto"), kSecondaryText);
    m_motto = new FlatTextArea(page, true);
    m_motto->setFont(font);
    m_motto->setObjectName(QLatin1String(kPrimaryText));
    m_motto->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A long word without spaces is broken at the row's edge instead of running out of it, which
    // also keeps the height found by fitMotto true to what is shown.
    m_motto->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_mediaTitle = makeLabel(tr("_Media"), kSecondaryText);

    m_pictures = makeButton(tr("_PictureAndMovie"), kPrimaryRole, page);
    m_voices = makeButton(tr("_Voices"), kPrimaryRole, page);
    m_links = makeButton(tr("_Linkes"), kPrimaryRole, page);
    m_deleteHistory = makeButton(tr("_DeleteChatHistory"), kWarningRole, page);
    m_reportAbuse = makeButton(tr("_ReportAbuse"), kWarningRole, page);
    // Shown disabled: no request clears a one-to-one chat's history, and a question confirmed
    // to no effect would tell the user it was gone.
    for (QWidget *button : {static_cast<QWidget *>(m_pictures), static_cast<QWidget *>(m_voices),
                            static_cast<QWidget *>(m_links), static_cast<QWidget *>(m_deleteHistory),
                            static_cast<QWidget *>(m_reportAbuse)})
        button->setEnabled(false);

    m_deleteContact = makeButton(tr("_DeleteContact"), kWarningRole, page);
    m_deleteContact->hide();
    connect(m_deleteContact, &QAbstractButton::clicked, this, &ContactProfile::deleteContactPressed);
    m_deleteContactList = makeButton(tr("_DeleteContactList"), kWarningRole, m_holder);
    connect(m_deleteContactList, &QAbstractButton::clicked, this, &ContactProfile::deleteContactListPressed);

    m_block = makeButton(tr("_UserBlocking"), kWarningRole, page);
    m_block->setOverlayStyle(1);
    connect(m_block, &QAbstractButton::clicked, this, &ContactProfile::blockUserPressed);
    m_removeContact = makeButton(tr("_removeContact"), kWarningRole, page);
    m_removeContact->setOverlayStyle(1);
    connect(m_removeContact, &QAbstractButton::clicked, this, &ContactProfile::removeContactClicked);

    // Labelled as the group and channel pages label theirs: ticked means notifications on.
    m_mute = new QtMaterialCheckBox(page);
    m_mute->setText(tr("_ReceivemuteCheckBox"));
    m_mute->setFont(font);
    m_mute->setIconSize(scale(20));
    m_mute->setLabelPosition(LanguageManager::instance()->language() == 0 ? 0 : 1);
    connect(m_mute, &QtMaterialCheckBox::mousepressed, this, &ContactProfile::muteClicked);

    // Information block.
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(0);
    // This spacer and its twin under the last-seen line take the column's spare height, so the
    // name and last seen stand between them while the send button stays at the bottom beside the
    // avatar.
    nameColumn->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_lastSeen);
    nameColumn->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    nameColumn->addWidget(m_sendMessage);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addSpacing(scale(10));
    topRow->addWidget(m_avatar);
    topRow->addSpacing(scale(10));
    topRow->addLayout(nameColumn);

    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(m_phoneTitle);
    phoneRow->addWidget(m_phone);
    phoneRow->addStretch();
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(m_userIdTitle);
    idRow->addWidget(m_userId);
    idRow->addStretch();
    auto *mottoRow = new QHBoxLayout;
    mottoRow->addWidget(m_mottoTitle);
    mottoRow->addWidget(m_motto);
    for (QHBoxLayout *row : {phoneRow, idRow, mottoRow}) {
        // The block's own layout has no margins because the avatar row above brings its own
        // spacing. These rows therefore carry the side margin themselves, the same as the media
        // and action blocks, and the texts line up down the page.
        row->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
        // Inside the block's layout a row would take its spacing of 0: the title and the
        // number ran together.
        row->setSpacing(scale(kTitleGap));
    }
    // The motto's lines depend on its width, which the layout gives it later than its text.
    m_motto->installEventFilter(this);

    auto *info = new QVBoxLayout;
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    info->addLayout(topRow);
    info->addSpacing(scale(20));
    info->addLayout(phoneRow);
    info->addSpacing(scale(1));
    info->addLayout(idRow);
    info->addSpacing(scale(1));
    info->addLayout(mottoRow);
    info->addSpacing(scale(14));

    auto *media = new QVBoxLayout;
    media->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    media->addWidget(m_mediaTitle);
    for (QtMaterialFlatButton *button : {m_pictures, m_voices, m_links})
        media->addLayout(startRow(button));
    media->addSpacing(scale(10));

    auto *actions = new QVBoxLayout;
    actions->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    actions->addSpacing(scale(10));
    actions->addLayout(startRow(m_mute));
    for (QtMaterialFlatButton *button : {m_deleteHistory, m_reportAbuse, m_block, m_removeContact})
        actions->addLayout(startRow(button));

    setSections({info, media, actions});
}

void ContactProfile::setHooks(const Hooks &value)
{
    // An editor that was already made is kept: new hooks change how it is filled, not which widget
    // is used.
    hooks() = value;
}

// Fills the whole page from one contact and may run again for the person already shown, for
// example after an edit. Which rows appear depends on two tests, own account and address book: a
// stranger gets mute and block but no phone, remove or edit, while the viewer's own page shows the
// phone and none of those actions.
void ContactProfile::setContact(const Contact &contact)
{
    // Only a change of person asks for the last seen and allows a new retry; a refresh of the same
    // person does neither. Hiding the page empties m_contact, so opening the same person again
    // counts as a change.
    if (contact.memberID() != m_contact.memberID()) {
        m_lastSeenRetried = false;
        // Stored before the request, because requestLastSeen reads the member id from m_contact.
        m_contact = contact;
        requestLastSeen();
    }
    const bool self = contact.memberID() == Globals::userName();
    const bool inAddressBook = contact.isMyContact();
    if (self) {
        m_name->setText(tr("_you"));
        m_phone->setText(contact.displayNumber());
    } else {
        m_name->setText(contact.displayName());
        m_phone->setText(contact.displayNumber());
        // The box means notifications on, the contact's flag means muted, hence the negation here,
        // in setMuteStatus and in muteClicked. The viewer's own page skips it, as the box is
        // hidden there.
        m_mute->setChecked(!contact.mute());
    }
    // A stranger's number has been put in the label above but stays hidden; it shows only for the
    // viewer himself or for someone in the address book.
    m_phoneTitle->setVisible(self || inAddressBook);
    m_phone->setVisible(self || inAddressBook);
    m_removeContact->setVisible(!self && inAddressBook);
    m_mute->setVisible(!self);
    m_block->setVisible(!self);
    m_reportAbuse->setVisible(!self);
    // Measured after the new text is set, so the name takes no more height than it needs and the
    // spacers around it get the rest.
    m_name->setMaximumHeight(m_name->sizeHint().height());

    // Stored again for the same person too, whose other fields may have changed. It must come
    // before setBlockText, which reads m_contact and not the argument.
    m_contact = contact;
    setBlockText();

    m_avatar->clear();
    m_avatar->setAvatar(contact.memberID(), contact.avatarThumbnailURL());
    m_avatar->setOfficialBadge(contact.profile().officialUser());

    const bool hasId = !contact.kelvaniId().isEmpty();
    // An id of "sam" is shown as "@sam". Without an id both the title and the value are hidden, so
    // no lone title is left in the row.
    m_userId->setText(hasId ? QLatin1Char('@') + contact.kelvaniId() : QString());
    m_userId->setVisible(hasId);
    m_userIdTitle->setVisible(hasId);

    const bool hasMotto = !contact.motto().isEmpty();
    if (hasMotto) {
        m_motto->setText(contact.motto());
        // Called directly because the event filter reacts only to a resize of a visible motto: a
        // new text at an unchanged width, or one set while the motto is hidden, would keep the old
        // height.
        fitMotto();
    }
    m_motto->setVisible(hasMotto);
    m_mottoTitle->setVisible(hasMotto);

    m_edit->setVisible(inAddressBook && !self);
}

void ContactProfile::setBlockText()
{
    // The blocked state is tested first, so a blocked person in the address book still reads as
    // one to unblock. QT_TR_NOOP marks the keys for the translation tools, and tr() below looks up
    // the chosen one.
    const char *key = m_contact.blocked() ? QT_TR_NOOP("_UserUnblocking")
                      : m_contact.isMyContact() ? QT_TR_NOOP("_blockContact")
                                                : QT_TR_NOOP("_UserBlocking");
    m_block->setText(tr(key));
}

void ContactProfile::updateContact(const Contact &contact)
{
    // An answer about somebody else leaves the page as it is, and so does one that comes after the
    // page was hidden, when m_contact is empty.
    if (!m_contact.isEmpty() && contact.memberID() == m_contact.memberID())
        setContact(contact);
    // The editor does not exist until the first press of the edit button, hence the null test.
    if (m_editor && !m_editor->isHidden())
        m_editor->hide();
}

void ContactProfile::setLastSeenTime(const QString &userId, const QDateTime &time, LastSeen::Presence presence)
{
    // Requests are answered later, when another person may be on the page, so the id is compared
    // before anything is touched.
    if (m_contact.isEmpty() || userId != m_contact.memberID())
        return;
    m_lastSeenTime = time;
    if (time.isValid()) {
        LastSeen seen;
        seen.setDateTime(time);
        seen.setPresence(presence);
        m_lastSeen->setText(DateConverter::lastSeenText(seen));
    } else {
        m_lastSeen->setText(tr("_LastSeen..."));
        // Once only: a server that hides this user's last seen would answer every request
        // without a time, and asking again on each answer would never end.
        if (!m_lastSeenRetried) {
            // Set before asking: a directly connected slot that answered within the emit would
            // otherwise find the flag still false and ask again. With two answers lacking a time,
            // the first sends one more request and the second only shows the placeholder text.
            m_lastSeenRetried = true;
            requestLastSeen();
        }
    }
    m_lastSeen->show();
}

void ContactProfile::requestLastSeen()
{
    emit command(CMD_LastSeen, QVariant(m_contact.memberID()));
}

void ContactProfile::setMuteStatus(const ConversationMuteStatusUpdate &update)
{
    if (m_contact.isEmpty() || !update.concerns(ConversationType::User, m_contact.memberID()))
        return;
    // The stored contact follows too, so a later edit or message carries the current mute state.
    m_contact.setMute(update.muteStatus());
    m_mute->setChecked(!update.muteStatus());
}

void ContactProfile::sendMessagePressed()
{
    // Sent before hide(), because hiding runs hideEvent, which empties m_contact; in the other
    // order the receiver would get an empty contact.
    emit startMessaging(m_contact);
    hide();
}

void ContactProfile::editContactPressed()
{
    const Hooks &h = hooks();
    if (!h.createEditor || !h.fillEditor)
        return;
    // Made on the first press and kept. A hook that returns null leaves m_editor null, so the next
    // press tries again.
    if (!m_editor) {
        m_editor = h.createEditor(this, [this](const Contact &c) { contactEdited(c); });
        if (!m_editor)
            return;
        m_editor->setMaximumWidth(width());
    }
    // Refilled at each opening, as the one editor may last have held another person or a cancelled
    // change.
    h.fillEditor(m_editor, m_contact);
    showDialog(m_editor);
}

void ContactProfile::contactEdited(Contact contact)
{
    // The page shows the edit at once, without waiting for an answer; a later updateContact for
    // the same person fills it again and closes the editor.
    setContact(contact);
    emit command(CMD_EditContact, QVariant::fromValue(contact));
}

void ContactProfile::avatarClicked()
{
    // The full picture full screen, its thumbnail while it downloads, as the group and
    // channel pages show theirs.
    const QString fullUrl = m_contact.avatarURL();
    if (fullUrl.isEmpty())
        return;
    showPicture(m_contact.avatarThumbnailURL(), fullUrl);
}

void ContactProfile::muteClicked()
{
    // Sends the state wanted and leaves m_contact alone, which setMuteStatus changes when an
    // update arrives. An unticked box sends mute as true.
    emit command(CMD_MuteConversation, QVariant::fromValue(ConversationMuteStatusUpdate::madeNow(
                                           ConversationType::User, m_contact.memberID(), !m_mute->isChecked())));
}

// textKey is an untranslated key marked with QT_TR_NOOP by the caller and is translated here. The
// applicator comes back unchanged with the answer.
void ContactProfile::askWarning(const char *textKey, const QString &applicator)
{
    PopUpWarning *warning = PopUpWarning::instance();
    PopUpWarning::showWarning(tr(textKey), applicator, false, PopUpWarning::NoYesButtons);
    // Connected anew for each question, since the answer removes the connection. Unique, so asking
    // again before an answer came does not add a second one.
    connect(warning, &PopUpWarning::popUpresponse, this, &ContactProfile::warningPopupResponse,
            Qt::UniqueConnection);
    showDialog(warning);
}

void ContactProfile::blockUserPressed()
{
    askWarning(m_contact.blocked() ? QT_TR_NOOP("_UnblockUserWarningMessage")
                                   : QT_TR_NOOP("_BlockUserWarningMessage"),
               QLatin1String(kBlockApplicator));
}

void ContactProfile::removeContactClicked()
{
    askWarning(QT_TR_NOOP("_contactProfileDeleteContact"), kRemoveContactApplicator);
}

void ContactProfile::deleteContactPressed()
{
    askWarning(QT_TR_NOOP("_DeleteContactWarningMessage"), QLatin1String(kDeleteContactApplicator));
}

void ContactProfile::deleteContactListPressed()
{
    askWarning(QT_TR_NOOP("_DeleteContactListWarningMessage"),
               QLatin1String(kDeleteContactListApplicator));
}

void ContactProfile::warningPopupResponse(PopUpWarning::response res, QString applicator)
{
    // The warning is shared: whatever the answer, this page listens to it no longer.
    disconnect(PopUpWarning::instance(), nullptr, this, nullptr);
    // Any answer but Yes ends here, after the disconnect, so a refused question leaves no
    // connection behind.
    if (res != PopUpWarning::Yes)
        return;
    if (applicator == QLatin1String(kBlockApplicator)) {
        // Flipped before the command goes out, so the command carries the state wanted: a contact
        // with blocked false is sent with blocked true.
        m_contact.setBlocked(!m_contact.blocked());
        m_block->setText(m_contact.blocked() ? tr("_UserUnblocking") : tr("_UserBlocking"));
        emit command(CMD_BlockUser, QVariant::fromValue(m_contact));
    } else if (applicator == kRemoveContactApplicator) {
        emit command(CMD_DeleteContact, QVariant::fromValue(m_contact));
    } else if (applicator == QLatin1String(kDeleteContactApplicator)) {
        // Sent before hide() for the same reason as in sendMessagePressed: hiding empties
        // m_contact.
        emit command(CMD_DeleteContact, QVariant::fromValue(m_contact));
        hide();
    }
}

void ContactProfile::fitMotto()
{
    // Measured at the width the widget has, not the text's widest line: before the page is
    // laid out that width is a new child's, and the lines broken there left a blank band
    // under the motto once the row gave it its real width.
    QTextDocument *document = m_motto->document();
    document->setTextWidth(m_motto->viewport()->width());
    const QMargins margins = m_motto->contentsMargins();
    // Rounded up so that the last line is not cut: a document 41.3 high with margins of 2 above
    // and below gives 42 + 4 = 46.
    m_motto->setFixedHeight(int(std::ceil(document->size().height())) + margins.top() + margins.bottom());
}

bool ContactProfile::eventFilter(QObject *watched, QEvent *event)
{
    // The fixed height set by fitMotto causes a resize of its own. It ends there, because the same
    // width gives the same height again. The event is not consumed and goes on to the base class.
    if (watched == m_motto && event->type() == QEvent::Resize && m_motto->isVisible())
        fitMotto();
    return ProfilePage::eventFilter(watched, event);
}

void ContactProfile::hideEvent(QHideEvent *event)
{
    // From here on the checks for an empty contact drop late answers, and the next setContact asks
    // for the last seen again.
    m_contact = Contact();
    ProfilePage::hideEvent(event);
}
