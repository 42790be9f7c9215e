#include "profiles/CreateGroup.h"

#include "kit/CustomLineEdit.h"
#include "kit/CustomScrollArea.h"
#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopupManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/ContactSelect.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

const QSize kInformationSize(350, 260);

} // namespace

CreateGroup::CreateGroup(QWidget *parent)
    : CreationForm(parent, {tr("_CreateGroup"), tr("_Ignore"), tr("_Next"), tr("_Back"), tr("_Create")},
                   kInformationSize, QString(), nullptr)
    , m_informationBody(new CustomScrollArea(this, true))
{
    buildInformationPage();
    buildMemberPage();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The information page keeps its own size inside a body that is at most as large: where
    // the window has room the page looks as it always did, and in a window lower than the
    // page (the smallest one at scale 200) the body scrolls it under the popup's edges.
    m_informationBody->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_informationBody->setWidget(m_informationPage);
    layout->addWidget(m_informationBody);
    // No alignment: the member page takes what the popup has, which may be less than its
    // own size on a low screen.
    layout->addWidget(m_memberPage);
    showPage(InformationPage);

    connectCommonButtons();
    connect(m_next, &QAbstractButton::clicked, this, &CreateGroup::nextClicked);
}

void CreateGroup::buildInformationPage()
{
    m_informationPage = new QWidget(this);
    QWidget *page = m_informationPage;
    QLabel *title = makeTitle(page);
    QLabel *subtitle = makeSubtitle(tr("_GroupInformation"), page);
    makeNameFields(page, tr("_EnterGroupName"), tr("_GroupMotto"));
    m_camera->setObjectName(QStringLiteral("UserProfileUserImage"));
    makeErrorLine(page);
    makeInformationButtons(page);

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
    layout->addWidget(m_description);
    layout->addStretch();
    layout->addLayout(buttons);
}

void CreateGroup::showPage(int page)
{
    if (page == MemberPage) {
        m_informationBody->hide();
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
    m_informationBody->show();
    // As the member page: at most its own size, lower when the popup layer fits it to a
    // lower window, the body then scrolling the page.
    setMinimumSize(m_informationSize.width(), 0);
    setMaximumSize(m_informationSize);
    resize(m_informationSize);
    if (page == InformationPageRecentred)
        PopupManager::rearrange();
    m_memberPage->hide();
    m_informationBody->verticalScrollBar()->setValue(0);
}

void CreateGroup::nextClicked()
{
    if (m_name->isEmpty()) {
        m_name->setState(CustomLineEdit::kError);
        return;
    }
    showPage(MemberPage);
}

void CreateGroup::keepRequest()
{
    GroupInfo info;
    info.setGroupName(m_name->getText(0, -1));
    info.setDescription(m_description->isEmpty() ? QString() : m_description->getText(0, -1));
    m_pendingGroup = GroupInfoMembers();
    m_pendingGroup.setGroupInfo(info);
    for (const QString &id : ContactSelect::selectedContacts()) {
        GroupMember member(id);
        member.setRole(MemberRole::Member);
        m_pendingGroup.insertMember(member);
    }
}

void CreateGroup::sendKeptRequest(const QString &fileUrl, const QString &thumbnailUrl)
{
    GroupInfoMembers group = m_pendingGroup;
    GroupInfo info = group.groupInfo();
    info.setGroupAvatarURL(fileUrl);
    info.setGroupAvatarThumbnailURL(thumbnailUrl);
    group.setGroupInfo(info);
    m_pendingGroup = GroupInfoMembers();
    emit sendCreateGroupCommand(group);
}

void CreateGroup::dropKeptRequest()
{
    m_pendingGroup = GroupInfoMembers();
}
