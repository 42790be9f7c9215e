/*
 * Shows the core's landings and categories on two sliding pages. Requests leave through the
 * command signal and processResponse() takes the answers: a landing is built anew or merged into
 * the shown rows, while a category's tiles are stored and added when a timer fires. Each landing
 * row is a stretch in m_rowLayout, preceded by its widget if it has one, and m_shownRows records
 * the same rows in the same order. Layout and record must change together, because the next
 * refresh finds reusable widgets through the record.
 */
#include "market/MarketWidget.h"

#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "market/CategoryPageWidget.h"
#include "market/ChannelSuggestionBoard.h"
#include "market/ChannelSuggestionWidget.h"
#include "market/ImageViewSlider.h"
#include "market/ItembarWidget.h"
#include "market/LandingSlideShowWidget.h"
#include "market/MarketActionHandler.h"
#include "market/MarketLoadingSign.h"
#include "market/MarketLook.h"
#include "market/SimpleBannerImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

const QString MarketWidget::kDefaultLandingId = QStringLiteral("0");

namespace {

const QString kBackground = QStringLiteral("recycler_view_background_color");
const QString kOpenCategory = QStringLiteral("OC");
constexpr int kButtonFontSize = 25;
// The default-landing button's text keeps this far from the page's edges.
constexpr int kButtonSideMargin = 10;
constexpr int kButtonTopMargin = 5;
constexpr int kPrimaryRole = 1;
constexpr int kTintedOverlay = 1;
// A board of this id is never shown.
constexpr int kHiddenBoardId = 7;
// The proportions of the banner pairs of slide-show rows.
constexpr int kSlideShowRowType = 3;
// The same landing as kDefaultLandingId, but as the number that answers carry; requests carry the
// string. The two must agree, or the default-landing button would show on the default landing
// itself.
constexpr int kDefaultLandingPageId = 0;

// A board of this id is never shown, not even as room.
bool isSkipped(const LandingRows &row)
{
    // Ids are compared within a kind only: a row of another kind with id 7 is still shown.
    return row.getType() == LandingRowType::CATEGORY && row.getId() == kHiddenBoardId;
}

template <class T>
QSharedPointer<const T> itemAs(const QSharedPointer<const LandingRowItemBase> &item)
{
    // Null when the item is of another type; callers then fall back to an empty subtitle or a
    // width factor of 0.
    return qSharedPointerDynamicCast<const T>(item);
}

} // namespace

