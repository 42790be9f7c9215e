#pragma once

#include <QLayout>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class DayColumnLayout;

// The chat board's layout: its items (the day containers, a start text, the gap under the last
// line) one under the other across the board's width, each at its height for that width. When
// they do not fill the board, an item with a stretch takes the room left; without one they
// stand at the board's bottom, as a chat's newest line does. What it learns of its items is
// measured once per change and summed; a day (an item laid out by a `DayColumnLayout`) is
// measured again only when it changed, and a pass moves only the items whose place changed:
// a board of hundreds of days costs a step little more than one of a few. Owned by the board;
// GUI thread.
class BoardColumnLayout : public QLayout
{
public:
    BoardColumnLayout();
    ~BoardColumnLayout() override;

    // Puts the widget before the item now at `index` (after the last one when out of range);
    // with a stretch it takes the room the others leave, placed in it by `alignment`.
    void insertWidget(int index, QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});
    void insertItem(int index, QLayoutItem *item, int stretch = 0);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    // An item, and what was last measured of it: its sizes, which do not depend on the width,
    // and its height at the width last asked.
    struct Entry
    {
        QLayoutItem *item = nullptr;
        int stretch = 0;
        // The item's widget and, for a day, its column, which tells when the day may have
        // another size; null for an item that does not (measured again at every change of
        // the board).
        QWidget *widget = nullptr;
        QPointer<const DayColumnLayout> column;
        bool sizesKnown = false;
        quint64 columnChanges = 0;
        // What the day's widget says of its size outside its column.
        bool empty = false;
        QSize widgetMinimum;
        QSize widgetMaximum;
        QSizePolicy policy;
        QSize hint;
        QSize minimum;
        QSize maximum;
        bool heightForWidth = false;
        // The width `height` and `floor` (the least it takes) were measured at; -1 for none.
        int width = -1;
        int height = 0;
        int floor = 0;
    };
    // The sums over the items, each kept until the board changes.
    struct Measures
    {
        bool sizesKnown = false;
        QSize hint;
        QSize minimum;
        bool heightForWidth = false;
        // The width inside the margins the heights were summed at; -1 for none.
        int width = -1;
        int total = 0;
        int floorTotal = 0;
    };

    // Whether what was measured of the item still holds.
    static bool sizesHold(const Entry &entry);
    void measureSizes() const;
    // Each item's height at the width inside the margins, summed.
    void measureAt(int width) const;

    // What was measured is kept with each item, filled in as the board is asked its sizes.
    mutable std::vector<Entry> m_entries;
    mutable Measures m_measures;
};
