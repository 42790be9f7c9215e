/*
 * Builds a vertical menu page: user header on top, scrollable list of entries below it, then an
 * update button and the version text. Callers fill it through the add methods and setContact,
 * which pass straight on to the header or the list. Requests travel the other way as signals: the
 * header's personal cloud request is relayed, and a press on the page itself asks to be closed.
 * The update button stays hidden until showUpdateButton, and a click on it opens the download page
 * outside the application.
 */
#include "shell/SideMenu.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/MenuItem.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "network/ServiceEndpoints.h"
#include "shell/MenuList.h"
#include "shell/UserInfo.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The leading slash matters: a QUrl that has a host is invalid with a relative path.
const char kDownloadPath[] = "/dl";
const char kUpdateColor[] = "update_color";
const char kBackgroundColor[] = "recycler_view_background_color";
const char kVersionName[] = "AccentColoredText";
constexpr int kUpdateButtonHeight = 32;
constexpr int kVersionSpacing = 10;
// Unscaled.
constexpr int kVersionMargin = 10;

} // namespace

SideMenu::SideMenu(QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(this, true)
    , m_updateButton(this)
    , m_versionLabel(this)
{
    m_userInfo = new UserInfo(this);
    connect(m_userInfo, &UserInfo::personalCloud, this, &SideMenu::personalCloud);
    m_userInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_menuList = new MenuList;
    m_scrollArea.setWidget(m_menuList);
    m_scrollArea.setWidgetResizable(true);

    m_updateButton.setText(tr("_UpdateAvailable"));
    m_updateButton.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_updateButton.setMinimumHeight(scale(kUpdateButtonHeight));
    // The flat button fills its background only in opaque mode, so the colour set next depends on
    // this.
    m_updateButton.setBackgroundMode(Qt::OpaqueMode);
    m_updateButton.setBackgroundColor(ThemeHandler::instance()->getColor(QLatin1String(kUpdateColor)));
    m_updateButton.setCornerRadius(0);
    m_updateButton.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_updateButton.hide();
    connect(&m_updateButton, &QtMaterialFlatButton::clicked, this, &SideMenu::openDownloadUpdatePage);

    m_versionLabel.setText(tr("_AppVersion") + QLatin1Char('\n') + QStringLiteral(KELVANI_VERSION));
    m_versionLabel.setAlignment(Qt::AlignCenter);
    m_versionLabel.setContentsMargins(kVersionMargin, 0, kVersionMargin, 0);
    m_versionLabel.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_versionLabel.setObjectName(QLatin1String(kVersionName));
    m_versionLabel.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_userInfo);
    layout->addWidget(&m_scrollArea);
    layout->addStretch(0);
    layout->addWidget(&m_updateButton);
    // This gap is a layout item of its own, so it remains while the button above it is hidden.
    layout->addSpacing(scale(kVersionSpacing));
    layout->addWidget(&m_versionLabel);
    LanguageManager::setLayoutDirection(this);
}

void SideMenu::addMenuItem(MenuItem *item)
{
    m_menuList->append(item);
}

void SideMenu::addMenuWidget(QWidget *widget)
{
    m_menuList->append(widget);
}

void SideMenu::setContact(const Contact &contact)
{
    m_userInfo->setContact(contact);
}

void SideMenu::showUpdateButton()
{
    m_updateButton.show();
}

QUrl SideMenu::downloadPageUrl()
{
    QUrl url(ServiceEndpoints::downloadSiteUrl());
    // Replaces the whole path of the site address: a base path of /a gives /dl, not /a/dl.
    url.setPath(QLatin1String(kDownloadPath));
    return url;
}

void SideMenu::openDownloadUpdatePage()
{
    QDesktopServices::openUrl(downloadPageUrl());
}

// Gets only presses that no child widget accepted.
void SideMenu::mousePressEvent(QMouseEvent *)
{
    emit closeSignal();
}

void SideMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up on every paint, unlike the button's, which is read once in the
    // constructor.
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}
