/*
 * Carries one edit of a group from the stored record to the signal that sends it. setGroupInfo
 * fills the form and keeps the record, which later serves both as the base of the edited copy and
 * as what that copy is compared with, so it has to run before a submit. AckButtonPressed then
 * either stops at an empty name, closes on an unchanged record, emits the edited one, or starts a
 * picture upload whose end emits it with the new addresses. The spinner is the shared waiting
 * state: a submit starts it, and the early exits, a failed upload, a refill or setEditResult stop
 * it.
 */
#include "profiles/EditGroup.h"

#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/AvatarUpload.h"
#include "profiles/EditorLook.h"
#include "profiles/WindowActivity.h"
#include "webapi/ApiResultCode.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>

namespace {

constexpr int kCardRadius = 10;
// Not passed through the scale: the camera button is 68 x 68 pixels.
constexpr int kIconSize = 34;
const QSize kSize(330, 270);

} // namespace

EditGroup::EditGroup(QWidget *parent)
    : AbstractPopUp(parent)
    , m_camera(EditorLook::cameraButton(kIconSize, this))
    , m_title(EditorLook::plainLabel(tr("_EditGroup"), "EditGroupTitle", this))
    , m_nameCaption(EditorLook::plainLabel(tr("_GroupName"), "EditGroupNameLabel", this))
    , m_name(new LineEditWithEmoji(tr("_GroupName"), this))
    , m_error(EditorLook::plainLabel(QString(), "ErrorMess", this))
    , m_description(new LineEditWithEmoji(tr("_GroupDescription"), this))
    , m_ignore(EditorLook::actionButton(tr("_Ignor"), this))
    , m_submit(EditorLook::actionButton(tr("_Submit"), this))
    , m_spinner(new WaitingSpinnerWidget(this, true, true))
{
    setFixedSize(scale(kSize.width()), scale(kSize.height()));
    m_camera->setObjectName(QStringLiteral("UserProfileUserImage"));
    m_title->setFont(EditorLook::titleFont());
    // A hidden widget takes no room in a box layout, so the name input moves up to the top of the
    // column.
    m_nameCaption->hide();
    EditorLook::styleInput(m_name);
    EditorLook::styleInput(m_description);
    // Qt mirrors a plain AlignRight in a right-to-left layout; AlignAbsolute keeps it meaning the
    // physical right in both directions.
    m_description->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);

    EditorLook::styleAnswerSpinner(m_spinner);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->addWidget(m_nameCaption);
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_error);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(0, 0, 0, 0);
    pictureRow->addWidget(m_camera);
    pictureRow->addSpacing(scale(20));
    pictureRow->addLayout(nameColumn);
    auto *layout = new QVBoxLayout(this);
    // Raw pixels, unlike the gaps between the rows below, which go through scale().
    layout->setContentsMargins(25, 20, 25, 10);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addSpacing(scale(15));
    layout->addLayout(pictureRow);
    layout->addSpacing(scale(30));
    layout->addWidget(m_description);
    layout->addStretch();
    // No margins of its own, because the outer layout already insets the row.
    layout->addLayout(EditorLook::buttonRow(m_ignore, m_submit, 0));

    connect(m_camera, &IconButton::clicked, this, &EditGroup::ChangeImagePressed);
    connect(m_submit, &QAbstractButton::clicked, this, &EditGroup::AckButtonPressed);
    setDefaultButton(m_submit);
    // The dialog layer gives the keyboard to the popup it shows: the name, the field an edit
    // starts with, takes it, or the letters typed at once went nowhere.
    setFocusProxy(m_name);
    connect(m_ignore, &QAbstractButton::clicked, this, &EditGroup::ignorePressed);
}

void EditGroup::setGroupInfo(GroupInfo info)
{
    m_error->clear();
    m_name->setFocus(Qt::OtherFocusReason);
    m_spinner->stop();
    // Dropping the pointer does not end the upload. Its connections stay, but if it fails later,
    // uploadFailed no longer takes it for the awaited one and leaves the spinner of a newer submit
    // turning.
    m_upload = nullptr;
    m_group = info;
    if (info.groupName().isEmpty())
        m_name->clearText();
    else
        m_name->setText(info.groupName());
    if (info.description().isEmpty())
        m_description->clearText();
    else
        m_description->setText(info.description());
    // Without this reset a picture chosen for the previous group would be uploaded at the next
    // submit.
    m_avatar = AvatarChoice();
}

void EditGroup::setGroupAvatar(QPixmap pix)
{
    if (pix.isNull())
        EditorLook::showCameraIcon(m_camera, kIconSize);
    else
        EditorLook::showPicture(m_camera, pix, kIconSize);
}

