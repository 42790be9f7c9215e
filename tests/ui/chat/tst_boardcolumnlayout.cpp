#include "chat/BoardColumnLayout.h"
#include "chat/DayColumnLayout.h"

#include <QSet>
#include <QWidget>
#include <QtTest>

namespace {

constexpr int kWidth = 400;
constexpr int kLineHeight = 30;
constexpr int kLinesPerDay = 3;
// A wrapping line's text: its height at a width is this over the width.
constexpr int kTextArea = kWidth * kLineHeight;

// A board item that notes each time it is measured: what one change of the board costs.
class NotingItem : public QWidgetItem
{
public:
    NotingItem(QWidget *widget, QSet<const QLayoutItem *> *measured)
        : QWidgetItem(widget)
        , m_measured(measured)
    {
    }
    QSize sizeHint() const override
    {
        m_measured->insert(this);
        return QWidgetItem::sizeHint();
    }
    QSize minimumSize() const override
    {
        m_measured->insert(this);
        return QWidgetItem::minimumSize();
    }
    QSize maximumSize() const override
    {
        m_measured->insert(this);
        return QWidgetItem::maximumSize();
    }
    int heightForWidth(int width) const override
    {
        m_measured->insert(this);
        return QWidgetItem::heightForWidth(width);
    }

private:
    QSet<const QLayoutItem *> *m_measured;
};

// A line whose height follows its width, as a wrapped text's does.
class WrappingLine : public QWidget
{
public:
    explicit WrappingLine(QWidget *day)
        : QWidget(day)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return kTextArea / qMax(1, width); }
    QSize sizeHint() const override { return QSize(kWidth, heightForWidth(kWidth)); }
};

QWidget *line(QWidget *day, int height)
{
    auto *widget = new QWidget(day);
    widget->setFixedHeight(height);
    return widget;
}

// A board of days, each a column of lines of fixed height, as the chat board stacks them.
struct Board
{
    explicit Board(int days)
    {
        layout->setContentsMargins(0, 0, 0, 0);
        board.setLayout(layout);
        for (int d = 0; d < days; ++d) {
            auto *day = new QWidget(&board);
            auto *column = new DayColumnLayout(day);
            column->setContentsMargins(0, 0, 0, 0);
            for (int i = 0; i < kLinesPerDay; ++i)
                column->addWidget(line(day, kLineHeight));
            column->addWidget(new WrappingLine(day));
            layout->insertItem(-1, new NotingItem(day, &measured));
            dayWidgets.append(day);
        }
    }

    // What the days take at the width, each asked anew.
    int daysHeight(int width = kWidth) const
    {
        int height = 0;
        for (QWidget *day : dayWidgets)
            height += dayHeight(day, width);
        return height;
    }
    static int dayHeight(QWidget *day, int width)
    {
        const QWidgetItem probe(day);
        return probe.isEmpty() ? 0 : probe.heightForWidth(width);
    }

    QWidget board;
    BoardColumnLayout *layout = new BoardColumnLayout;
    QList<QWidget *> dayWidgets;
    QSet<const QLayoutItem *> measured;
};

enum Change { LineComesIn, LineGrows, LineLeaves, DayHidden, DayGivenMinimum };

// Makes the change in the day and tells the board, as a day's new size does.
void change(Board &board, int change)
{
    QWidget *day = board.dayWidgets.at(board.dayWidgets.size() / 2);
    switch (change) {
    case LineComesIn:
        day->layout()->addWidget(line(day, kLineHeight));
        break;
    case LineGrows:
        day->layout()->itemAt(1)->widget()->setFixedHeight(kLineHeight * 3);
        break;
    case LineLeaves:
        delete day->layout()->itemAt(0)->widget();
        break;
    case DayHidden:
        day->hide();
        break;
    case DayGivenMinimum:
        day->setMinimumHeight(kLineHeight * 10);
        break;
    }
    board.layout->invalidate();
}

} // namespace

class tst_BoardColumnLayout : public QObject
{
    Q_OBJECT
private slots:
    void oneDayChangedIsOneDayMeasured_data();
    void oneDayChangedIsOneDayMeasured();
    void boardTakesWhatItsDaysTakeNow_data();
    void boardTakesWhatItsDaysTakeNow();
};

// The board is told that one of its items wants a new layout, never which. A change of one
// day measures that day again and only it, however many days are loaded: measuring every day
// at each change is what made a scroll step and an older page cost more with each page
// scrolled through.
void tst_BoardColumnLayout::oneDayChangedIsOneDayMeasured_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("a few days") << 3;
    QTest::newRow("many days") << 300;
}

void tst_BoardColumnLayout::oneDayChangedIsOneDayMeasured()
{
    QFETCH(int, days);
    Board board(days);
    QCOMPARE(board.layout->heightForWidth(kWidth), board.daysHeight());
    QCOMPARE(board.measured.size(), days);

    board.measured.clear();
    change(board, LineComesIn);
    QCOMPARE(board.layout->heightForWidth(kWidth), board.daysHeight());
    QCOMPARE(board.measured.size(), 1);

    // Asked again with nothing changed, the board measures nothing.
    board.measured.clear();
    board.layout->invalidate();
    QCOMPARE(board.layout->heightForWidth(kWidth), board.daysHeight());
    QCOMPARE(board.measured.size(), 0);
}

// What the board keeps of its days never stands for what they take now: a day's column
// that changes (a line in, grown, gone), a day hidden without keeping its place, a day given
// a minimum of its own; nor, at another width, what its days take at the width before.
void tst_BoardColumnLayout::boardTakesWhatItsDaysTakeNow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a line comes in") << int(LineComesIn);
    QTest::newRow("a line grows") << int(LineGrows);
    QTest::newRow("a line leaves") << int(LineLeaves);
    QTest::newRow("a day is hidden") << int(DayHidden);
    QTest::newRow("a day is given a minimum") << int(DayGivenMinimum);
}

void tst_BoardColumnLayout::boardTakesWhatItsDaysTakeNow()
{
    QFETCH(int, kind);
    constexpr int kDays = 5;
    Board board(kDays);
    const int before = board.layout->heightForWidth(kWidth);
    QCOMPARE(before, board.daysHeight());

    change(board, kind);
    QVERIFY(board.daysHeight() != before);
    QCOMPARE(board.layout->heightForWidth(kWidth), board.daysHeight());
    // Placed, each day stands under the one before at its new height.
    board.board.setGeometry(0, 0, kWidth, board.daysHeight());
    board.layout->activate();
    int y = 0;
    for (QWidget *day : qAsConst(board.dayWidgets)) {
        if (day->isHidden())
            continue;
        QCOMPARE(day->y(), y);
        QCOMPARE(day->height(), Board::dayHeight(day, kWidth));
        y += day->height();
    }
    // Narrower, the wrapped lines grow.
    QCOMPARE(board.layout->heightForWidth(kWidth / 2), board.daysHeight(kWidth / 2));
    QVERIFY(board.daysHeight(kWidth / 2) > board.daysHeight());
}

QTEST_MAIN(tst_BoardColumnLayout)
#include "tst_boardcolumnlayout.moc"
