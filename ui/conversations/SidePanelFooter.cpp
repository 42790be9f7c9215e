#include "conversations/SidePanelFooter.h"

#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
const char kBackgroundColor[] = "side_background_color";
const char kShadowColor[] = "bottom_navigation_shadow_color";
const int kIconSize = 30;
const int kButtonHeight = 45;
const int kButtonMargin = 5; // unscaled
const int kShadowHeight = 5;
const int kTopMargin = 2;

struct TabIcons
{
    const char *plain;
    const char *bold;
};

// Chats, market, settings: each button shows its bold image while its tab is current.
const TabIcons kIcons[] = {
    {":/Images/ic_chattab.png", ":/Images/ic_chattab_bold.png"},
    {":/Images/ic_markettab.png", ":/Images/ic_markettab_bold.png"},
    {":/Images/ic_settingtab.png", ":/Images/ic_settingtab_bold.png"},
};
const int kTabCount = 3;

QtMaterialIconButton *makeButton(const char *icon, QWidget *parent)
{
    auto *button = new QtMaterialIconButton(QLatin1String(icon), parent);
    button->setRole(QtMaterialRole::Primary);
    button->setIconSize(QSize(scale(kIconSize), scale(kIconSize)));
    button->setFixedHeight(scale(kButtonHeight));
    button->setContentsMargins(0, kButtonMargin, 0, kButtonMargin);
    return button;
}
} // namespace

SidePanelFooter::SidePanelFooter(QWidget *parent)
    : QWidget(parent)
    , m_chatsButton(makeButton(kIcons[ChatTab].plain, this))
    , m_marketButton(makeButton(kIcons[MarketTab].plain, this))
    , m_settingsButton(makeButton(kIcons[SettingTab].plain, this))
{
    connect(m_chatsButton, &QtMaterialIconButton::clicked, this, &SidePanelFooter::chatTabSelected);
    connect(m_marketButton, &QtMaterialIconButton::clicked, this, &SidePanelFooter::marketTabSelected);
    connect(m_settingsButton, &QtMaterialIconButton::clicked, this, &SidePanelFooter::settingTabSelected);
    for (int tab = 0; tab < kTabCount; ++tab) {
        m_layout.addStretch(0);
        m_layout.addWidget(button(tab));
        m_layout.addStretch(0);
    }
    m_layout.setContentsMargins(0, scale(kTopMargin), 0, 0);
    m_layout.setSpacing(0);
    setLayout(&m_layout);
    setCurrentTab(ChatTab);
}

QtMaterialIconButton *SidePanelFooter::button(int tab) const
{
    switch (tab) {
    case ChatTab:
        return m_chatsButton;
    case MarketTab:
        return m_marketButton;
    case SettingTab:
        return m_settingsButton;
    default:
        return nullptr;
    }
}

void SidePanelFooter::setCurrentTab(int tab)
{
    m_currentTab = tab;
    if (tab < 0 || tab >= kTabCount)
        return;
    for (int each = 0; each < kTabCount; ++each) {
        const bool current = each == tab;
        button(each)->setIconPath(QLatin1String(current ? kIcons[each].bold : kIcons[each].plain));
        button(each)->setRole(current ? QtMaterialRole::Primary : QtMaterialRole::Gray);
    }
}

void SidePanelFooter::chatTabSelected()
{
    setCurrentTab(ChatTab);
    emit showChatTab();
}

void SidePanelFooter::marketTabSelected()
{
    setCurrentTab(MarketTab);
    emit showMarketTab();
}

void SidePanelFooter::settingTabSelected()
{
    setCurrentTab(SettingTab);
    emit showSettingTab();
}

void SidePanelFooter::paintEvent(QPaintEvent *)
{
    const int shadow = scale(kShadowHeight);
    const ThemeHandler *theme = ThemeHandler::instance();
    QPainter painter(this);
    painter.fillRect(QRect(0, shadow, width(), height() - shadow), theme->getColor(QLatin1String(kBackgroundColor)));
    painter.fillRect(QRect(0, 0, width(), shadow), Qt::transparent);
    // A shadow that fades downward from the footer's top edge over the tab area.
    QLinearGradient gradient(0, 0, 0, shadow);
    gradient.setColorAt(0, theme->getColor(QLatin1String(kShadowColor)));
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(QRect(0, 0, width(), shadow), gradient);
}
