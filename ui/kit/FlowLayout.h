#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// A layout that places its widgets in wrapping rows from its widget's reading side (the
// right edge in a right-to-left layout, the left one otherwise) and, after
// an item was taken out, animates the others to their new places. Items are placed while Qt
// asks for the height for a width. Owned by its widget or parent layout; GUI thread.
class FlowLayout : public QLayout
{
public:
    static constexpr int kDefaultAnimationMs = 300;

    FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void setAnimationDuration(int milliseconds);
    // Spreads each row of items this wide evenly over the parent's width.
    void setFixedItemSize(const QSize &size);
    // Deletes every item and its widget.
    void clear();

    void addItem(QLayoutItem *item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    // The height the items take at the rectangle's width; with Place, they move there too.
    enum class Pass { Measure, Place };
    int doLayout(const QRect &rect, Pass pass) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> m_items;
    int m_animationDuration = kDefaultAnimationMs;
    int m_addedCount = 0;
    int m_hSpace;
    int m_vSpace;
    bool m_useFixedItemSize = false;
    QSize m_fixedItemSize = QSize(-1, -1);
};