MarketWidget::MarketWidget(QWidget *parent)
    : QWidget(parent)
    , m_pageStack(nullptr)
    , m_mainLayout(new QVBoxLayout(this))
    , m_rowLayout(new QVBoxLayout)
    , m_landingScrollArea(nullptr)
    , m_content(new QWidget)
    , m_categoryPage(new CategoryPageWidget)
    , m_defaultLandingButton(new QtMaterialFlatButton)
    , m_buttonRow(new QHBoxLayout)
{
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_rowLayout->setAlignment(Qt::AlignTop);
    m_content->setLayout(m_rowLayout);
    m_content->setPalette(MarketLook::transparentPalette(m_content));
    m_landingScrollArea = new CustomScrollArea(this, false);
    m_landingScrollArea->setWidget(m_content);

    m_defaultLandingButton->setText(tr("_goToDefaultLanding"));
    m_defaultLandingButton->setOverlayStyle(kTintedOverlay);
    m_defaultLandingButton->setRole(kPrimaryRole);
    m_defaultLandingButton->setFont(Fonts::getFont(scale(kButtonFontSize), false));
    // At the page's leading edge, where the side panel ends: without a margin the text's
    // first letter stood on the edge and lost its stroke there.
    m_defaultLandingButton->setContentsMargins(scale(kButtonSideMargin), scale(kButtonTopMargin),
                                               scale(kButtonSideMargin), scale(kButtonTopMargin));
    m_defaultLandingButton->hide();
    connect(m_defaultLandingButton, &QAbstractButton::clicked, this, &MarketWidget::showDefaultLanding);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(0);
    m_buttonRow->addWidget(m_defaultLandingButton);
    // Takes all the spare width, which holds the button at the leading edge.
    m_buttonRow->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
    // The button's row is item 0 of the layout. clearLanding() and refreshLanding() take items
    // from index 1 on, so it outlives every landing; nothing may be inserted before it.
    m_rowLayout->insertLayout(0, m_buttonRow);

    connect(m_categoryPage, &CategoryPageWidget::goBackPressed, this, &MarketWidget::showMainMarketPage);

    m_pageStack = new SlidingStackedWidget(this);
    // The order of these two calls gives the pages their indexes, which must match LandingPage = 0
    // and CategoryPage = 1.
    m_pageStack->addWidget(m_landingScrollArea);
    m_pageStack->addWidget(m_categoryPage);
    m_pageStack->setSpeed(kSlideMs);
    m_pageStack->setAnimation(QEasingCurve::OutQuad);

    LanguageManager::setLayoutDirection(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    // The page takes the width the side panel gives it; its rows follow.
    m_mainLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_mainLayout->addWidget(m_pageStack);

    MarketActionHandler *handler = MarketActionHandler::instance();
    // Signal to signal: a command raised by the handler leaves through this widget's own command
    // signal, so the core needs one connection only. qOverload picks the form with a request from
    // the two overloads.
    connect(handler, qOverload<Command, QVariant>(&MarketActionHandler::command), this,
            qOverload<Command, QVariant>(&MarketWidget::command));
    connect(handler, &MarketActionHandler::showLoadingSign, this, &MarketWidget::showLoadingSign);

    // Created after m_pageStack, so it is stacked above the pages as the later sibling.
    m_loadingSign = MarketLoadingSign::create(this);
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &MarketWidget::updateLoadingSignColor);

    m_categoryTimer.setSingleShot(true);
    m_categoryTimer.setInterval(kCategoryTilesDelayMs);
    connect(&m_categoryTimer, &QTimer::timeout, this, &MarketWidget::addItemsToCategory);

    m_pageStack->slideInIdx(LandingPage);
}

QList<QWidget *> MarketWidget::rowWidgets() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_rowLayout->count(); ++i) {
        // The button's row is a layout and the room between rows is a spacer; both give a null
        // widget() here and are passed over.
        if (QWidget *row = m_rowLayout->itemAt(i)->widget())
            rows << row;
    }
    return rows;
}

QSize MarketWidget::minimumSizeHint() const
{
    return QSize(0, 0);
}

void MarketWidget::requestDefaultLanding()
{
    requestLanding(kDefaultLandingId);
}

void MarketWidget::requestLanding(QString landingId)
{
    // The sign goes on before the request is sent, so that an answer arriving during the emit
    // still finds it running and can stop it.
    showLoadingSign();
    emit command(CMD_GetLanding, QVariant::fromValue(landingId));
}

void MarketWidget::showDefaultLanding()
{
    requestLanding(kDefaultLandingId);
}

void MarketWidget::processResponse(Command command)
{
    // A payload read from an empty QVariant is default-constructed, so this form suits commands
    // whose branch reads none, such as CMD_LandingUnchanged.
    processResponse(command, QVariant());
}

void MarketWidget::processResponse(Command command, QVariant response)
{
    switch (command) {
    case CMD_GetCategoryItems:
        // Emptied before it slides in, since addItemsToCategory() only appends.
        m_categoryPage->clear();
        m_pageStack->slideInIdx(CategoryPage);
        // This only starts the timer for the tiles; the loading sign goes on until
        // addItemsToCategory() stops it.
        showCategory(response.value<CategoryData>());
        break;
    case CMD_LandingUnchanged:
        // No row changed, so neither the page nor the row widths need touching.
        hideLoadingSign();
        return;
    case CMD_GetLanding: {
        // An empty m_shownLandingId equals no id, so the first landing, and the first one after
        // clearLanding(), is built from scratch.
        const LandingData data = response.value<LandingData>();
        // The hourly refresh reads the shown landing again: its rows are kept where they can be.
        if (m_shownLandingId == data.getLandingPageId()) {
            refreshLanding(data);
        } else {
            clearLanding();
            createLanding(data);
        }
        m_pageStack->slideInIdx(LandingPage);
        hideLoadingSign();
        break;
    }
    default:
        return;
    }
    // Rows built just now have not been given the page's width yet, and without this they would
    // wait for the next resize.
    fitRowsToWidth();
}

