#pragma once

#include <QVector>
#include <QWidget>

class QScrollArea;

// The content of a scroll area, or a part of it among other items, that lists rows of one
// height in order: a row's place follows from its index, and only the rows in the area's view are placed and shown, the others kept
// hidden. A list of thousands then costs what its view shows, and moving one row leaves the
// others untouched. An optional header (a line shown above the rows) takes its own height
// while it is not hidden. The column shows and hides its rows itself. Changes are collected
// and placed at once by `settle()`, or from the event loop. Owned by its scroll area; GUI
// thread.
class RowColumn : public QWidget
{
    Q_OBJECT
public:
    RowColumn(QScrollArea *area, int rowHeight);

    void setHeader(QWidget *header);
    int rowHeight() const { return m_rowHeight; }

    int count() const { return m_rows.size(); }
    QWidget *rowAt(int index) const { return m_rows.value(index); }
    int indexOf(const QWidget *row) const;
    const QVector<QWidget *> &rows() const { return m_rows; }

    // A row already listed moves to its new place; the index is clamped to the list.
    void insertRow(int index, QWidget *row);
    void appendRow(QWidget *row) { insertRow(m_rows.size(), row); }
    // Takes the row out of the list and hides it; a row not listed changes nothing.
    void removeRow(QWidget *row);
    // Lists exactly these rows, in this order; rows listed before and not now are hidden.
    void setRows(const QVector<QWidget *> &rows);

    // The row's rectangle in the column, placed or not.
    QRect rowRect(int index) const;
    int contentHeight() const;
    // Scrolls as the scroll area does for a child widget, for a row that may not be placed.
    void ensureRowVisible(int index, int margin);
    // Sizes the column to its rows and places the rows in view now.
    void settle();

signals:
    // A row is about to be shown for the first time since it came into view: placed and
    // still hidden, so that children made now are shown with it, in one layout pass.
    void rowShowing(QWidget *row);
    // A row is shown for the first time since it came into view.
    void rowShown(QWidget *row);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    int headerHeight() const;
    // The column's top in the coordinates of an ancestor.
    int topIn(const QWidget *ancestor) const;
    void changed();
    void placeRowsInView();

    QScrollArea *m_area;
    QWidget *m_header = nullptr;
    const int m_rowHeight;
    QVector<QWidget *> m_rows;
    // The rows placed and shown in the view last time.
    QVector<QWidget *> m_placed;
    bool m_settlePosted = false;
};
