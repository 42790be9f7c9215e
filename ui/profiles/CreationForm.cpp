/*
 * Carries a creation popup from opening to sending, leaving the page layout and the request itself
 * to the derived form. The derived constructor builds the parts with the make functions and
 * buildMemberPage, then calls connectCommonButtons. From then on reset prepares an opening, and
 * createClicked has the form keep its request, starts the picture's upload and leaves the end to
 * pictureUploaded or pictureFailed. m_upload marks the upload under way, while m_avatar holds the
 * chosen picture until it is sent or cleared.
 */
#include "profiles/CreationForm.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/AvatarUpload.h"
#include "profiles/ContactSelect.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

constexpr int kCardRadius = 10;
constexpr int kIconSize = 34;
// Unscaled, like the information size a form passes in; the constructor scales both once.
const QSize kMemberSize(360, 550);
const char kUploadFailedToast[] = "_uploadingAvatarFailed";

} // namespace

// titleStyle is kept as a pointer, not copied, so its text must outlive the form, as a string
// literal does. The part pointers are still null when this returns, and showPage has no body here,
// so building the pages and showing the first one is left to the derived constructor.
CreationForm::CreationForm(QWidget *parent, const Texts &texts, const QSize &informationSize,
                           const QString &pictureFolder, const char *titleStyle)
    : AbstractPopUp(parent)
    , m_texts(texts)
    , m_iconSize(scale(kIconSize))
    , m_informationSize(scale(informationSize))
    , m_memberSize(scale(kMemberSize))
    , m_pictureFolder(pictureFolder)
    , m_titleStyle(titleStyle)
{
}

// The caller lays the label out. buildMemberPage uses this too, so the member page wears the same
// words and style as any other page that calls it.
QLabel *CreationForm::makeTitle(QWidget *page) const
{
    QLabel *title = EditorLook::plainLabel(m_texts.title, m_titleStyle, page);
    title->setFont(EditorLook::titleFont());
    return title;
}

QLabel *CreationForm::makeSubtitle(const QString &text, QWidget *page) const
{
    QLabel *subtitle = EditorLook::plainLabel(text, "SecondaryColoredText", page);
    subtitle->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    return subtitle;
}

void CreationForm::makeNameFields(QWidget *page, const QString &nameHint, const QString &descriptionHint)
{
    m_name = new LineEditWithEmoji(nameHint, page);
    EditorLook::styleInput(m_name);
    m_camera = EditorLook::cameraButton(m_iconSize, page);
    m_description = new LineEditWithEmoji(descriptionHint, page);
    EditorLook::styleInput(m_description);
}

void CreationForm::makeErrorLine(QWidget *page)
{
    m_error = EditorLook::plainLabel(QString(), "ErrorMess", page);
}

void CreationForm::makeInformationButtons(QWidget *page)
{
    m_ignore = EditorLook::actionButton(m_texts.ignore, page);
    m_next = EditorLook::actionButton(m_texts.next, page);
}

void CreationForm::buildMemberPage()
{
    m_memberPage = new QWidget(this);
    QWidget *page = m_memberPage;
    QLabel *title = makeTitle(page);
    // Room on both sides: the title starts on the reading side of either language.
    title->setContentsMargins(scale(18), scale(10), scale(18), 0);
    m_back = EditorLook::actionButton(m_texts.back, page);
    m_create = EditorLook::actionButton(m_texts.create, page);
    // The picker goes between the title and the buttons on every reset.
    m_pickerColumn = new QVBoxLayout;
    m_pickerColumn->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *buttons = EditorLook::buttonRow(m_back, m_create, scale(10));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    // Stretch 1 against 0 for the title and the buttons: the picker gets the height they leave.
    layout->addLayout(m_pickerColumn, 1);
    layout->addLayout(buttons);
}

// Call it after makeNameFields, makeInformationButtons and buildMemberPage: Qt refuses to connect
// a button that is still null, with no more than a runtime warning.
void CreationForm::connectCommonButtons()
{
    connect(m_camera, &IconButton::clicked, this, &CreationForm::selectImage);
    connect(m_ignore, &QAbstractButton::clicked, this, &CreationForm::ignorClicked);
    connect(m_back, &QAbstractButton::clicked, this, &CreationForm::backClicked);
    connect(m_create, &QAbstractButton::clicked, this, &CreationForm::createClicked);
}

void CreationForm::reset()
{
    emit command(CMD_GetSelectableContacts, QVariant());
    clearForm();
    showPage(InformationPage);
    ContactSelect *picker = ContactSelect::instance();
    // The picker is one shared widget, which another form may have taken since the last opening.
    // setParent hides a widget, hence the show after it.
    if (picker->parentWidget() != m_memberPage) {
        picker->setParent(m_memberPage);
        m_pickerColumn->addWidget(picker);
        picker->show();
    }
}

void CreationForm::selectImage()
{
    const AvatarChoice choice = AvatarChoice::choose(this, m_pictureFolder);
    // An empty choice leaves the earlier picture and its preview in place.
    if (choice.isEmpty())
        return;
    m_avatar = choice;
    EditorLook::showPicture(m_camera, m_avatar.roundPreview(2 * m_iconSize), m_iconSize);
}

void CreationForm::ignorClicked()
{
    clearForm();
    hide();
}

void CreationForm::backClicked()
{
    // The popup changes size while it is on screen, so the page is asked for in its re-centred
    // form, unlike in reset.
    showPage(InformationPageRecentred);
}

void CreationForm::createClicked()
{
    // One creation at a time: a second press while the picture uploads does nothing.
    if (m_upload)
        return;
    // Kept before the upload starts, because both of its ends work on the kept request and not on
    // the fields.
    keepRequest();
    m_upload = AvatarUpload::run(m_avatar, this, &CreationForm::pictureUploaded, &CreationForm::pictureFailed);
}

void CreationForm::pictureUploaded(QString, QString, QString fileUrl, QString thumbnailUrl)
{
    // The picture is spent: its thumbnail goes now rather than at the next opening.
    m_avatar = AvatarChoice();
    sendKeptRequest(fileUrl, thumbnailUrl);
    hide();
}

// The popup stays open, and the next creation keeps its request afresh from the fields as they are
// then.
void CreationForm::pictureFailed(QString, int, QString)
{
    // Nothing is sent and the picture stays chosen.
    dropKeptRequest();
    ToastMessage::instance()->showToastMessage(kUploadFailedToast);
}

void CreationForm::clearForm()
{
    // The choice and its preview are dropped together, or a later creation would upload a picture
    // the form no longer shows.
    m_avatar = AvatarChoice();
    EditorLook::showCameraIcon(m_camera, m_iconSize);
    // Emptying puts the name back to its normal look, an earlier error look included.
    m_name->clearText();
    m_description->clearText();
    m_error->clear();
}

void CreationForm::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}

void CreationForm::showEvent(QShowEvent *event)
{
    AbstractPopUp::showEvent(event);
    // The name field must exist before the first showing.
    m_name->setFocus(Qt::OtherFocusReason);
}
