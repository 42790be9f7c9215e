/*
 * Lays pictures side by side in a scrolled strip and tells MarketRowArrows when the pointer comes
 * or goes and when the bar is resized. The height percentage drives both barHeight and the fixed
 * height addItem gives a picture, so setHeightPercent has to be called before the first addItem;
 * pictures already added are not resized. barHeight only computes a value, which the class does
 * not apply to itself.
 */
#include "market/ItembarWidget.h"

#include "kit/CustomScrollArea.h"
#include "kit/UiScale.h"
#include "market/MarketLook.h"
#include "market/MarketRowArrows.h"
#include "market/SimpleBannerImage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSide = 5;
constexpr int kEdge = 2;
constexpr int kSpacing = 5;
constexpr int kLeadingGap = 5;
// The gap kept above and below each picture.
constexpr int kItemGap = 5;

} // namespace

ItembarWidget::ItembarWidget(QWidget *parent)
    : QWidget(parent)
    , m_view(new CustomScrollArea(this, false))
    , m_content(new QWidget)
    , m_outerLayout(new QVBoxLayout(this))
    , m_contentLayout(new QHBoxLayout(m_content))
{
    m_view->setWidget(m_content);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_content->setPalette(MarketLook::transparentPalette(m_content));

    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout->setSpacing(0);
    m_outerLayout->addWidget(m_view);
    m_contentLayout->setContentsMargins(scale(kSide), scale(kEdge), scale(kSide), scale(kEdge));
    m_contentLayout->setSpacing(scale(kSpacing));
    // Added to the side margin, this starts the first picture 10 units in, before scaling.
    m_contentLayout->addSpacing(scale(kLeadingGap));

    m_arrows = new MarketRowArrows(this, m_view);
}

void ItembarWidget::setHeightPercent(int heightPercent)
{
    m_heightPercent = SimpleBannerImage::clampedHeightPercent(heightPercent);
}

int ItembarWidget::barHeight() const
{
    return scale(kReferenceWidth) * m_heightPercent / 100;
}

void ItembarWidget::addItem(QWidget *item)
{
    m_contentLayout->addWidget(item);
    // At 20 percent and a scale factor of 1 this is 160 - 10 = 150. At 1 percent, 8 - 10 would be
    // negative, hence the lower bound of 0.
    item->setFixedHeight(std::max(0, m_heightPercent * scale(kReferenceWidth) / 100 - 2 * scale(kItemGap)));
}

void ItembarWidget::enterEvent(QEvent *event)
{
    m_arrows->showIfScrollable();
    QWidget::enterEvent(event);
}

void ItembarWidget::leaveEvent(QEvent *event)
{
    m_arrows->hide();
    QWidget::leaveEvent(event);
}

void ItembarWidget::resizeEvent(QResizeEvent *event)
{
    m_arrows->follow();
    QWidget::resizeEvent(event);
}

void ItembarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
}
