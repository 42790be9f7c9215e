/*
 * Places equal-height rows by arithmetic and shows just those that meet the scroll area's
 * viewport. The methods that change the list or the header end in changed, which posts one
 * LayoutRequest; event then runs settle, which sets the column's height and calls placeRowsInView.
 * Scrolling and changes of size or position go to placeRowsInView directly. m_placed carries the
 * rows of one pass to the next, so that rows leaving the view are hidden without a walk through
 * the whole list.
 */
#include "kit/RowColumn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

// The height is held to at least 1 because placeRowsInView divides by it.
RowColumn::RowColumn(QScrollArea *area, int rowHeight)
    : m_area(area)
    , m_rowHeight(qMax(1, rowHeight))
{
    setFixedHeight(0);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowColumn::placeRowsInView);
    area->viewport()->installEventFilter(this);
}

void RowColumn::setHeader(QWidget *header)
{
    m_header = header;
    if (header && header->parentWidget() != this)
        header->setParent(this);
    changed();
}

int RowColumn::indexOf(const QWidget *row) const
{
    const auto at = std::find(m_rows.cbegin(), m_rows.cend(), row);
    return at == m_rows.cend() ? -1 : int(at - m_rows.cbegin());
}

// The index counts with the row already taken out: moving B to 3 in A B C D gives A C D B.
void RowColumn::insertRow(int index, QWidget *row)
{
    const int old = indexOf(row);
    if (old >= 0)
        m_rows.removeAt(old);
    else if (row->parentWidget() != this)
        row->setParent(this);
    m_rows.insert(qBound(0, index, m_rows.size()), row);
    changed();
}

void RowColumn::removeRow(QWidget *row)
{
    const int at = indexOf(row);
    if (at < 0)
        return;
    m_rows.removeAt(at);
    // Dropping it from m_placed too keeps the next pass from touching a row its owner may have
    // deleted by then.
    if (m_placed.removeOne(row))
        row->hide();
    changed();
}

void RowColumn::setRows(const QVector<QWidget *> &rows)
{
    if (rows == m_rows)
        return;
    for (QWidget *row : rows) {
        if (row->parentWidget() != this)
            row->setParent(this);
    }
    m_rows = rows;
    // A row left out may be deleted by its owner before the next placing.
    for (auto it = m_placed.begin(); it != m_placed.end();) {
        if (m_rows.contains(*it)) {
            ++it;
            continue;
        }
        (*it)->hide();
        it = m_placed.erase(it);
    }
    changed();
}

int RowColumn::topIn(const QWidget *ancestor) const
{
    // Summed by hand: a column not yet put in its area has no such ancestor.
    int top = 0;
    for (const QWidget *widget = this; widget && widget != ancestor; widget = widget->parentWidget())
        top += widget->y();
    return top;
}

int RowColumn::headerHeight() const
{
    return m_header && !m_header->isHidden() ? m_header->height() : 0;
}

QRect RowColumn::rowRect(int index) const
{
    return QRect(0, headerHeight() + index * m_rowHeight, width(), m_rowHeight);
}

int RowColumn::contentHeight() const
{
    return headerHeight() + m_rows.size() * m_rowHeight;
}

void RowColumn::ensureRowVisible(int index, int margin)
{
    if (index < 0 || index >= m_rows.size())
        return;
    settle();
    QScrollBar *bar = m_area->verticalScrollBar();
    const int viewHeight = m_area->viewport()->height();
    // In the coordinates of the area's widget, which the column is or stands in.
    QWidget *scrolled = m_area->widget() ? m_area->widget() : this;
    const QRect visible(0, -scrolled->y(), width(), viewHeight);
    QRect focus = rowRect(index).translated(0, topIn(scrolled));
    if (visible.contains(focus))
        return;
    // The margin joins after the test above, so a row wholly in view never scrolls. With 50-pixel
    // rows, no header, a 300-pixel view at the top and margin 10, row 12 spans 590 to 659 and the
    // bar goes to 359.
    focus.adjust(0, -margin, 0, margin);
    if (focus.height() > visible.height())
        bar->setValue(focus.center().y() - viewHeight / 2);
    else if (focus.bottom() > visible.bottom())
        bar->setValue(focus.bottom() - viewHeight);
    else if (focus.top() < visible.top())
        bar->setValue(focus.top());
}

void RowColumn::changed()
{
    // Many changes in one go (a page of rows) are placed once, when the event loop comes
    // back or the owner settles them.
    if (m_settlePosted)
        return;
    m_settlePosted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void RowColumn::settle()
{
    if (m_header && !m_header->isHidden())
        m_header->setGeometry(0, 0, width(), m_header->height());
    const int height = contentHeight();
    if (height != this->height())
        setFixedHeight(height);
    placeRowsInView();
}

bool RowColumn::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Cleared before settling, so a change made by a slot of rowShowing or rowShown posts a
        // new request.
        m_settlePosted = false;
        settle();
    }
    return QWidget::event(event);
}

bool RowColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        placeRowsInView();
    return QWidget::eventFilter(watched, event);
}

void RowColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRowsInView();
}

void RowColumn::moveEvent(QMoveEvent *event)
{
    // Standing among other items of the area's widget, the column moves when they change.
    QWidget::moveEvent(event);
    placeRowsInView();
}

void RowColumn::placeRowsInView()
{
    const int header = headerHeight();
    // The column's own top lies above the viewport by the scrolled distance, less where it
    // stands in the area's widget.
    const int viewTop = -topIn(m_area->viewport()) - header;
    const int viewBottom = viewTop + m_area->viewport()->height();
    // With a 30-pixel header, 50-pixel rows and a 300-pixel view scrolled by 200, viewTop is 170
    // and viewBottom 470, which gives rows 3 to 9.
    const int first = qMax(0, viewTop / m_rowHeight);
    // Rows that start below the view need the explicit -1: division rounds towards zero, so a
    // viewBottom of -10 would otherwise still yield row 0.
    const int last = viewBottom <= 0 ? -1 : qMin(m_rows.size() - 1, (viewBottom - 1) / m_rowHeight);
    QVector<QWidget *> placed;
    for (int index = first; index <= last; ++index) {
        QWidget *row = m_rows.at(index);
        const QRect place(0, header + index * m_rowHeight, width(), m_rowHeight);
        if (row->geometry() != place)
            row->setGeometry(place);
        placed.append(row);
    }
    for (QWidget *row : qAsConst(m_placed)) {
        if (!placed.contains(row))
            row->hide();
    }
    for (QWidget *row : qAsConst(placed)) {
        // isHidden tells the row's own state, so a column on a hidden page does not announce its
        // rows again at each pass.
        if (row->isHidden()) {
            emit rowShowing(row);
            row->show();
            emit rowShown(row);
        }
    }
    m_placed = placed;
}
