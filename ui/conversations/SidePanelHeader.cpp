#include "conversations/SidePanelHeader.h"

#include "kit/IconButtonUnreadCount.h"
#include "kit/LanguageManager.h"
#include "kit/SearchBar.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
const char kBackgroundColor[] = "side_background_color";
const char kPadlockIcon[] = ":/Images/padlock.png";
const char kMenuIconRightToLeft[] = ":/Images/ic_menu.png";
const char kMenuIconLeftToRight[] = ":/Images/ic_menu_LTR.png";
const char kMenuButtonName[] = "sidePanelMenuButton";
const int kSpacing = 10;
const int kSearchBarHeight = 32;
} // namespace

SidePanelHeader::SidePanelHeader(QWidget *parent)
    : QWidget(parent)
{
    const bool english = LanguageManager::instance()->language() == LanguageManager::English;
    m_menuButton = new IconButtonUnreadCount(scale(QSize(24, 24)),
                                             QLatin1String(english ? kMenuIconLeftToRight : kMenuIconRightToLeft), this);
    m_menuButton->setObjectName(QLatin1String(kMenuButtonName));
    m_menuButton->setUnreadCount(0);
    m_menuButton->setHideBadge(true);
    connect(m_menuButton, &IconButtonUnreadCount::clicked, this, &SidePanelHeader::menuClicked);

    m_padlock = new QtMaterialIconButton(QLatin1String(kPadlockIcon), this);
    m_padlock->setIconSize(scale(QSize(20, 20)));
    m_padlock->setVisible(Globals::mainSettings().hasPasscode());
    connect(m_padlock, &QtMaterialIconButton::clicked, this, &SidePanelHeader::lockPressed);

    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(scale(kSpacing), scale(kSpacing), scale(kSpacing), scale(kSpacing));
    m_layout->setSpacing(scale(kSpacing));

    m_searchBar = new SearchBar(this);
    connect(m_searchBar, &SearchBar::downPressed, this, &SidePanelHeader::downKeyPressed);
    connect(m_searchBar, &SearchBar::upPressed, this, &SidePanelHeader::upKeyPressed);
    connect(m_searchBar, &SearchBar::enterPressed, this, &SidePanelHeader::enterPressed);
    connect(m_searchBar, &SearchBar::rightKeyPressed, this, &SidePanelHeader::altrightPressed);
    connect(m_searchBar, &SearchBar::leftKeyPressed, this, &SidePanelHeader::altLeftPressed);
    connect(m_searchBar, &SearchBar::escapePressed, this, &SidePanelHeader::escapePressed);
    m_searchBar->setFixedHeight(scale(kSearchBarHeight));
    connect(m_searchBar, &SearchBar::textChanged, this, &SidePanelHeader::showSearchResult);

    m_layout->addWidget(m_menuButton);
    m_layout->addWidget(m_searchBar);
    m_layout->addWidget(m_padlock);
    setLayout(m_layout);
}

bool SidePanelHeader::isSearchEmpty() const
{
    return !m_searchBar || m_searchBar->text().isEmpty();
}

void SidePanelHeader::showUpdateMark()
{
    m_menuButton->setShowUpdateDot(true);
}

void SidePanelHeader::clearSearchbar()
{
    m_searchBar->clear();
}

void SidePanelHeader::clearSearchbarAndFocus()
{
    m_searchBar->clearAndFocus();
}

void SidePanelHeader::focusOnSearchInput()
{
    m_searchBar->focusInput();
}

void SidePanelHeader::lockIconState(bool state)
{
    m_padlock->setVisible(state);
}

void SidePanelHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(1);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}
