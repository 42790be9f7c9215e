/*
 * Keeps two tab buttons of which one is active, and announces each change of tab. Both click slots
 * lead to select(), the only place that changes the roles and the current panel after
 * construction. The owner learns of a change through panelSelected() and does the actual switching
 * of content.
 */
#include "composer/StickerEmojiPopUpHeader.h"

#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QHBoxLayout>

namespace {

constexpr int kFontSize = 21;
constexpr int kHeight = 40;

// A tab as the picker's header draws it: filled, square, as large as the header allows.
QtMaterialFlatButton *makeTab(QWidget *parent, int role)
{
    auto *tab = new QtMaterialFlatButton(parent);
    tab->setFont(Fonts::getFont(scale(kFontSize), false));
    // Expanding both ways lets the tabs fill the header's width and its fixed height.
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tab->setBackgroundMode(Qt::OpaqueMode);
    tab->setRole(role);
    tab->setCornerRadius(0);
    return tab;
}

} // namespace

StickerEmojiPopUpHeader::StickerEmojiPopUpHeader(QWidget *parent)
    : QWidget(parent)
    , m_emojiTab(makeTab(this, QtMaterialRole::Primary))
    , m_stickerTab(makeTab(this, QtMaterialRole::Gray))
    , m_layout(new QHBoxLayout(this))
{
    // The text is a translation key; tr() returns the key itself when no translation is found.
    m_emojiTab->setText(tr("_emojis"));
    connect(m_emojiTab, &QAbstractButton::clicked, this, &StickerEmojiPopUpHeader::emojiButtonClicked);
    m_stickerTab->setText(tr("_stickers"));
    connect(m_stickerTab, &QAbstractButton::clicked, this, &StickerEmojiPopUpHeader::stickerButtonClicked);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_emojiTab);
    m_layout->addWidget(m_stickerTab);
    setFixedHeight(scale(kHeight));
}

void StickerEmojiPopUpHeader::emojiButtonClicked()
{
    select(Emoji);
}

void StickerEmojiPopUpHeader::stickerButtonClicked()
{
    select(Sticker);
}

void StickerEmojiPopUpHeader::select(Panel panel)
{
    // A click on the active tab emits nothing. That includes the emoji tab at the start, so the
    // owner must show the emoji panel by itself.
    if (panel == m_currentPanel)
        return;
    m_emojiTab->setRole(panel == Emoji ? QtMaterialRole::Primary : QtMaterialRole::Gray);
    m_stickerTab->setRole(panel == Sticker ? QtMaterialRole::Primary : QtMaterialRole::Gray);
    // Stored before the signal goes out, so a receiver that asks currentPanel() already gets the
    // new one.
    m_currentPanel = panel;
    emit panelSelected(panel);
}
