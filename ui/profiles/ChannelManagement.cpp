/*
 * Switches one popup between a menu, a borrowed edit popup and a yes/no question, resizing itself
 * for each. Clicks on the menu items arrive in one slot, which picks the page by the item's id;
 * yes hides the popup and emits the delete signal, no only hides it. The popup's hide signal leads
 * back to the menu page. The role changes only the wording: the same signal goes out for deleting
 * and for leaving, so the receiver has to tell them apart.
 */
#include "profiles/ChannelManagement.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/MenuItem.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/MemberRole.h"
#include "profiles/EditChannel.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The ids are handed to the menu items and come back in menuClicked, which compares them to tell
// the items apart.
const char kEditId[] = "editChannel";
const char kDeleteId[] = "deleteChannel";
const char kEditIcon[] = ":/Images/ic_edit.png";
const char kDeleteIcon[] = ":/Images/ic_delete.png";
const int kTitleFontSize = 25;
const int kItemHeight = 35;
const int kCornerRadius = 10;

// The sizes in the table below are indexed by the Page value, so their order must follow the enum:
// DeletePage is 2 and gets 250 x 80 before scaling. A new page needs an entry there and a wider
// range check in showPage.
struct PageSize {
    int width;
    int height;
};
// By page: menu, edit, delete confirmation (unscaled).
const PageSize kPageSizes[] = {{300, 150}, {300, 350}, {250, 80}};

} // namespace

ChannelManagement::ChannelManagement(EditChannel *editPopup, QWidget *parent)
    : AbstractPopUp(parent)
    , m_editPopup(editPopup)
{
    LanguageManager::setLayoutDirection(this);
    // Resets the page on the popup's hide signal, so the yes and no handlers need not do it
    // themselves.
    connect(this, &AbstractPopUp::popUpHide, this, &ChannelManagement::hideInitiated);
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    QFont titleFont = Fonts::getEngNumFont(scale(kTitleFontSize), false);
    titleFont.setWeight(QFont::Bold);

    m_menuPage = new QWidget(this);
    m_title = EditorLook::plainLabel(tr("_ChannelManagement"), "PrimaryColoredText", m_menuPage);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_title->adjustSize();
    m_editItem = new MenuItem(tr("_EditChannelInformation"), QLatin1String(kEditIcon), QLatin1String(kEditId), m_menuPage);
    m_deleteItem = new MenuItem(tr("_DeleteChannel"), QLatin1String(kDeleteIcon), QLatin1String(kDeleteId), m_menuPage);
    for (MenuItem *item : {m_editItem, m_deleteItem}) {
        item->setFont(font);
        item->setFixedHeight(scale(kItemHeight));
        connect(item, &MenuItem::menuClicked, this, &ChannelManagement::menuClicked);
    }
    auto *titleRow = new QHBoxLayout;
    // Room on both sides: the title starts on the reading side of either language.
    titleRow->setContentsMargins(scale(10), 0, scale(10), 0);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    auto *menuLayout = new QVBoxLayout(m_menuPage);
    menuLayout->setContentsMargins(0, scale(14), 0, scale(14));
    menuLayout->addLayout(titleRow);
    menuLayout->addSpacing(scale(10));
    menuLayout->addWidget(m_editItem);
    menuLayout->addSpacing(scale(5));
    menuLayout->addWidget(m_deleteItem);

    m_confirmationPage = new QWidget(this);
    m_warning = EditorLook::plainLabel(tr("_DeleteChannelWarningMess"), "PrimaryColoredText", m_confirmationPage);
    m_warning->setFont(font);
    m_warning->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_warning->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_no = EditorLook::actionButton(tr("_No"), m_confirmationPage);
    m_yes = EditorLook::actionButton(tr("_Yes"), m_confirmationPage);
    connect(m_yes, &QAbstractButton::clicked, this, &ChannelManagement::acceptPressed);
    connect(m_no, &QAbstractButton::clicked, this, &ChannelManagement::rejectPressed);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scale(10));
    buttons->addStretch();
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);
    auto *confirmationLayout = new QVBoxLayout(m_confirmationPage);
    confirmationLayout->addWidget(m_warning);
    confirmationLayout->addLayout(buttons);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_menuPage);
    m_layout->addWidget(m_confirmationPage);
    // Comes last because showPage uses both pages and the layout; it also hides the edit popup, if
    // there is one.
    showPage(MenuPage);
}

// Any role but owner gets the leaving texts, administrators included. Until the first call the
// owner's texts from the constructor stand.
void ChannelManagement::setMyRole(int role)
{
    // Both ways: the same menu serves every channel of the run, owned or administered, and
    // an owner must never be asked "leave?" for what deletes the channel.
    const bool owner = role == MemberRole::Owner;
    m_deleteItem->setText(owner ? tr("_DeleteChannel") : tr("_LeaveAndDeleteChannel"));
    m_warning->setText(owner ? tr("_DeleteChannelWarningMess") : tr("_LeaveAndDeleteChannelWarningMess"));
}

void ChannelManagement::showPage(int page)
{
    // An unknown page changes nothing; the check also keeps the index into the size table within
    // bounds.
    if (page < MenuPage || page > DeletePage)
        return;
    m_page = page;
    m_menuPage->setVisible(page == MenuPage);
    m_confirmationPage->setVisible(page == DeletePage);
    // The edit popup may be null. Otherwise it is put into this layout each time its page opens,
    // and shown after that because a change of parent hides a widget.
    if (m_editPopup) {
        if (page == EditPage) {
            m_layout->addWidget(m_editPopup);
            m_editPopup->show();
        } else {
            m_editPopup->hide();
        }
    }
    // The dialog layer re-centres the menu when it hears of the new size.
    setFixedSize(scale(QSize(kPageSizes[page].width, kPageSizes[page].height)));
}

void ChannelManagement::menuClicked(QString id, QMouseEvent *event)
{
    // Only a left click counts; a call without an event is ignored too.
    if (!event || event->button() != Qt::LeftButton)
        return;
    if (id == QLatin1String(kEditId)) {
        // Emitted before the page changes, so a directly connected receiver can prepare the edit
        // popup before it appears.
        emit editChannelClicked();
        showPage(EditPage);
    } else if (id == QLatin1String(kDeleteId)) {
        showPage(DeletePage);
    }
}

void ChannelManagement::acceptPressed()
{
    // Hiding comes first, so the receiver of the signal acts after the question has been told to
    // close.
    hide();
    emit deleteChannelClicked();
}

void ChannelManagement::rejectPressed()
{
    hide();
}

// Going through showPage also hides the edit popup and restores the menu's size, not just the page
// number.
void ChannelManagement::hideInitiated()
{
    showPage(MenuPage);
}

void ChannelManagement::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
