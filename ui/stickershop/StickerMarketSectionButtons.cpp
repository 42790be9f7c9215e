/*
 * Builds a row of two flat buttons of which one is marked as chosen, and turns a click into a
 * signal for the list to show. A click runs the matching slot, which recolours both buttons
 * through select and then emits. The choice is kept nowhere but in the buttons' roles, and
 * swapping the lists is left to the receiver.
 */
#include "stickershop/StickerMarketSectionButtons.h"

#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QHBoxLayout>

namespace {

constexpr int kFontPixelSize = 15;

} // namespace

StickerMarketSectionButtons::StickerMarketSectionButtons(QWidget *parent)
    : QFrame(parent)
    , m_newButton(makeButton(tr("_newStickers")))
    , m_bestButton(makeButton(tr("_bestStickers")))
{
    setFixedHeight(scale(kBaseHeight));
    LanguageManager::setLayoutDirection(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_newButton);
    layout->addWidget(m_bestButton);
    // Sets the starting look without a signal, so the receiver has to begin with the newest list
    // visible by itself.
    select(m_newButton, m_bestButton);
    connect(m_newButton, &QAbstractButton::clicked, this, &StickerMarketSectionButtons::newButtonClicked);
    connect(m_bestButton, &QAbstractButton::clicked, this, &StickerMarketSectionButtons::bestButtonClicked);
}

QtMaterialFlatButton *StickerMarketSectionButtons::makeButton(const QString &text)
{
    // Runs from the constructor's initialiser list: the QFrame base is already built and can be
    // the parent, but the button members may not be set yet.
    auto *button = new QtMaterialFlatButton(text, this);
    button->setBackgroundMode(Qt::OpaqueMode);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font = button->font();
    font.setPixelSize(scale(kFontPixelSize));
    button->setFont(font);
    return button;
}

void StickerMarketSectionButtons::select(QtMaterialFlatButton *chosen, QtMaterialFlatButton *other)
{
    chosen->setRole(QtMaterialRole::Primary);
    other->setRole(QtMaterialRole::Gray);
}

void StickerMarketSectionButtons::bestButtonClicked()
{
    select(m_bestButton, m_newButton);
    emit bestStickersClicked();
}

void StickerMarketSectionButtons::newButtonClicked()
{
    select(m_newButton, m_bestButton);
    emit newStickersClicked();
}