void MarketWidget::clearLanding()
{
    // Rows and the room after each go together, so that hourly rebuilds never grow the page.
    while (m_rowLayout->count() > 1) {
        // Index 1 is right each time, because the items behind it move up. The layout gives up the
        // item, and deleting that does not delete the widget in it, hence the separate
        // deleteLater().
        QLayoutItem *item = m_rowLayout->takeAt(1);
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    // The record holds plain pointers to the widgets just handed to deleteLater(), so it must not
    // outlive them.
    m_shownRows.clear();
    m_shownLandingId.reset();
}

void MarketWidget::setDefaultLandingButtonHidden(bool hidden)
{
    m_defaultLandingButton->setHidden(hidden);
}

void MarketWidget::createLanding(LandingData data)
{
    // The button leads to the default landing, so it has no use there.
    setDefaultLandingButtonHidden(data.getLandingPageId() == kDefaultLandingPageId);
    const QList<LandingRows> rows = data.getRows();
    for (const LandingRows &row : rows) {
        if (!isSkipped(row))
            placeRow(row, buildRow(row));
    }
    m_shownLandingId = data.getLandingPageId();
}

// Works in three passes: find or build a widget for each new row, bring the layout into the new
// order, then delete what was not kept. With A, B, C shown and A, C, D arriving, A and C are kept
// if reuseRow() accepts them, D is built, the layout is filled again because C now stands where B
// stood, and B is deleted.
void MarketWidget::refreshLanding(const LandingData &data)
{
    setDefaultLandingButtonHidden(data.getLandingPageId() == kDefaultLandingPageId);
    // A copy, because m_shownRows is replaced below while the last loop still needs the old rows.
    const QList<ShownRow> shown = m_shownRows;
    QList<ShownRow> next;
    QSet<QWidget *> kept;
    for (const LandingRows &row : data.getRows()) {
        if (isSkipped(row))
            continue;
        QWidget *widget = nullptr;
        // The row shown with the same kind and id, wherever it stood.
        for (const ShownRow &candidate : shown) {
            // A widget serves one new row at most: a second row of the same kind and id moves on
            // to the next candidate. The search ends at the first match, so if that one cannot be
            // reused the row is built anew.
            if (candidate.widget && !kept.contains(candidate.widget) && candidate.row.getType() == row.getType()
                && candidate.row.getId() == row.getId()) {
                widget = reuseRow(candidate, row);
                break;
            }
        }
        if (widget)
            kept.insert(widget);
        else
            widget = buildRow(row);
        // Rows without a widget are recorded too, which keeps both lists comparable index by
        // index.
        next.append({row, widget});
    }
    // Compares widgets, not data: the same pointer at every index means the layout is already
    // right and only the recorded rows need replacing.
    bool samePlaces = next.size() == shown.size();
    for (int i = 0; samePlaces && i < next.size(); ++i)
        samePlaces = next.at(i).widget == shown.at(i).widget;
    if (samePlaces) {
        m_shownRows = next;
    } else {
        // The rows' order changed: every row leaves the layout with its room, and the kept
        // ones come back in their new places.
        while (m_rowLayout->count() > 1)
            delete m_rowLayout->takeAt(1);
        // placeRow() appends to the record as well as to the layout, so both start empty here. The
        // kept widgets are still children of the content widget and lose none of their state.
        m_shownRows.clear();
        for (const ShownRow &row : qAsConst(next))
            placeRow(row.row, row.widget);
    }
    // Runs after the layout is settled, so no widget deleted here still has a place in it. With
    // unchanged places it finds nothing, since every shown widget was kept.
    for (const ShownRow &old : shown) {
        if (old.widget && !kept.contains(old.widget)) {
            old.widget->hide();
            old.widget->deleteLater();
        }
    }
    m_shownLandingId = data.getLandingPageId();
}

void MarketWidget::placeRow(const LandingRows &row, QWidget *widget)
{
    if (widget) {
        // A wide banner keeps to the middle of its row.
        const Qt::Alignment alignment = row.getType() == LandingRowType::BANNER ? Qt::AlignCenter : Qt::Alignment();
        m_rowLayout->addWidget(widget, 0, alignment);
        // Stays true even after clearLanding().
        m_rowsBuilt = true;
    }
    // Added even without a widget, so a row that shows nothing still takes one layout item. The
    // stretch factor is 0.
    m_rowLayout->addStretch(0);
    m_shownRows.append({row, widget});
}

QWidget *MarketWidget::buildRow(const LandingRows &row)
{
    switch (row.getType()) {
    case LandingRowType::SLIDER:
        return makeSlider(row);
    case LandingRowType::CATEGORY:
        return makeBoard(row);
    case LandingRowType::SLIDESHOW:
        return makeSlideShow(row);
    case LandingRowType::BANNER:
        return makeBanner(row);
    case LandingRowType::ITEM_BAR:
        return makeItemBar(row);
    // These kinds have no widget; the row is still recorded and gets its stretch.
    case LandingRowType::DORVA_CHANNELS:
    case LandingRowType::OTHER:
        break;
    }
    return nullptr;
}

QWidget *MarketWidget::reuseRow(const ShownRow &shown, const LandingRows &row)
{
    if (!shown.widget)
        return nullptr;
    // Equal data means nothing to set, so the widget keeps whatever state it has, whatever its
    // kind.
    if (shown.row == row)
        return shown.widget;
    auto *board = qobject_cast<ChannelSuggestionBoard *>(shown.widget);
    // Only boards can be refilled. A category row that has become empty is refused as well, and
    // buildRow() then gives no widget for it, so the old board is deleted.
    if (!board || row.getType() != LandingRowType::CATEGORY || row.getItems().isEmpty())
        return nullptr;
    fillBoard(board, row);
    return board;
}

QWidget *MarketWidget::makeSlider(const LandingRows &row)
{
    auto *slider = new ImageViewSlider;
    // The limit is applied before the change to milliseconds, because the product must fit an int:
    // 86400 s gives 86,400,000, while 3,000,000 s would give 3,000,000,000, above the largest
    // 32-bit value of 2,147,483,647.
    const int seconds = row.getSliderInterval();
    // Zero keeps the slider's own interval, and so does a time no timer can wait.
    if (seconds > 0)
        slider->setInterval(std::min(seconds, kMaxSliderIntervalS) * 1000);
    for (const LandingRows::Item &item : row.getItems())
        slider->addSlide(item->getImage(), item->getAction(), item->getActionData());
    return slider;
}

ChannelSuggestionWidget *MarketWidget::makeTile(const LandingRowItemBase &item, const QString &subtitle)
{
    auto *tile = new ChannelSuggestionWidget;
    setUpTile(tile, item, subtitle);
    return tile;
}

// Serves new and reused tiles alike, so whatever depends on the item must be set here; anything
// left out would still show the tile's previous item.
void MarketWidget::setUpTile(ChannelSuggestionWidget *tile, const LandingRowItemBase &item, const QString &subtitle)
{
    tile->setAction(item.getAction(), item.getActionData());
    tile->setAvatarUrl(item.getImage());
    tile->setTitle(item.getTitle());
    tile->setSubtitle(subtitle);
}

QWidget *MarketWidget::makeBoard(const LandingRows &row)
{
    if (row.getItems().isEmpty())
        return nullptr;
    auto *board = new ChannelSuggestionBoard;
    fillBoard(board, row);
    return board;
}

// Fills a new board and a reused one by the same path, so each property is either set or cleared,
// never left as it was by assumption.
void MarketWidget::fillBoard(ChannelSuggestionBoard *board, const LandingRows &row)
{
    if (row.getHaveMore())
        board->setSeeAllAction(kOpenCategory, QString::number(row.getId()));
    else
        board->clearSeeAllAction();
    // A board without tiles is new and needs its title and height even when the row's title is
    // empty and so equals the label's text. On a reused board an unchanged title skips both calls.
    if (board->tileCount() == 0 || board->titleLabel()->text() != row.getTitle()) {
        board->setTitle(row.getTitle());
        board->fixHeight();
    }
    const QList<LandingRows::Item> items = row.getItems();
    for (int i = 0; i < items.size(); ++i) {
        const LandingRows::Item &item = items.at(i);
        const auto channel = itemAs<LandingRowCategoryItem>(item);
        const QString subtitle = channel ? channel->getSubtitle() : QString();
        // Tiles are matched by position, not by channel: with five tiles and seven items, five
        // tiles are set again and two are added.
        if (auto *tile = qobject_cast<ChannelSuggestionWidget *>(board->tileAt(i)))
            setUpTile(tile, *item, subtitle);
        else
            board->addChannel(makeTile(*item, subtitle));
    }
    // Covers the opposite case: with five tiles and three items, three were set again and the
    // board is told to keep 3.
    board->keepTiles(items.size());
}

QWidget *MarketWidget::makeSlideShow(const LandingRows &row)
{
    const QList<LandingRows::Item> items = row.getItems();
    if (items.isEmpty())
        return nullptr;
    auto *slideShow = new LandingSlideShowWidget;
    for (const LandingRows::Item &item : items)
        slideShow->addCategoryBanner(item->getImage(), item->getAction(), item->getActionData(), kSlideShowRowType);
    return slideShow;
}

QWidget *MarketWidget::makeBanner(const LandingRows &row)
{
    const QList<LandingRows::Item> items = row.getItems();
    if (items.isEmpty())
        return nullptr;
    // A banner row shows its first item; further ones are ignored.
    const LandingRows::Item &item = items.first();
    auto *banner = new SimpleBannerImage(item->getImage(), row.getHeightPercent(), SimpleBannerImage::Banner);
    banner->setAction(item->getAction(), item->getActionData());
    // placeRow() gives banners an alignment, so the layout does not stretch them to the row. The
    // width has to be fixed, and the banner derives its height from it when resized.
    banner->setFixedWidth(width());
    return banner;
}

QWidget *MarketWidget::makeItemBar(const LandingRows &row)
{
    auto *bar = new ItembarWidget;
    bar->setHeightPercent(row.getHeightPercent());
    for (const LandingRows::Item &item : row.getItems()) {
        // An item of another type has no width factor; the 0 passed for it is brought into range
        // by SimpleBannerImage.
        const auto picture = itemAs<LandingItemBarItem>(item);
        auto *image = new SimpleBannerImage(item->getImage(), picture ? picture->getWidthFactor() : 0,
                                            SimpleBannerImage::ItemBarPicture);
        image->setAction(item->getAction(), item->getActionData());
        bar->addItem(image);
    }
    bar->setFixedHeight(bar->barHeight());
    return bar;
}

void MarketWidget::showCategory(CategoryData category)
{
    m_categoryPage->setTitle(category.getTitle());
    m_categoryPage->setImage(category.getImage());
    m_categoryItems = category.getItems();
    // The tiles wait 350 ms, which outlasts the 300 ms slide begun just before in
    // processResponse(), so building them does not disturb the animation.
    m_categoryTimer.start();
}

void MarketWidget::addItemsToCategory()
{
    for (const LandingRowCategoryItem &item : qAsConst(m_categoryItems))
        m_categoryPage->addItem(makeTile(item, item.getSubtitle()));
    hideLoadingSign();
}

void MarketWidget::showMainMarketPage()
{
    // No slide happens here: the page changes when the landing's answer reaches processResponse().
    if (!m_rowsBuilt) {
        requestDefaultLanding();
        return;
    }
    m_pageStack->slideInIdx(LandingPage);
}

void MarketWidget::hideLoadingSign()
{
    m_loadingSign->stop();
}

void MarketWidget::showLoadingSign()
{
    // Placed before it starts, so it does not appear at an old position.
    resolveLoadingSignPos();
    m_loadingSign->start();
}

void MarketWidget::resolveLoadingSignPos()
{
    MarketLoadingSign::centre(m_loadingSign);
}

void MarketWidget::updateLoadingSignColor()
{
    m_loadingSign->setColor(MarketLoadingSign::color());
}

void MarketWidget::fitRowsToWidth()
{
    // A new width makes the rows resize, and banners compute their height from it. The sign
    // belongs to no layout and has to be centred by hand.
    for (QWidget *row : rowWidgets())
        row->setFixedWidth(width());
    resolveLoadingSignPos();
}

void MarketWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitRowsToWidth();
}

void MarketWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The landing content has a transparent palette, so this fill is the ground seen behind its
    // rows.
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(kBackground));
}