void EditGroup::ChangeImagePressed()
{
    const AvatarChoice choice = AvatarChoice::choose(this, QDir::homePath());
    // An empty choice changes nothing: a picture chosen earlier stays both on the button and in
    // m_avatar.
    if (choice.isEmpty())
        return;
    m_avatar = choice;
    // The preview is asked for at 2 * 34 = 68 pixels, the side showPicture scales to.
    EditorLook::showPicture(m_camera, m_avatar.roundPreview(2 * kIconSize), kIconSize);
}

GroupInfo EditGroup::editedRecord() const
{
    // Starting from a copy of the stored record keeps the values the form has no field for.
    GroupInfo edited = m_group;
    edited.setGroupName(m_name->getText(0, -1));
    // The null string compares equal to an empty one in Qt, so an untouched empty description does
    // not count as a change.
    edited.setDescription(m_description->isEmpty() ? QString() : m_description->getText(0, -1));
    return edited;
}

void EditGroup::AckButtonPressed()
{
    // Started ahead of the checks, so each early exit below has to see that it stops again.
    m_spinner->start();
    if (m_name->isEmpty()) {
        m_error->setText(tr("_EnterGroupNamePlease"));
        m_spinner->stop();
        return;
    }
    const GroupInfo edited = editedRecord();
    // Tested before the comparison with the stored record, so a new picture is reason enough to
    // send even when both texts are unchanged.
    if (!m_avatar.isEmpty()) {
        // The record as submitted goes with this upload alone, and is sent when it ends
        // whatever the popup shows by then.
        AvatarUpload *upload = AvatarUpload::start(m_avatar, this);
        if (!upload) {
            // With no upload object no signal will ever arrive, so the failure is reported
            // directly; null is treated as the awaited upload and stops the spinner.
            uploadFailed(nullptr);
            return;
        }
        m_upload = upload;
        // The edited record is captured by value, since this function has returned by the time the
        // upload ends. With the popup as context object, the connection goes when the popup is
        // destroyed.
        connect(upload, &AvatarUpload::done, this,
                [this, upload, edited](const QString &, const QString &, const QString &fileUrl,
                                       const QString &thumbnailUrl) {
                    uploadEnded(upload, edited, fileUrl, thumbnailUrl);
                });
        connect(upload, &AvatarUpload::failed, this, [this, upload] { uploadFailed(upload); });
        return;
    }
    // For example, "Team" submitted again as "Team" with the same description closes the popup
    // without a signal, so no answer is awaited.
    if (edited.groupName() == m_group.groupName() && edited.description() == m_group.description()) {
        m_spinner->stop();
        hide();
        return;
    }
    // The spinner is left turning here; setEditResult stops it when the answer comes.
    emit groupInfoChanged(edited);
}

void EditGroup::uploadEnded(AvatarUpload *upload, const GroupInfo &edited, const QString &fileUrl,
                            const QString &thumbnailUrl)
{
    GroupInfo withPicture = edited;
    withPicture.setGroupAvatarURL(fileUrl);
    withPicture.setGroupAvatarThumbnailURL(thumbnailUrl);
    // Only the upload the spinner waits for keeps it turning, now for the result.
    if (upload == m_upload)
        m_upload = nullptr;
    emit groupInfoChanged(withPicture);
}

void EditGroup::uploadFailed(AvatarUpload *upload)
{
    // The user hears of every lost edit; only the one waited for stops the spinner.
    if (!upload || upload == m_upload) {
        m_upload = nullptr;
        m_spinner->stop();
    }
    toast(tr("_NetWorkError"));
}

void EditGroup::setEditResult(int code)
{
    // Read before stop(), which would make it false. An error code that arrives when nothing is
    // awaited, say after a refill, therefore raises no toast.
    const bool waited = m_spinner->isSpinning();
    m_spinner->stop();
    if (code == ApiResultCode::Success) {
        // The picture has been sent; kept, it would be uploaded again by the next submit.
        m_avatar = AvatarChoice();
        hide();
    } else if (waited) {
        toast(tr("_NetWorkError"));
    }
}

// Hides without cancelling: an upload under way goes on and its record is still emitted, and the
// typed text stays in the fields until the next setGroupInfo.
void EditGroup::ignorePressed()
{
    hide();
}

void EditGroup::toast(const QString &text)
{
    if (WindowActivity::isMainWindowActive(this))
        ToastMessage::instance()->showMessage(text);
}

void EditGroup::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}
