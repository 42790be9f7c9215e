/*
 * Keeps two package lists in one popup, one of them hidden, and fills both page by page. Opening
 * the market and reaching the bottom of a list both go through requestPage, which sends a request
 * only if the list agrees to start one. The type carried by the answer, not the visible section,
 * decides which list takes the page. Switching sections only swaps visibility and asks the store
 * for nothing. A clicked row asks for the package's details and puts the shared package page over
 * the market.
 */
#include "stickershop/StickerMarketWidget.h"

#include "composer/BannersWidget.h"
#include "stickershop/StickerMarketHeader.h"
#include "stickershop/StickerMarketPackageList.h"
#include "stickershop/StickerMarketSectionButtons.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "stickershop/StickerStoreLook.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "model/sticker/StickerPackageRequest.h"

#include <QHideEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Set by instance() and cleared by the destructor, so no stale pointer is left whichever way the
// widget is deleted.
StickerMarketWidget *g_instance = nullptr;

constexpr int kCornerRadius = 5;

} // namespace

StickerMarketWidget *StickerMarketWidget::instance()
{
    if (!g_instance)
        g_instance = new StickerMarketWidget;
    return g_instance;
}

void StickerMarketWidget::deleteInstance()
{
    // Does nothing when there is no instance, because deleting a null pointer has no effect.
    delete g_instance;
}

StickerMarketWidget::~StickerMarketWidget()
{
    if (g_instance == this)
        g_instance = nullptr;
}

StickerMarketWidget::StickerMarketWidget()
    : AbstractPopUp(nullptr)
    , m_layout(new QVBoxLayout(this))
    , m_banners(nullptr)
    , m_header(nullptr)
    , m_sectionButtons(nullptr)
    , m_newList(nullptr)
    , m_bestList(nullptr)
    , m_dialogManager(this)
    , m_loadingSign(nullptr)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The layer for dialogs stays hidden until stickerPackageClicked shows the package page in it.
    m_dialogManager.hide();
    // An upper bound only: the market may be laid out smaller than this.
    setMaximumSize(scale(kBaseWidth), scale(kBaseHeight));

    m_header = new StickerMarketHeader(this);
    connect(m_header, &StickerMarketHeader::closeClicked, this, &StickerMarketWidget::closeClicked);
    m_banners = new BannersWidget(this);
    m_sectionButtons = new StickerMarketSectionButtons(this);
    connect(m_sectionButtons, &StickerMarketSectionButtons::bestStickersClicked, this,
            &StickerMarketWidget::bestStickersClicked);
    connect(m_sectionButtons, &StickerMarketSectionButtons::newStickersClicked, this,
            &StickerMarketWidget::newStickersClicked);
    m_newList = new StickerMarketPackageList(this);
    m_bestList = new StickerMarketPackageList(this);
    // Both lists open a package in the same way. Their bottom signals go to separate slots below,
    // because the slot is what tells requestPage the list type.
    for (StickerMarketPackageList *list : {m_newList, m_bestList})
        connect(list, &StickerMarketPackageList::packageClicked, this, &StickerMarketWidget::stickerPackageClicked);
    connect(m_newList, &StickerMarketPackageList::scrolledToBottom, this, &StickerMarketWidget::newScrolledToBottom);
    connect(m_bestList, &StickerMarketPackageList::scrolledToBottom, this, &StickerMarketWidget::bestScrolledToBottom);
    // Matches the section buttons, which start with the newest list chosen and send no signal for
    // it.
    m_newList->show();
    m_bestList->hide();

    m_layout->addWidget(m_header);
    m_layout->addWidget(m_banners);
    m_layout->addWidget(m_sectionButtons);
    m_layout->addWidget(m_newList);
    m_layout->addWidget(m_bestList);

    m_loadingSign = StickerStoreLook::createWaitingSign(this);
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &StickerMarketWidget::updateLoadingSignColor);
}

void StickerMarketWidget::openMarket()
{
    // The sign starts before the requests go out. If a receiver answered straight from the emit, a
    // sign started afterwards would miss the hideLoadingSign meant for it and keep turning.
    showLoadingSign();
    requestBanners();
    bestScrolledToBottom();
    newScrolledToBottom();
    emit opened();
}

