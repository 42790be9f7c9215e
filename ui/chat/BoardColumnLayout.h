#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>
#include <QVector>

// The chat board's layout: its items (the day containers, a start text, the gap under the last
// line) one under the other across the board's width, each at its height for that width. When
// they do not fill the board, an item with a stretch takes the room left; without one they
// stand at the board's bottom, as a chat's newest line does. What it learns of its items is
// measured once per change and summed, and a pass moves only the items whose place changed:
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
    struct Entry
    {
        QLayoutItem *item = nullptr;
        int stretch = 0;
    };
    // What does not depend on the width, and each item's height at the width last asked.
    struct Measures
    {
        bool sizesKnown = false;
        QSize hint;
        QSize minimum;
        bool heightForWidth = false;
        int width = -1;
        // Each item's height and the least it takes, and their sums.
        QVector<int> heights;
        QVector<int> floors;
        int total = 0;
        int floorTotal = 0;
    };

    void measureSizes() const;
    // Each item's height at the width inside the margins, summed.
    void measureAt(int width) const;
    // The heights of the items in a column `height` tall.
    QVector<int> heightsWithin(int height) const;

    QVector<Entry> m_entries;
    mutable Measures m_measures;
};
