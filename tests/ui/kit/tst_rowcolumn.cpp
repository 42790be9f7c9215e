#include "kit/RowColumn.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int kRowHeight = 50;
constexpr int kViewHeight = 200;
constexpr int kRows = 100;

// A scroll area 200 pixels tall over a column of 100 rows named by their index; with
// `above`, the column stands in the area's widget under an item that tall.
struct ColumnRig
{
    explicit ColumnRig(int above = 0)
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidgetResizable(true);
        column = new RowColumn(&area, kRowHeight);
        if (above > 0) {
            auto *content = new QWidget;
            auto *layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            auto *item = new QWidget(content);
            item->setFixedHeight(above);
            layout->addWidget(item);
            layout->addWidget(column);
            area.setWidget(content);
        } else {
            area.setWidget(column);
        }
        for (int i = 0; i < kRows; ++i) {
            auto *row = new QWidget(column);
            row->setObjectName(QString::number(i));
            row->hide();
            column->appendRow(row);
        }
        area.resize(300, kViewHeight);
        area.show();
        exposed = QTest::qWaitForWindowExposed(&area);
        column->settle();
        // The area's widget takes the column's new height from its layout.
        const int height = above + kRows * kRowHeight;
        exposed = exposed && QTest::qWaitFor([this, height] { return area.widget()->height() >= height; });
    }

    // The indexes of the rows shown, in list order.
    QList<int> shownRows() const
    {
        QList<int> shown;
        for (int i = 0; i < column->count(); ++i) {
            if (column->rowAt(i)->isVisible())
                shown << i;
        }
        return shown;
    }

    QScrollBar *bar() const { return area.verticalScrollBar(); }

    QScrollArea area;
    RowColumn *column = nullptr;
    bool exposed = false;
};

} // namespace

class tst_RowColumn : public QObject
{
    Q_OBJECT

private slots:
    void showsOnlyRowsInView_data();
    void showsOnlyRowsInView();
    void movedRowTakesItsPlace();
    void removedAndLeftOutRowsHide();
    void ensureRowVisible_data();
    void ensureRowVisible();
};

void tst_RowColumn::showsOnlyRowsInView_data()
{
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("above");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("top") << 0 << false << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("between rows: the parts of five") << 1025 << false << 0 << QList<int>{20, 21, 22, 23, 24};
    QTest::newRow("end") << kRows * kRowHeight - kViewHeight << false << 0 << QList<int>{96, 97, 98, 99};
    QTest::newRow("a header of 30 above the rows") << 0 << true << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("a header, scrolled past it") << 30 << true << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("under another item: the top rows below it") << 0 << false << 120 << QList<int>{0, 1};
    QTest::newRow("under another item, scrolled") << 120 + 1025 << false << 120 << QList<int>{20, 21, 22, 23, 24};
    QTest::newRow("under another item, at the end")
        << 120 + kRows * kRowHeight - kViewHeight << false << 120 << QList<int>{96, 97, 98, 99};
}

// Only the rows the view shows are placed and shown, each where its index puts it; the column
// is as tall as all its rows, so the scroll bar spans the whole list.
void tst_RowColumn::showsOnlyRowsInView()
{
    QFETCH(int, scrolled);
    QFETCH(bool, header);
    QFETCH(int, above);
    QFETCH(QList<int>, shown);
    ColumnRig rig(above);
    QVERIFY(rig.exposed);
    QSignalSpy firstShown(rig.column, &RowColumn::rowShown);
    // Each row is told of before it shows: placed, and still hidden.
    int told = 0;
    int toldHiddenAndPlaced = 0;
    QObject::connect(rig.column, &RowColumn::rowShowing, rig.column, [&](QWidget *row) {
        ++told;
        if (row->isHidden() && row->geometry() == rig.column->rowRect(rig.column->indexOf(row)))
            ++toldHiddenAndPlaced;
    });
    const int headerHeight = header ? 30 : 0;
    if (header) {
        auto *label = new QLabel(QStringLiteral("header"));
        label->setFixedHeight(headerHeight);
        rig.column->setHeader(label);
        label->show();
        rig.column->settle();
    }
    QCOMPARE(rig.column->height(), headerHeight + kRows * kRowHeight);
    rig.bar()->setValue(scrolled);
    QCOMPARE(rig.shownRows(), shown);
    for (int index : shown)
        QCOMPARE(rig.column->rowAt(index)->geometry(), QRect(0, headerHeight + index * kRowHeight, 300, kRowHeight));
    // Rows already in view at the start were shown then; the others now, once each.
    QVERIFY(firstShown.count() <= shown.size());
    QCOMPARE(told, firstShown.count());
    QCOMPARE(toldHiddenAndPlaced, told);
}

