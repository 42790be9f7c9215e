#include "profiles/CreateGroup.h"

#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopupManager.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/AvatarUpload.h"
#include "profiles/ContactSelect.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kCardRadius = 10;
constexpr int kIconSize = 34;
const QSize kInformationSize(350, 260);
const QSize kMemberSize(360, 550);
const char kUploadFailedToast[] = "_uploadingAvatarFailed";

} // namespace

CreateGroup::CreateGroup(QWidget *parent)
    : AbstractPopUp(parent)
    , m_iconSize(scale(kIconSize))
    , m_informationSize(scale(kInformationSize))
    , m_memberSize(scale(kMemberSize))
{
    buildInformationPage();
    buildMemberPage();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_informationPage, 0, Qt::AlignCenter);
    // No alignment: the member page takes what the popup has, which may be less than its
    // own size on a low screen.
    layout->addWidget(m_memberPage);
    showPage(InformationPage);

    connect(m_camera, &IconButton::clicked, this, &CreateGroup::selectImage);
    connect(m_next, &QAbstractButton::clicked, this, &CreateGroup::nextClicked);
    connect(m_ignore, &QAbstractButton::clicked, this, &CreateGroup::ignorClicked);
    connect(m_back, &QAbstractButton::clicked, this, &CreateGroup::backClicked);
    connect(m_create, &QAbstractButton::clicked, this, &CreateGroup::createClicked);
}

void CreateGroup::buildInformationPage()
{
    m_informationPage = new QWidget(this);
    QWidget *page = m_informationPage;
    QLabel *title = EditorLook::plainLabel(tr("_CreateGroup"), nullptr, page);
    title->setFont(EditorLook::titleFont());
    QLabel *subtitle = EditorLook::plainLabel(tr("_GroupInformation"), "SecondaryColoredText", page);
    subtitle->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_name = new LineEditWithEmoji(tr("_EnterGroupName"), page);
    EditorLook::styleInput(m_name);
    m_camera = EditorLook::cameraButton(m_iconSize, page);
    m_camera->setObjectName(QStringLiteral("UserProfileUserImage"));
    m_motto = new LineEditWithEmoji(tr("_GroupMotto"), page);
    EditorLook::styleInput(m_motto);
    m_error = EditorLook::plainLabel(QString(), "ErrorMess", page);
    m_ignore = EditorLook::actionButton(tr("_Ignore"), page);
    m_next = EditorLook::actionButton(tr("_Next"), page);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->addSpacing(scale(30));
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_error);
    QHBoxLayout *pictureRow = EditorLook::pictureRow(m_camera, nameColumn);
    QHBoxLayout *buttons = EditorLook::buttonRow(m_ignore, m_next, scale(10));

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scale(18), scale(10), scale(18), scale(10));
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(scale(15));
    layout->addLayout(pictureRow);
    layout->addSpacing(scale(18));
    layout->addWidget(m_motto);
    layout->addStretch();
    layout->addLayout(buttons);
}

void CreateGroup::buildMemberPage()
{
    m_memberPage = new QWidget(this);
    QWidget *page = m_memberPage;
    QLabel *title = EditorLook::plainLabel(tr("_CreateGroup"), nullptr, page);
    title->setFont(EditorLook::titleFont());
    // Room on both sides: the title starts on the reading side of either language.
    title->setContentsMargins(scale(18), scale(10), scale(18), 0);
    m_back = EditorLook::actionButton(tr("_Back"), page);
    m_create = EditorLook::actionButton(tr("_Create"), page);
    m_pickerColumn = new QVBoxLayout;
    m_pickerColumn->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *buttons = EditorLook::buttonRow(m_back, m_create, scale(10));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addLayout(m_pickerColumn, 1);
    layout->addLayout(buttons);
}

void CreateGroup::reset()
{
    emit command(CMD_GetSelectableContacts, QVariant());
    clearForm();
    showPage(InformationPage);
    ContactSelect *picker = ContactSelect::instance();
    if (picker->parentWidget() != m_memberPage) {
        picker->setParent(m_memberPage);
        m_pickerColumn->addWidget(picker);
        picker->show();
    }
}

