#include "chat/BoardColumnLayout.h"

#include "chat/DayColumnLayout.h"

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
    if (index < 0 || index > count())
        index = count();
    Entry entry;
    entry.item = item;
    entry.stretch = qMax(0, stretch);
    entry.widget = item->widget();
    if (entry.widget)
        entry.column = dynamic_cast<const DayColumnLayout *>(entry.widget->layout());
    m_entries.insert(m_entries.begin() + index, entry);
    invalidate();
}

void BoardColumnLayout::addItem(QLayoutItem *item)
{
    insertItem(-1, item);
}

QLayoutItem *BoardColumnLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_entries.at(std::size_t(index)).item : nullptr;
}

QLayoutItem *BoardColumnLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const auto at = m_entries.begin() + index;
    QLayoutItem *item = at->item;
    m_entries.erase(at);
    invalidate();
    return item;
}

int BoardColumnLayout::count() const
{
    return int(m_entries.size());
}

void BoardColumnLayout::invalidate()
{
    // Called for every item that asks for a new layout (a day grown or shrunk), without saying
    // which: the sums are made again at the next question, from what is known of the items
    // that did not change.
    m_measures = Measures();
    QLayout::invalidate();
}

bool BoardColumnLayout::sizesHold(const Entry &entry)
{
    const DayColumnLayout *column = entry.column.data();
    if (!entry.sizesKnown || !column || column->changes() != entry.columnChanges)
        return false;
    // A day given sizes of its own, or hidden or shown without keeping its place, changes
    // what it takes but not its column.
    const QWidget *day = entry.widget;
    return entry.empty == entry.item->isEmpty() && entry.widgetMinimum == day->minimumSize()
           && entry.widgetMaximum == day->maximumSize() && entry.policy == day->sizePolicy();
}

void BoardColumnLayout::measureSizes() const
{
    if (m_measures.sizesKnown)
        return;
    QSize hint;
    QSize minimum;
    bool heightForWidth = false;
    for (Entry &entry : m_entries) {
        if (!sizesHold(entry)) {
            // A spacer counts as empty too, but takes its room: only a hidden widget's item,
            // which measures nothing, takes none.
            const QLayoutItem *item = entry.item;
            entry.hint = item->sizeHint();
            entry.minimum = item->minimumSize();
            entry.maximum = item->maximumSize();
            entry.heightForWidth = item->hasHeightForWidth();
            entry.empty = item->isEmpty();
            if (const QWidget *widget = entry.widget) {
                entry.widgetMinimum = widget->minimumSize();
                entry.widgetMaximum = widget->maximumSize();
                entry.policy = widget->sizePolicy();
            }
            // Read after measuring, which may lay the day out.
            entry.columnChanges = entry.column ? entry.column->changes() : 0;
            entry.sizesKnown = true;
            entry.width = -1;
        }
        hint = QSize(qMax(hint.width(), entry.hint.width()), hint.height() + entry.hint.height());
        minimum = QSize(qMax(minimum.width(), entry.minimum.width()), minimum.height() + entry.minimum.height());
        heightForWidth = heightForWidth || entry.heightForWidth;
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
    measureSizes();
    if (m_measures.width == width)
        return;
    int total = 0;
    int floorTotal = 0;
    for (Entry &entry : m_entries) {
        if (entry.width != width) {
            // An item whose height follows its width takes that height, and no less; another
            // asks its size hint and takes at least its minimum.
            if (entry.heightForWidth) {
                entry.height = entry.item->heightForWidth(
                    qBound(entry.minimum.width(), width, entry.maximum.width()));
                entry.floor = entry.height;
            } else {
                entry.height = qBound(entry.minimum.height(), entry.hint.height(), entry.maximum.height());
                entry.floor = entry.minimum.height();
            }
            entry.width = width;
        }
        total += entry.height;
        floorTotal += entry.floor;
    }
    m_measures.width = width;
    m_measures.total = total;
    m_measures.floorTotal = floorTotal;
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
    // Placing an item may have a day ask for a layout again, which measures it again: the
    // pass places what was measured when it began.
    struct Place
    {
        QLayoutItem *item;
        QWidget *widget;
        int stretch;
        int height;
        int floor;
    };
    std::vector<Place> entries;
    entries.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        entries.push_back({entry.item, entry.widget, entry.stretch, entry.height, entry.floor});
    const int total = m_measures.total;
    const int floorTotal = m_measures.floorTotal;
    const int room = area.height() - total;
    // Short of room, each item gives up the same share of what it asks beyond its minimum.
    const bool floorsOnly = area.height() <= floorTotal;
    const qint64 give = qMax(0, total - area.height());
    const qint64 spare = total - floorTotal;
    qint64 given = 0;
    qint64 spareSeen = 0;
    int stretches = 0;
    for (const Place &entry : entries)
        stretches += entry.stretch;
    // Room left goes to the stretching items; without one the items stand at the bottom.
    int y = area.top() + (room > 0 && stretches == 0 ? room : 0);
    int roomLeft = qMax(0, room);
    int stretchesLeft = stretches;
    for (const Place &entry : entries) {
        int height = entry.height;
        if (floorsOnly) {
            height = entry.floor;
        } else if (give > 0) {
            spareSeen += entry.height - entry.floor;
            const qint64 due = give * spareSeen / spare;
            height -= int(due - given);
            given = due;
        }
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
        if (entry.widget && entry.widget->geometry() == place)
            continue;
        entry.item->setGeometry(place);
    }
}