// A row moved to the top is placed there at once and the rows it passed move down one place;
// scrolled out of view and back, a row is the same widget, shown again.
void tst_RowColumn::movedRowTakesItsPlace()
{
    ColumnRig rig;
    QWidget *moved = rig.column->rowAt(50);
    QWidget *formerTop = rig.column->rowAt(0);
    QWidget *formerFourth = rig.column->rowAt(3);
    rig.column->insertRow(0, moved);
    rig.column->settle();
    QCOMPARE(rig.column->count(), kRows);
    QCOMPARE(rig.column->indexOf(moved), 0);
    QCOMPARE(moved->geometry().top(), 0);
    QVERIFY(moved->isVisible());
    QCOMPARE(formerTop->geometry().top(), kRowHeight);
    QVERIFY(!formerFourth->isVisible());
    QCOMPARE(rig.column->indexOf(formerFourth), 4);

    QSignalSpy firstShown(rig.column, &RowColumn::rowShown);
    rig.bar()->setValue(rig.bar()->maximum());
    QVERIFY(!moved->isVisible());
    rig.bar()->setValue(0);
    QVERIFY(moved->isVisible());
    QCOMPARE(moved->geometry().top(), 0);
    QCOMPARE(firstShown.count(), 8);
}

// A removed row, or one a new list leaves out, is hidden at once, even before the column
// settles, so that its owner may delete it.
void tst_RowColumn::removedAndLeftOutRowsHide()
{
    ColumnRig rig;
    QWidget *removed = rig.column->rowAt(1);
    rig.column->removeRow(removed);
    QVERIFY(removed->isHidden());
    QCOMPARE(rig.column->count(), kRows - 1);

    QWidget *kept = rig.column->rowAt(90);
    QWidget *leftOut = rig.column->rowAt(0);
    rig.column->setRows({kept});
    QVERIFY(leftOut->isHidden());
    rig.column->settle();
    QCOMPARE(rig.column->height(), kRowHeight);
    QVERIFY(kept->isVisible());
    QCOMPARE(kept->geometry().top(), 0);
}

void tst_RowColumn::ensureRowVisible_data()
{
    QTest::addColumn<int>("above");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("in view: no scroll") << 0 << 0 << 2 << 0;
    QTest::newRow("below: its bottom and the margin at the view's bottom")
        << 0 << 0 << 10 << 10 * kRowHeight + kRowHeight - 1 + 20 - kViewHeight;
    QTest::newRow("above: its top less the margin at the view's top") << 0 << 2000 << 30 << 30 * kRowHeight - 20;
    QTest::newRow("the last: the end of the list") << 0 << 0 << kRows - 1 << kRows * kRowHeight - kViewHeight;
    QTest::newRow("under another item: below")
        << 120 << 0 << 10 << 120 + 10 * kRowHeight + kRowHeight - 1 + 20 - kViewHeight;
    QTest::newRow("under another item: above") << 120 << 2000 << 30 << 120 + 30 * kRowHeight - 20;
}

// A row is scrolled into view as the scroll area scrolls to a child widget, whether or not
// the column has placed it.
void tst_RowColumn::ensureRowVisible()
{
    QFETCH(int, above);
    QFETCH(int, from);
    QFETCH(int, index);
    QFETCH(int, expected);
    ColumnRig rig(above);
    QVERIFY(rig.exposed);
    rig.bar()->setValue(from);
    rig.column->ensureRowVisible(index, 20);
    QCOMPARE(rig.bar()->value(), expected);
    QVERIFY(rig.column->rowAt(index)->isVisible());
}

QTEST_MAIN(tst_RowColumn)
#include "tst_rowcolumn.moc"