void CreateGroup::showPage(int page)
{
    if (page == MemberPage) {
        m_informationPage->hide();
        // At most its own size, but lower when the window is: the popup layer's fitting to
        // the window then leaves the title and the buttons in view and the picker's list
        // scrolls in what remains (a 1024 x 600 screen has less room than the page asks).
        m_memberPage->setMinimumSize(0, 0);
        m_memberPage->setMaximumSize(m_memberSize);
        setMinimumSize(m_memberSize.width(), 0);
        setMaximumSize(m_memberSize);
        resize(m_memberSize);
        PopupManager::rearrange();
        m_memberPage->show();
        ContactSelect::instance()->show();
        // The name field just hid: the keyboard goes to the search, and Enter there creates.
        ContactSelect::instance()->searchField()->setFocus(Qt::OtherFocusReason);
        setDefaultButton(m_create);
        return;
    }
    setDefaultButton(m_next);
    m_informationPage->show();
    m_informationPage->setFixedSize(m_informationSize);
    setFixedSize(m_informationSize);
    if (page == InformationPageRecentred)
        PopupManager::rearrange();
    m_memberPage->hide();
}

void CreateGroup::selectImage()
{
    const AvatarChoice choice = AvatarChoice::choose(this, QString());
    if (choice.isEmpty())
        return;
    m_avatar = choice;
    EditorLook::showPicture(m_camera, m_avatar.roundPreview(2 * m_iconSize), m_iconSize);
}

void CreateGroup::nextClicked()
{
    if (m_name->isEmpty()) {
        m_name->setState(CustomLineEdit::kError);
        return;
    }
    showPage(MemberPage);
}

void CreateGroup::ignorClicked()
{
    clearForm();
    hide();
}

void CreateGroup::backClicked()
{
    showPage(InformationPageRecentred);
}

void CreateGroup::createClicked()
{
    // One creation at a time: a second press while the picture uploads does nothing.
    if (m_upload)
        return;
    GroupInfo info;
    info.setGroupName(m_name->getText(0, -1));
    info.setDescription(m_motto->isEmpty() ? QString() : m_motto->getText(0, -1));
    m_pendingGroup = GroupInfoMembers();
    m_pendingGroup.setGroupInfo(info);
    for (const QString &id : ContactSelect::selectedContacts()) {
        GroupMember member(id);
        member.setRole(MemberRole::Member);
        m_pendingGroup.insertMember(member);
    }
    m_upload = AvatarUpload::run(m_avatar, this, &CreateGroup::uploadImageFinish, &CreateGroup::uploadError);
}

void CreateGroup::uploadImageFinish(QString, QString, QString fileUrl, QString thumbnailUrl)
{
    GroupInfoMembers group = m_pendingGroup;
    GroupInfo info = group.groupInfo();
    info.setGroupAvatarURL(fileUrl);
    info.setGroupAvatarThumbnailURL(thumbnailUrl);
    group.setGroupInfo(info);
    m_pendingGroup = GroupInfoMembers();
    // The picture is spent: its thumbnail goes now rather than at the next opening.
    m_avatar = AvatarChoice();
    emit sendCreateGroupCommand(group);
    hide();
}

void CreateGroup::uploadError(QString, int, QString)
{
    m_pendingGroup = GroupInfoMembers();
    ToastMessage::instance()->showToastMessage(kUploadFailedToast);
}

void CreateGroup::clearForm()
{
    m_avatar = AvatarChoice();
    EditorLook::showCameraIcon(m_camera, m_iconSize);
    // Emptying puts the name back to its normal look, an earlier error look included.
    m_name->clearText();
    m_motto->clearText();
    m_error->clear();
}

void CreateGroup::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}

void CreateGroup::showEvent(QShowEvent *event)
{
    AbstractPopUp::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}
