#include "chat/BoardColumnLayout.h"

#include <QWidget>

BoardColumnLayout::BoardColumnLayout() = default;

BoardColumnLayout::~BoardColumnLayout()
{
    // The items go with the layout; their widgets stay with the board.
    for (const Entry &entry : qAsConst(m_entries))
        delete entry.item;
}

void BoardColumnLayout::insertWidget(int index, QWidget *widget, int stretch, Qt::Alignment alignment)
{
    addChildWidget(widget);
    auto *item = new QWidgetItemV2(widget);
    item->setAlignment(alignment);
    insertItem(index, item, stretch);
}

void BoardColumnLayout::insertItem(int index, QLayoutItem *item, int stretch)
{
    if (index < 0 || index > m_entries.size())
        index = m_entries.size();
    m_entries.insert(index, {item, qMax(0, stretch)});
    invalidate();
}

void BoardColumnLayout::addItem(QLayoutItem *item)
{
    insertItem(-1, item);
}

QLayoutItem *BoardColumnLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *BoardColumnLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int BoardColumnLayout::count() const
{
    return m_entries.size();
}

void BoardColumnLayout::invalidate()
{
    // Called for every item that asks for a new layout (a day grown or shrunk): nothing is
    // known of which, so all is measured again, once, at the next question.
    m_measures = Measures();
    QLayout::invalidate();
}

void BoardColumnLayout::measureSizes() const
{
    if (m_measures.sizesKnown)
        return;
    QSize hint;
    QSize minimum;
    bool heightForWidth = false;
    for (const Entry &entry : m_entries) {
        // A spacer counts as empty too, but takes its room: only a hidden widget's item,
        // which measures nothing, takes none.
        const QLayoutItem *item = entry.item;
        const QSize itemHint = item->sizeHint();
        const QSize itemMinimum = item->minimumSize();
        hint = QSize(qMax(hint.width(), itemHint.width()), hint.height() + itemHint.height());
        minimum = QSize(qMax(minimum.width(), itemMinimum.width()), minimum.height() + itemMinimum.height());
        heightForWidth = heightForWidth || item->hasHeightForWidth();
    }
    const QMargins margins = contentsMargins();
    const QSize around(margins.left() + margins.right(), margins.top() + margins.bottom());
    m_measures.minimum = minimum + around;
    m_measures.hint = hint.expandedTo(minimum) + around;
    m_measures.heightForWidth = heightForWidth;
    m_measures.sizesKnown = true;
}

void BoardColumnLayout::measureAt(int width) const
{
    if (m_measures.width == width && m_measures.heights.size() == m_entries.size())
        return;
    const int count = m_entries.size();
    m_measures.heights.resize(count);
    m_measures.floors.resize(count);
    int total = 0;
    int floorTotal = 0;
    for (int i = 0; i < count; ++i) {
        const QLayoutItem *item = m_entries.at(i).item;
        const QSize minimum = item->minimumSize();
        const QSize maximum = item->maximumSize();
        int height = 0;
        int floor = 0;
        // An item whose height follows its width takes that height, and no less; another asks
        // its size hint and takes at least its minimum.
        if (item->hasHeightForWidth()) {
            height = item->heightForWidth(qBound(minimum.width(), width, maximum.width()));
            floor = height;
        } else {
            height = qBound(minimum.height(), item->sizeHint().height(), maximum.height());
            floor = minimum.height();
        }
        m_measures.heights[i] = height;
        m_measures.floors[i] = floor;
        total += height;
        floorTotal += floor;
    }
    m_measures.width = width;
    m_measures.total = total;
    m_measures.floorTotal = floorTotal;
}

QVector<int> BoardColumnLayout::heightsWithin(int height) const
{
    if (height >= m_measures.total)
        return m_measures.heights;
    if (height <= m_measures.floorTotal)
        return m_measures.floors;
    // Each item gives up the same share of what it asks beyond its minimum.
    const qint64 give = m_measures.total - height;
    const qint64 spare = m_measures.total - m_measures.floorTotal;
    QVector<int> heights = m_measures.heights;
    qint64 given = 0;
    qint64 spareSeen = 0;
    for (int i = 0; i < heights.size(); ++i) {
        spareSeen += heights.at(i) - m_measures.floors.at(i);
        const qint64 due = give * spareSeen / spare;
        heights[i] -= int(due - given);
        given = due;
    }
    return heights;
}

QSize BoardColumnLayout::sizeHint() const
{
    measureSizes();
    return m_measures.hint;
}

QSize BoardColumnLayout::minimumSize() const
{
    measureSizes();
    return m_measures.minimum;
}

QSize BoardColumnLayout::maximumSize() const
{
    return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
}

Qt::Orientations BoardColumnLayout::expandingDirections() const
{
    // The board is the scroll area's widget, in no layout: only a stretching item would make
    // it want more height.
    for (const Entry &entry : m_entries) {
        if (entry.stretch > 0)
            return Qt::Vertical;
    }
    return {};
}

bool BoardColumnLayout::hasHeightForWidth() const
{
    measureSizes();
    return m_measures.heightForWidth;
}

int BoardColumnLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    measureAt(width - margins.left() - margins.right());
    return m_measures.total + margins.top() + margins.bottom();
}

void BoardColumnLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    measureAt(area.width());
    // Placing an item may have a day ask for a layout again, which forgets the measures.
    const QVector<int> heights = heightsWithin(area.height());
    const QVector<Entry> entries = m_entries;
    const int room = area.height() - m_measures.total;
    int stretches = 0;
    for (const Entry &entry : entries)
        stretches += entry.stretch;
    // Room left goes to the stretching items; without one the items stand at the bottom.
    int y = area.top() + (room > 0 && stretches == 0 ? room : 0);
    int roomLeft = qMax(0, room);
    int stretchesLeft = stretches;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        int height = heights.at(i);
        if (entry.stretch > 0 && stretchesLeft > 0) {
            const int share = roomLeft * entry.stretch / stretchesLeft;
            height += share;
            roomLeft -= share;
            stretchesLeft -= entry.stretch;
        }
        const QRect place(area.x(), y, area.width(), height);
        y += height;
        // An item already where it goes is left alone: placing every day again at each
        // pass is what made a long history's steps slow.
        const QWidget *widget = entry.item->widget();
        if (widget && widget->geometry() == place)
            continue;
        entry.item->setGeometry(place);
    }
}
