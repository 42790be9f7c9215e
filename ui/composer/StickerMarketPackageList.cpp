/*
 * Keeps a scrolling column of package rows that grows page by page. Arriving at the bottom of the
 * scroll bar emits scrolledToBottom; startPageRequest grants one outstanding request at a time,
 * and takePage accepts the answer, appends its rows and settles whether the list has ended. Two
 * flags, one for waiting and one for the end, tie these steps together.
 */
#include "composer/StickerMarketPackageList.h"

#include "composer/StickerMarketStickerPackageItem.h"
#include "kit/UiScale.h"

#include <QScrollBar>
#include <QVBoxLayout>

StickerMarketPackageList::StickerMarketPackageList(QWidget *parent)
    : CustomScrollArea(parent, true)
    , m_column(new QWidget)
    , m_layout(new QVBoxLayout(m_column))
{
    QPalette palette = m_column->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    m_column->setPalette(palette);
    m_column->setFixedWidth(scale(kBaseWidth));
    // Rows keep their height from the top down however few there are.
    m_layout->setAlignment(Qt::AlignTop);
    setFixedSize(scale(kBaseWidth), scale(kBaseHeight));
    setWidget(m_column);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &StickerMarketPackageList::verticalScrollBarValueChanged);
}

void StickerMarketPackageList::addPackages(const QList<StickerPackage> &packages)
{
    for (const StickerPackage &package : packages) {
        auto *row = new StickerMarketStickerPackageItem(m_column);
        row->setPackage(package);
        connect(row, &StickerMarketStickerPackageItem::clicked, this, &StickerMarketPackageList::packageClicked);
        m_layout->addWidget(row, 0);
    }
}

int StickerMarketPackageList::rowCount() const
{
    return m_layout->count();
}

QList<StickerMarketStickerPackageItem *> StickerMarketPackageList::rows() const
{
    QList<StickerMarketStickerPackageItem *> found;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto *row = qobject_cast<StickerMarketStickerPackageItem *>(m_layout->itemAt(i)->widget()))
            found << row;
    }
    return found;
}

bool StickerMarketPackageList::startPageRequest()
{
    if (m_waitingForPage || m_ended)
        return false;
    m_waitingForPage = true;
    return true;
}

// An answer nobody waits for, such as a second copy of the same page, is turned away before it can
// add duplicate rows.
bool StickerMarketPackageList::takePage(const QList<StickerPackage> &packages)
{
    if (!m_waitingForPage)
        return false;
    m_waitingForPage = false;
    // A page shorter than kPageSize is the last one. A last page that is exactly full leaves the
    // list open, so it takes one more request, whose empty page ends it.
    m_ended = packages.size() < kPageSize;
    addPackages(packages);
    return true;
}

void StickerMarketPackageList::verticalScrollBarValueChanged(int value)
{
    if (value == verticalScrollBar()->maximum())
        emit scrolledToBottom();
}
