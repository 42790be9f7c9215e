/*
 * Builds a popup around an empty picker area and borrows the shared contact picker each time it is
 * shown. Confirming reads the picker's choice, emits it and then hides; cancelling only hides. The
 * choice lives in the picker and not here, so it has to be read while the popup is still up.
 */
#include "profiles/ChannelAddMember.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/ContactSelect.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const QSize kSize(360, 550);
const int kTitleFontSize = 25;
const int kCornerRadius = 10;
const int kButtonMargin = 10;

} // namespace

ChannelAddMember::ChannelAddMember(QWidget *parent)
    : AbstractPopUp(parent)
{
    LanguageManager::setLayoutDirection(this);
    resize(scale(kSize));
    QFont titleFont = Fonts::getEngNumFont(scale(kTitleFontSize), false);
    titleFont.setWeight(QFont::Bold);
    m_title = EditorLook::plainLabel(tr("_ChannelMembers"), "PrimaryColoredText", this);
    m_title->setFont(titleFont);
    // AlignAbsolute keeps Qt from mirroring the right alignment in a right-to-left layout.
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_title->adjustSize();

    m_cancel = EditorLook::actionButton(tr("_cancel"), this);
    m_confirm = EditorLook::actionButton(tr("_confirm"), this);
    for (QtMaterialFlatButton *button : {m_cancel, m_confirm})
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(m_cancel, &QAbstractButton::clicked, this, &ChannelAddMember::cancelClicked);
    connect(m_confirm, &QAbstractButton::clicked, this, &ChannelAddMember::confirmClicked);

    auto *titleBlock = new QHBoxLayout;
    // Room on both sides: the title starts on the reading side of either language.
    titleBlock->setContentsMargins(scale(18), scale(10), scale(18), 0);
    titleBlock->addWidget(m_title);
    titleBlock->addStretch();
    m_pickerArea = new QVBoxLayout;
    m_pickerArea->setContentsMargins(0, 0, 0, 0);
    m_pickerArea->setSpacing(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(titleBlock);
    // The stretch of 1 gives the picker the spare height, while the title and the button row keep
    // theirs.
    layout->addLayout(m_pickerArea, 1);
    layout->addLayout(EditorLook::buttonRow(m_cancel, m_confirm, scale(kButtonMargin)));
}

void ChannelAddMember::showEvent(QShowEvent *event)
{
    // The one picker of the interface moves into whichever popup shows it.
    ContactSelect *picker = ContactSelect::instance();
    // Adding the picker reparents it and takes it out of the layout that held it, so showing the
    // same popup again leaves no second entry. Reparenting hides a widget, hence the explicit show
    // that follows.
    m_pickerArea->addWidget(picker);
    picker->show();
    AbstractPopUp::showEvent(event);
}

void ChannelAddMember::confirmClicked()
{
    // Read before hide, because the picker drops its choice when it hides. An empty choice is
    // emitted as well, so the receiver has to accept an empty list.
    const QList<QString> picked = ContactSelect::selectedContacts();
    emit addMember(picked);
    hide();
}

void ChannelAddMember::cancelClicked()
{
    hide();
}

void ChannelAddMember::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
