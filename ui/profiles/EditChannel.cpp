/*
 * Lets a channel's record be edited in a form and emits the result as one command. setChannelData
 * copies the record into m_channel and the fields. While the link is typed, iDTextChanged
 * lower-cases it, checks it and switches the submit button, leaving the message about a short link
 * to m_linkTimer. submitPressed merges the fields into m_channel, then emits the record at once if
 * it changed or, with a new picture, when the upload is done. Closing by submit or by cancel goes
 * through closeAndTell.
 */
#include "profiles/EditChannel.h"

#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/AvatarUpload.h"
#include "profiles/ChannelIdText.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>

namespace {

constexpr int kCardRadius = 10;
constexpr int kIconSize = 34;
const QSize kSize(300, 350);
// The record holds the option as text; these are the two values the form writes, and only the
// first is read as allowed.
const QString kReplyAllowed = QStringLiteral("1");
const QString kReplyNotAllowed = QStringLiteral("0");

} // namespace

// Members are initialised in the order the header declares them, so m_iconSize has its value
// before m_camera is built with it. The widgets' creation order is also Qt's default Tab order, so
// moving a declaration can change how the keyboard walks the form.
EditChannel::EditChannel(QWidget *parent)
    : AbstractPopUp(parent)
    , m_iconSize(scale(kIconSize))
    , m_title(EditorLook::plainLabel(tr("_EditChannel"), "EditGroupTitle", this))
    , m_name(new LineEditWithEmoji(tr("_ChannelNameContain"), this))
    , m_camera(EditorLook::cameraButton(m_iconSize, this))
    , m_description(new LineEditWithEmoji(tr("_ChannelMottoContain"), this))
    , m_link(new CustomLineEdit(tr("_ChannelIDContain"), this))
    , m_error(EditorLook::plainLabel(QString(), "ErrorMess", this))
    , m_replyAllowed(new QtMaterialCheckBox(this))
    , m_ignore(EditorLook::actionButton(tr("_Ignore"), this))
    , m_submit(EditorLook::actionButton(tr("_Submit"), this))
{
    setFixedSize(scale(kSize));
    // Single shot, and started again by each short text, so the message comes once, after a pause
    // in typing.
    m_linkTimer.setSingleShot(true);
    m_linkTimer.setInterval(kLinkCheckDelayMs);
    m_title->setFont(EditorLook::titleFont());
    // Leading, not absolute: the title and the error line stand where the interface's
    // language starts a line.
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_camera->setObjectName(QStringLiteral("UserProfileUserImage"));
    EditorLook::styleInput(m_name);
    EditorLook::styleInput(m_description);
    // An id keeps its digits as typed: one read back with Persian digits names no channel.
    m_link->setFont(Fonts::getEngNumFont(NORMAL_FONT_SIZE, false));
    m_error->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_error->setFont(Fonts::getFont(SMALL_FONT_SIZE, false));
    m_replyAllowed->setText(tr("_ReplyAllowed"));
    m_replyAllowed->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    EditorLook::styleCheckBox(m_replyAllowed);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->addSpacing(scale(30));
    nameColumn->addWidget(m_name);
    nameColumn->addSpacing(scale(30));
    auto *replyRow = new QHBoxLayout;
    replyRow->setContentsMargins(0, 0, 0, 0);
    replyRow->addWidget(m_replyAllowed);
    replyRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scale(22), scale(14), scale(22), scale(14));
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addSpacing(scale(18));
    layout->addLayout(EditorLook::pictureRow(m_camera, nameColumn));
    layout->addSpacing(scale(10));
    layout->addWidget(m_description);
    layout->addSpacing(scale(36));
    layout->addWidget(m_link);
    layout->addWidget(m_error);
    layout->addSpacing(scale(20));
    layout->addLayout(replyRow);
    layout->addSpacing(scale(20));
    layout->addLayout(EditorLook::buttonRow(m_ignore, m_submit, 0));

    connect(m_camera, &IconButton::clicked, this, &EditChannel::selectImage);
    connect(m_link, &CustomLineEdit::stringChanged, this, &EditChannel::iDTextChanged);
    connect(&m_linkTimer, &QTimer::timeout, this, &EditChannel::checkIDAvailability);
    connect(m_submit, &QAbstractButton::clicked, this, &EditChannel::submitPressed);
    setDefaultButton(m_submit);
    // The dialog layer gives the keyboard to the popup it shows: the name, the field an edit
    // starts with, takes it, or the letters typed at once went nowhere.
    setFocusProxy(m_name);
    connect(m_ignore, &QAbstractButton::clicked, this, &EditChannel::CancelClicked);
}

// Only the choice of a new picture is reset here, not the picture on the button, so
// setChannelAvatar has to be called as well before a showing.
void EditChannel::setChannelData(const ChannelInfo &channel)
{
    m_channel = channel;
    if (channel.name().isEmpty())
        m_name->clearText();
    else
        m_name->setText(channel.name());
    if (channel.description().isEmpty())
        m_description->clearText();
    else
        m_description->setText(channel.description());
    if (channel.link().isEmpty())
        m_link->clearText();
    else
        m_link->setText(channel.link());
    // Any value other than "1", an empty one included, leaves the box unchecked.
    m_replyAllowed->setChecked(channel.replyAllowed() == kReplyAllowed);
    m_avatar = AvatarChoice();
    // These two come after the fields are filled: setting the link runs iDTextChanged, which may
    // start the timer or write an error about a record that was only loaded.
    m_linkTimer.stop();
    m_error->clear();
}

