/*
 * Arranges items in rows that wrap at the available width. One routine, doLayout, walks the items
 * in the order they were added: heightForWidth runs it to measure and setGeometry runs it to move
 * the widgets, so both share the same row breaking. The layout owns the items in m_items;
 * m_addedCount, compared with the list's size, decides whether a placement jumps or animates. A
 * spacing of -1 means unset and is resolved through the parent or a widget's style.
 */
#include "kit/FlowLayout.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // Frees the layout items; the widgets behind them belong to their parent widget and stay
    // alive.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setAnimationDuration(int milliseconds)
{
    // Read when an animation is created, so animations already running keep their old duration.
    m_animationDuration = milliseconds;
}

void FlowLayout::setFixedItemSize(const QSize &size)
{
    m_useFixedItemSize = true;
    m_fixedItemSize = size;
}

void FlowLayout::clear()
{
    // The item leaves the list before its widget dies, so the layout no longer holds it while the
    // widget is destroyed. The widget goes first because it is reached through the item; it is
    // null for spacers and nested layouts, where the delete does nothing.
    while (QLayoutItem *item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    m_addedCount = m_items.size();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

QSize FlowLayout::minimumSize() const
{
    // Room for the largest item alone, without spacing: items of 80x30 and 120x20 with margins of
    // 9 give 138x48.
    QSize size(-1, -1);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    // Placed here, at the parent's own width: heightForWidth is also asked for widths the
    // parent never takes (a scroll area tries its view with and without its scroll bar).
    QLayout::setGeometry(rect);
    doLayout(rect, Pass::Place);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    // Ownership passes to the caller, and null past the end stops the loops above. m_addedCount is
    // deliberately not touched here: the difference is what makes doLayout animate.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return m_items.size();
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), Pass::Measure);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

int FlowLayout::horizontalSpacing() const
{
    if (m_useFixedItemSize) {
        const int itemWidth = m_fixedItemSize.width();
        const QWidget *parent = parentWidget();
        if (itemWidth <= 0 || !parent)
            return -1;
        const QMargins margins = contentsMargins();
        // With a parent 421 wide, margins of 5 and items of 90, 400 pixels are available: 4 items
        // fit, 40 remain, and shared over the 5 gaps (both row ends included) that gives 8.
        const int available = parent->width() - 1 - 2 * margins.left() - 2 * margins.right();
        const int fitting = available / itemWidth;
        int spacing = (available % itemWidth) / (fitting + 1);
        while (spacing > 0 && fitting * itemWidth + (fitting + 1) * spacing > available)
            --spacing;
        return spacing;
    }
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject *parentObject = parent();
    if (!parentObject)
        return -1;
    if (parentObject->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(parentObject);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, which makes this cast valid.
    return static_cast<QLayout *>(parentObject)->spacing();
}

int FlowLayout::doLayout(const QRect &rect, Pass pass) const
{
    const QMargins margins = contentsMargins();
    // Items of no width cannot be spread over a row: nothing is placed.
    if (m_useFixedItemSize && m_fixedItemSize.width() <= 0)
        return margins.top() + margins.bottom();
    auto *group = pass == Pass::Place ? new QParallelAnimationGroup : nullptr;
    const QWidget *parent = parentWidget();
    const bool rightToLeft = parent ? parent->isRightToLeft() : QGuiApplication::isRightToLeft();
    const int rightBound = rect.right() - margins.right();
    int hx = horizontalSpacing();
    int vy = verticalSpacing();
    int x = rect.x() + margins.left() + hx;
    int y = rect.y() + margins.top();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        QWidget *widget = item->widget();
        const QSize size = item->sizeHint();
        if (hx == -1 && widget)
            hx = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        if (vy == -1 && widget)
            vy = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        int nextX = x + size.width() + hx;
        // The test on lineHeight keeps a row's first item in place even when it is wider than the
        // row, instead of leaving an empty row above it.
        if (rightBound < nextX && lineHeight > 0) {
            x = rect.x() + margins.left() + hx;
            y += lineHeight + vy;
            nextX = x + size.width() + hx;
            lineHeight = 0;
        }
        if (widget && group) {
            // Rows start on the reading side: mirrored at the width the item will have,
            // which may not be its width yet, only in a right-to-left layout.
            const QRect target(QPoint(rightToLeft ? rect.width() - x - size.width() : x, y), size);
            // Equal counts mean nothing was taken out since the last addItem, so widgets move at
            // once. After adding 5 and taking 1 it is 5 against 4, and placements animate until
            // the next addItem.
            if (m_addedCount == m_items.size()) {
                widget->setGeometry(target);
            } else {
                auto *animation = new QPropertyAnimation(widget, "geometry");
                animation->setDuration(m_animationDuration);
                animation->setStartValue(widget->geometry());
                animation->setEndValue(target);
                group->addAnimation(animation);
            }
        }
        x = nextX;
        lineHeight = qMax(lineHeight, size.height());
    }
    if (group)
        group->start(QAbstractAnimation::DeleteWhenStopped);
    return y + lineHeight - rect.y() + margins.bottom();
}
