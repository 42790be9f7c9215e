/*
 * Places up to two clickable banners in a row whose height follows from its width.
 * addCategoryBanner makes each banner at a provisional size; resizeEvent then sizes them from the
 * space left after the margins, with ratios taken from m_tileRowType, and fixes the row's height
 * to match.
 */
#include "market/LandingSlideShowWidget.h"

#include "market/BannerImage.h"
#include "market/CategoryTileRowType.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxBanners = 2;
constexpr int kCornerRadius = 20;
constexpr int kInset = 5;

} // namespace

LandingSlideShowWidget::LandingSlideShowWidget(QWidget *parent)
    : QWidget(parent)
    , m_outerLayout(new QVBoxLayout(this))
    , m_bannerLayout(new QHBoxLayout)
{
    m_outerLayout->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    // The inner row sets no spacing and so inherits this one from its parent layout: it is also
    // the gap between the banners, which resizeEvent subtracts.
    m_outerLayout->setSpacing(m_margin);
    // The row sizes itself from its width; its banners' sizes never widen it.
    m_outerLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_outerLayout->addLayout(m_bannerLayout);
}

int LandingSlideShowWidget::bannerCount() const
{
    return m_bannerLayout->count();
}

BannerImage *LandingSlideShowWidget::banner(int index) const
{
    QLayoutItem *item = m_bannerLayout->itemAt(index);
    return item ? qobject_cast<BannerImage *>(item->widget()) : nullptr;
}

void LandingSlideShowWidget::addCategoryBanner(const QString &image, const QString &action, const QString &actionData,
                                               int tileRowType)
{
    const int index = m_bannerLayout->count();
    if (index >= kMaxBanners)
        return;
    // The type of the last banner taken governs both on resize; a third entry has already returned
    // and cannot change it.
    m_tileRowType = tileRowType;
    const CategoryTileRowType ratios(tileRowType);
    const QSize size(int(kFirstWidth * ratios.widthRatio(index)), int(kFirstWidth * ratios.heightRatio()));
    auto *banner = new BannerImage(image, size, this, kCornerRadius, kInset);
    banner->setAction(action, actionData);
    connect(banner, &BannerImage::onClick, this, &LandingSlideShowWidget::bannerClicked);
    m_bannerLayout->addWidget(banner, 0, Qt::AlignCenter);
}

void LandingSlideShowWidget::resizeEvent(QResizeEvent *event)
{
    // Two outer margins and the gap between the banners.
    m_availableWidth = std::max(0, width() - 3 * m_margin);
    const CategoryTileRowType ratios(m_tileRowType);
    const int height = int(m_availableWidth * ratios.heightRatio());
    for (int index = 0; index < bannerCount(); ++index)
        banner(index)->setBannerSize(QSize(int(m_availableWidth * ratios.widthRatio(index)), height));
    m_bannerLayout->update();
    // At a width of 1000, 985 pixels remain for the banners; with a height ratio of 0.5 they
    // become 492 high and the row 502. The nested resize this may cause has the same width and so
    // settles.
    setFixedHeight(int(ratios.heightRatio() * m_availableWidth) + 2 * m_margin);
    QWidget::resizeEvent(event);
}

void LandingSlideShowWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
}
