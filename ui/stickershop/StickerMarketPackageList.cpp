/*
 * Stacks package rows by hand in a fixed-size column and tracks whether another page may be asked
 * for. The list fetches nothing itself: scrolledToBottom tells its owner, startPageRequest grants
 * or refuses the request, and takePage delivers the answer.
 */
#include "stickershop/StickerMarketPackageList.h"

#include "stickershop/StickerMarketStickerPackageItem.h"
#include "kit/UiScale.h"

#include <QScrollBar>

namespace {

// The column's margin and the gap between rows, unscaled as a box layout's defaults are.
constexpr int kMargin = 9;
constexpr int kGap = 6;

} // namespace

StickerMarketPackageList::StickerMarketPackageList(QWidget *parent)
    : CustomScrollArea(parent, true)
    , m_column(new QWidget)
{
    QPalette palette = m_column->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    m_column->setPalette(palette);
    m_column->setFixedSize(scale(kBaseWidth), 2 * kMargin);
    setFixedSize(scale(kBaseWidth), scale(kBaseHeight));
    setWidget(m_column);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &StickerMarketPackageList::verticalScrollBarValueChanged);
}

void StickerMarketPackageList::addPackages(const QList<StickerPackage> &packages)
{
    // With no rows yet, the height below would come to 18 - 6 = 12, less than the two margins.
    if (packages.isEmpty())
        return;
    const int stride = scale(StickerMarketStickerPackageItem::kBaseHeight) + kGap;
    for (const StickerPackage &package : packages) {
        auto *row = new StickerMarketStickerPackageItem(m_column);
        row->setPackage(package);
        connect(row, &StickerMarketStickerPackageItem::clicked, this, &StickerMarketPackageList::packageClicked);
        // Placed under the last row: the rows before it are not laid out again.
        row->setGeometry(kMargin, kMargin + m_rows.size() * stride, m_column->width() - 2 * kMargin, row->height());
        row->show();
        m_rows.append(row);
    }
    // The last row has no gap under it. For 20 rows 80 high: 18 + 20 * 86 - 6 = 1732.
    m_column->setFixedHeight(2 * kMargin + m_rows.size() * stride - kGap);
}

bool StickerMarketPackageList::startPageRequest()
{
    if (m_waitingForPage || m_ended)
        return false;
    m_waitingForPage = true;
    return true;
}

bool StickerMarketPackageList::takePage(const QList<StickerPackage> &packages)
{
    if (!m_waitingForPage)
        return false;
    m_waitingForPage = false;
    // A full page of 20 leaves the list open even if it was the last; the empty page after it then
    // ends the list.
    m_ended = packages.size() < kPageSize;
    addPackages(packages);
    return true;
}

void StickerMarketPackageList::verticalScrollBarValueChanged(int value)
{
    // Can fire repeatedly at the bottom; startPageRequest refuses the repeats while a page is
    // awaited.
    if (value == verticalScrollBar()->maximum())
        emit scrolledToBottom();
}
