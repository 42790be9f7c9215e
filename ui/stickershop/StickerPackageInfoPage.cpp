/*
 * Builds the one sticker package page and switches it between a waiting and a filled state.
 * `showWaiting` empties and hides the content under a turning sign, and `setPackageInfo` fills it,
 * stops the sign and shows it again. Later reports go to the content widget with their package id,
 * and its download, cancel and uninstall signals leave unchanged as the page's own.
 */
#include "stickershop/StickerPackageInfoPage.h"

#include "stickershop/StickerPackageInfoContentWidget.h"
#include "stickershop/StickerPackageInfoTitleWidget.h"
#include "stickershop/StickerStoreLook.h"
#include "kit/CustomScrollArea.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {

StickerPackageInfoPage *g_instance = nullptr;

constexpr int kCornerRadius = 5;

} // namespace

StickerPackageInfoPage *StickerPackageInfoPage::instance()
{
    if (!g_instance)
        g_instance = new StickerPackageInfoPage;
    return g_instance;
}

void StickerPackageInfoPage::deleteInstance()
{
    // The destructor resets `g_instance`, so nothing is left to clear here; deleting null does
    // nothing.
    delete g_instance;
}

StickerPackageInfoPage::~StickerPackageInfoPage()
{
    // Clears the pointer however the page is destroyed, so `instance` can't return a deleted
    // object.
    if (g_instance == this)
        g_instance = nullptr;
}

StickerPackageInfoPage::StickerPackageInfoPage()
    : AbstractPopUp(nullptr)
    , m_layout(new QVBoxLayout)
    , m_title(new StickerPackageInfoTitleWidget(this))
    , m_body(new CustomScrollArea(this, true))
    , m_content(new StickerPackageInfoContentWidget(this))
    , m_loadingSign(nullptr)
{
    setObjectName(QStringLiteral("StickerPackageInfoPage"));
    setMaximumSize(scale(kBaseWidth), scale(kBaseHeight));
    m_loadingSign = StickerStoreLook::createWaitingSign(this);
    // The sign takes its colour once, when created, so each theme change has to set it again.
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this,
            &StickerPackageInfoPage::updateLoadingSignColor);
    LanguageManager::setLayoutDirection(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);
    m_layout->addWidget(m_title, 0, Qt::AlignTop);
    connect(m_title, &StickerPackageInfoTitleWidget::backClicked, this, &StickerPackageInfoPage::backClicked);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The body takes the page's height and its sheet scrolls in what the details leave; in
    // a window too low for the details and a useful band of the sheet, the body scrolls as a
    // whole under the title, so every control and the whole sheet stay within reach.
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_body->setWidget(m_content);
    // Stretch 1 against the title's 0: the title keeps its fixed height and the body takes the
    // rest.
    m_layout->addWidget(m_body, 1);
    connect(m_content, &StickerPackageInfoContentWidget::download, this, &StickerPackageInfoPage::download);
    connect(m_content, &StickerPackageInfoContentWidget::cancel, this, &StickerPackageInfoPage::cancel);
    connect(m_content, &StickerPackageInfoContentWidget::uninstall, this, &StickerPackageInfoPage::uninstall);
}

void StickerPackageInfoPage::showWaiting()
{
    // The sign isn't in the layout, so starting it also places it from the page's current size.
    showLoadingSign();
    m_title->clearTitle();
    m_content->clearSheet();
    m_content->hide();
}

void StickerPackageInfoPage::setPackageInfo(const StickerPackageInfoAndInstallationData &data)
{
    m_title->setTitle(data.title());
    // Filled while still hidden, so the previous package's details don't show.
    m_content->setPackageInfo(data);
    hideLoadingSign();
    m_content->show();
    // The page is reused, so the last package's scroll position would otherwise remain.
    m_body->verticalScrollBar()->setValue(0);
}

void StickerPackageInfoPage::setDownloadProgress(const QString &packageId, qint64 total, qint64 downloaded)
{
    // The order changes here: a report with total 1000 and downloaded 250 goes on as (250, 1000).
    m_content->setDownloadProgress(packageId, downloaded, total);
}

void StickerPackageInfoPage::installCompleted(const QString &packageId)
{
    m_content->setInstalled(packageId);
}

void StickerPackageInfoPage::installRefused(const QString &packageId)
{
    m_content->setRefused(packageId);
}

void StickerPackageInfoPage::showLoadingSign()
{
    StickerStoreLook::startCentred(m_loadingSign);
}

void StickerPackageInfoPage::hideLoadingSign()
{
    m_loadingSign->stop();
}

void StickerPackageInfoPage::backClicked()
{
    // The page is only hidden; it stays alive with its widgets for the next package.
    hide();
}

void StickerPackageInfoPage::updateLoadingSignColor()
{
    m_loadingSign->setColor(StickerStoreLook::waitingSignColor());
}

void StickerPackageInfoPage::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
