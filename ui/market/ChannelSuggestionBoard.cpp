/*
 * Builds a titled row of tiles that scrolls sideways and can be refilled in place. Tiles are held
 * only by the row layout, in the order they were added, so counting, looking up and trimming them
 * all work on that layout's items. The see-all button is visible only while an action is set, and
 * a click passes the stored action to the market's action handler. Pointer and resize events are
 * passed on to the arrows, which are a separate object working on the scroll view.
 */
#include "market/ChannelSuggestionBoard.h"

#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "market/MarketActionHandler.h"
#include "market/MarketLook.h"
#include "market/MarketRowArrows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kTitleName = QStringLiteral("PrimaryColoredText");
constexpr int kPrimaryRole = 1;
constexpr int kNoOverlay = 0;
constexpr int kHeaderSide = 10;
constexpr int kRowSide = 5;
constexpr int kRowEdge = 2;
constexpr int kRowSpacing = 5;
constexpr int kTileHeight = 100;

} // namespace

ChannelSuggestionBoard::ChannelSuggestionBoard(QWidget *parent)
    : QWidget(parent)
    , m_view(new CustomScrollArea(this, false))
    , m_strip(new QWidget(this))
    , m_mainLayout(new QVBoxLayout)
    , m_tileRow(new QHBoxLayout)
    , m_header(new QHBoxLayout)
    , m_seeAllButton(new QtMaterialFlatButton(this))
    , m_title(new QLabel(this))
{
    // The tiles sit in this inner strip, which may grow wider than the view; the header stays
    // outside it and does not scroll.
    m_view->setWidget(m_strip);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_strip->setLayout(m_tileRow);
    m_strip->setPalette(MarketLook::transparentPalette(m_strip));

    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_header->setContentsMargins(scale(kHeaderSide), 0, scale(kHeaderSide), 0);
    m_header->setSpacing(0);

    m_seeAllButton->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_seeAllButton->setRole(kPrimaryRole);
    m_seeAllButton->setOverlayStyle(kNoOverlay);
    m_seeAllButton->setText(tr("_SeeAll"));
    // Hidden until setSeeAllAction supplies something to run.
    m_seeAllButton->hide();
    connect(m_seeAllButton, &QAbstractButton::clicked, this, &ChannelSuggestionBoard::seeAllPressed);

    m_title->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_title->setObjectName(kTitleName);
    // A row title is the server's text, never markup.
    m_title->setTextFormat(Qt::PlainText);

    m_header->addWidget(m_title);
    m_header->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_header->addWidget(m_seeAllButton);

    m_tileRow->setContentsMargins(scale(kRowSide), scale(kRowEdge), scale(kRowSide), scale(kRowEdge));
    m_tileRow->setSpacing(scale(kRowSpacing));

    m_mainLayout->addLayout(m_header);
    m_mainLayout->addWidget(m_view);
    setLayout(m_mainLayout);

    // The enter, leave and resize handlers use m_arrows without a null check, so it has to be set
    // before the constructor ends.
    m_arrows = new MarketRowArrows(this, m_view);
}

void ChannelSuggestionBoard::setTitle(QString text)
{
    m_title->setText(text);
}

void ChannelSuggestionBoard::setSeeAllAction(QString action, QString actionData)
{
    m_seeAllAction = action;
    m_seeAllActionData = actionData;
    m_seeAllButton->show();
}

void ChannelSuggestionBoard::clearSeeAllAction()
{
    m_seeAllAction.clear();
    m_seeAllActionData.clear();
    m_seeAllButton->hide();
}

void ChannelSuggestionBoard::addChannel(QWidget *tile)
{
    m_tileRow->addWidget(tile);
}

QWidget *ChannelSuggestionBoard::tileAt(int index) const
{
    // itemAt returns null for an index outside the row, which makes the result null as well.
    QLayoutItem *item = m_tileRow->itemAt(index);
    return item ? item->widget() : nullptr;
}

void ChannelSuggestionBoard::keepTiles(int count)
{
    // Trims from the end, so the tiles that stay keep their indexes: with 7 tiles and a count of
    // 4, items 6, 5 and 4 go. A negative count empties the row, and a count at or above the
    // present number removes nothing.
    while (m_tileRow->count() > std::max(count, 0)) {
        QLayoutItem *item = m_tileRow->takeAt(m_tileRow->count() - 1);
        // Later: the removed tile may be the one whose click asked for this landing.
        if (QWidget *tile = item->widget()) {
            // Deletion waits for the event loop; hiding makes the tile vanish at once.
            tile->hide();
            tile->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting it does not delete the widget
        // it refers to.
        delete item;
    }
}

int ChannelSuggestionBoard::tileCount() const
{
    return m_tileRow->count();
}

void ChannelSuggestionBoard::fixHeight()
{
    // Lays the board out first, so that the title's height read below fits its text and font. Call
    // this after setTitle, because the result is fixed: a title 20 high at a scale of 1 gives 100
    // + 20 + 4 = 124.
    adjustSize();
    setFixedHeight(scale(kTileHeight) + m_title->height() + 2 * scale(kRowEdge));
}

void ChannelSuggestionBoard::seeAllPressed()
{
    MarketActionHandler::instance()->doAction(m_seeAllAction, m_seeAllActionData);
}

void ChannelSuggestionBoard::enterEvent(QEvent *event)
{
    // The arrows object decides whether the row overflows, so entering a row that fits shows none.
    m_arrows->showIfScrollable();
    QWidget::enterEvent(event);
}

void ChannelSuggestionBoard::leaveEvent(QEvent *event)
{
    m_arrows->hide();
    QWidget::leaveEvent(event);
}

void ChannelSuggestionBoard::resizeEvent(QResizeEvent *event)
{
    // The arrows are not in the board's layout and have to be moved by hand when its size changes.
    m_arrows->follow();
    QWidget::resizeEvent(event);
}

void ChannelSuggestionBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A transparent fill leaves the pixels behind it unchanged, so the parent's background shows
    // through.
    painter.fillRect(rect(), Qt::transparent);
}