void StickerMarketWidget::requestBanners()
{
    emit command(CMD_StickerBanners, QVariant());
}

void StickerMarketWidget::showLoadingSign()
{
    StickerStoreLook::startCentred(m_loadingSign);
}

void StickerMarketWidget::hideLoadingSign()
{
    m_loadingSign->stop();
}

void StickerMarketWidget::updateLoadingSignColor()
{
    m_loadingSign->setColor(StickerStoreLook::waitingSignColor());
}

void StickerMarketWidget::bestScrolledToBottom()
{
    requestPage(m_bestList, StickerPackageRequest::MostDownloaded);
}

void StickerMarketWidget::newScrolledToBottom()
{
    requestPage(m_newList, StickerPackageRequest::Newest);
}

void StickerMarketWidget::requestPage(StickerMarketPackageList *list, int listType)
{
    // Opening and scrolling share this check; a refusal ends the call with no command sent.
    if (!list->startPageRequest())
        return;
    // The number of rows already held marks where the next page starts: an empty list passes 0, a
    // list with 40 rows passes 40, and the page size stays the same.
    const StickerPackageRequest request(listType, list->rowCount(), StickerMarketPackageList::kPageSize);
    emit command(CMD_StickerPackages, QVariant::fromValue(request));
}

void StickerMarketWidget::commandResponse(Command cmd, QVariant response)
{
    // An answer that cannot be converted is replaced by an empty list or a default response, so
    // the handler still runs; for packages this means that the waiting sign is stopped even then.
    // Other commands are ignored.
    if (cmd == CMD_StickerBanners) {
        manager_bannersReady(response.canConvert<QList<StickerBanner>>() ? response.value<QList<StickerBanner>>()
                                                                         : QList<StickerBanner>());
    } else if (cmd == CMD_StickerPackages) {
        processStickerPackageResponse(response.canConvert<StickerPackageResponse>()
                                              ? response.value<StickerPackageResponse>()
                                              : StickerPackageResponse());
    }
}

void StickerMarketWidget::manager_bannersReady(QList<StickerBanner> banners)
{
    m_banners->setBanners(banners);
}

void StickerMarketWidget::processStickerPackageResponse(const StickerPackageResponse &response)
{
    // The first package answer for either list ends the waiting, whatever its type or size; the
    // banners' answer does not. A response of a type that is neither of the two below adds no
    // rows.
    hideLoadingSign();
    if (response.type() == StickerPackageRequest::Newest)
        m_newList->takePage(response.packages());
    else if (response.type() == StickerPackageRequest::MostDownloaded)
        m_bestList->takePage(response.packages());
}

void StickerMarketWidget::closeClicked()
{
    // Only hides: the instance and the rows already taken stay for the next opening.
    hide();
}

void StickerMarketWidget::bestStickersClicked()
{
    m_bestList->show();
    m_newList->hide();
}

void StickerMarketWidget::newStickersClicked()
{
    m_newList->show();
    m_bestList->hide();
}

void StickerMarketWidget::stickerPackageClicked(QString id)
{
    emit command(CMD_StickerPackageInfo, QVariant(id));
    // The page is a shared instance that serves one package after another, so it is put into its
    // waiting state for the details just asked for.
    StickerPackageInfoPage *page = StickerPackageInfoPage::instance();
    m_dialogManager.showDialog(page);
    page->showWaiting();
}

void StickerMarketWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void StickerMarketWidget::resizeEvent(QResizeEvent *event)
{
    // The package page covers the market; the market itself tells no host of its size.
    event->accept();
    // The page gets the market's new size first, so that arrangeDialog works with the new size and
    // not the previous one.
    StickerPackageInfoPage::instance()->resize(size());
    m_dialogManager.arrangeDialog();
}

void StickerMarketWidget::hideEvent(QHideEvent *event)
{
    AbstractPopUp::hideEvent(event);
    // A page asked for while the market was open may never come: the next opening asks again.
    m_newList->forgetPageRequest();
    m_bestList->forgetPageRequest();
}