// Changes the button alone. m_avatar stays as it is, so a picture shown here does not count as a
// new choice and is not uploaded by a submit.
void EditChannel::setChannelAvatar(QPixmap pix)
{
    if (pix.isNull())
        EditorLook::showCameraIcon(m_camera, m_iconSize);
    else
        EditorLook::showPicture(m_camera, pix, m_iconSize);
}

void EditChannel::selectImage()
{
    const AvatarChoice choice = AvatarChoice::choose(this, QDir::homePath());
    if (choice.isEmpty())
        return;
    // Only remembered and previewed here; the upload waits for the submit. The preview is asked
    // for at twice the icon size, 68 for an icon of 34.
    m_avatar = choice;
    EditorLook::showPicture(m_camera, m_avatar.roundPreview(2 * m_iconSize), m_iconSize);
}

void EditChannel::iDTextChanged(QString text)
{
    // Each typed letter comes here again lower-cased; only that text is checked.
    if (text != text.toLower()) {
        // Setting the lower-cased text calls this slot again: "MyNews" comes back as "mynews",
        // passes the test above and is checked there, so the outer call has nothing left to do.
        toLowerCase(text);
        return;
    }
    m_error->clear();
    // Off until the text passes both checks; only the last branch turns it on again.
    setSubmitEnabled(false);
    if (ChannelIdText::hasInvalidCharacter(text)) {
        // The timer of an earlier short text would otherwise run out and replace this message with
        // the one about length.
        m_linkTimer.stop();
        m_error->setText(tr("_Erorr: this link is invalid"));
    } else if (!ChannelIdText::isLongEnough(text)) {
        // Typing on restarts the wait, so the length message appears only after 2000 ms without a
        // change. An emptied field may start it too, but checkIDAvailability then stays silent.
        m_linkTimer.start();
    } else {
        m_linkTimer.stop();
        setSubmitEnabled(true);
    }
}

void EditChannel::toLowerCase(QString text)
{
    // Read before the text is replaced and put back after, so a capital typed in the middle leaves
    // the caret where it was: 3 in "abCdef" is 3 again in "abcdef".
    const int caret = m_link->cursorPosition();
    m_link->setText(text.toLower());
    m_link->setCursorPosition(caret);
}

// Asks no server: it looks at the length of the text in the field at that moment and shows an
// error for a short one, but none for an empty one.
void EditChannel::checkIDAvailability()
{
    if (m_link->isEmpty() || ChannelIdText::isLongEnough(m_link->text()))
        return;
    m_error->setText(tr("_Error: channel link should not be less than 6 character"));
}

ChannelInfo EditChannel::editedRecord() const
{
    // Starts from the stored record, so whatever the form does not edit, such as the avatar's
    // addresses, is carried over unchanged. The name is taken as it stands, since submitPressed
    // has already refused an empty one.
    ChannelInfo edited = m_channel;
    edited.setDescription(m_description->isEmpty() ? QString() : m_description->getText(0, -1));
    edited.setName(m_name->getText(0, -1));
    edited.setReplyAllowed(m_replyAllowed->isChecked() ? kReplyAllowed : kReplyNotAllowed);
    edited.setLink(m_link->isEmpty() ? QString() : m_link->text().toLower());
    return edited;
}

void EditChannel::submitPressed()
{
    if (m_name->isEmpty()) {
        m_name->setState(CustomLineEdit::kError);
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The old record is needed for the comparison further down, as the next line overwrites
    // m_channel.
    const ChannelInfo before = m_channel;
    m_channel = editedRecord();
    // A new picture is a change in itself, so this path does not compare the records.
    if (!m_avatar.isEmpty()) {
        // The record as submitted goes with this upload alone: a later opening for another
        // channel, or another submit, cannot change what its end sends.
        const ChannelInfo submitted = m_channel;
        const AvatarChoice choice = m_avatar;
        AvatarUpload *upload = AvatarUpload::start(choice, this);
        if (!upload) {
            ToastMessage::instance()->showMessage(tr("_NetWorkError"));
        } else {
            // The lambda holds copies, as it runs after this function has returned. With this
            // popup as the context object, Qt drops the connection if the popup is destroyed
            // first.
            connect(upload, &AvatarUpload::done, this,
                    [this, submitted, choice](const QString &, const QString &, const QString &fileUrl,
                                              const QString &thumbnailUrl) {
                        // The addresses go into a copy and not into m_channel, which may hold
                        // another channel by now.
                        ChannelInfo edited = submitted;
                        edited.setAvatarURL(fileUrl);
                        edited.setAvatarThumbnailURL(thumbnailUrl);
                        // A picture that reached the server is not offered for sending again.
                        if (m_avatar.thumbnailPath() == choice.thumbnailPath())
                            m_avatar = AvatarChoice();
                        emit command(CMD_ChannelEdit, QVariant::fromValue(edited));
                    });
            connect(upload, &AvatarUpload::failed, this,
                    [this] { ToastMessage::instance()->showMessage(tr("_NetWorkError")); });
        }
        // Closes without waiting for the upload, whose end still reaches the lambdas above while
        // the popup is hidden.
        closeAndTell();
        return;
    }
    // A submit with nothing changed sends no command but still closes the popup.
    if (!m_channel.hasSameEditableData(before))
        emit command(CMD_ChannelEdit, QVariant::fromValue(m_channel));
    closeAndTell();
}

// The fields are not put back here; the next setChannelData overwrites them.
void EditChannel::CancelClicked()
{
    closeAndTell();
}

void EditChannel::closeAndTell()
{
    // Hidden first, so a slot called directly by the signal already finds the popup closed.
    hide();
    emit editChannelHid();
}

void EditChannel::setSubmitEnabled(bool enabled)
{
    m_submit->setEnabled(enabled);
}

void EditChannel::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}
