#include "kit/AddDotsToText.h"
#include "kit/CustomScrollArea.h"
#include "kit/DoubleStateLabel.h"
#include "kit/FlowLayout.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/LoadingSign.h"
#include "kit/MultiStateWidget.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/WaitingSpinnerWidget.h"
#include "unused/QSmoothScrollArea.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTouchDevice>
#include <QtTest>

namespace {

// A widget with a fixed size hint, as the flow layout's items.
class Box : public QWidget
{
public:
    Box(const QSize &size, QWidget *parent)
        : QWidget(parent)
        , m_size(size)
    {
        resize(size);
    }
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

class tst_Containers : public QObject
{
    Q_OBJECT

private slots:
    void flowLayoutPlacesFromTheReadingSide_data();
    void flowLayoutPlacesFromTheReadingSide();
    void flowLayoutEdges();
    void flowLayoutZeroItemWidthPlacesNothing();
    void flowLayoutClearFreesItems();
    void slideTargets_data();
    void slideTargets();
    void slideDuringSlideIsDropped();
    void slideToCurrentPageEmitsNothing();
    void scrollAreaWithoutWidget();
    void scrollAreaTouch();
    void smoothStepShares_data();
    void smoothStepShares();
    void smoothWheelGlides_data();
    void smoothWheelGlides();

    void states();
    void stateLookAppliesBeforeAndAfterShowing();
    void dotsCycle();
    void spacerRows_data();
    void spacerRows();
    void loadingSign();
    void spinnerStartStop();
};

void tst_Containers::flowLayoutPlacesFromTheReadingSide_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QList<int>>("lefts");
    QTest::newRow("right to left") << Qt::RightToLeft << QList<int>{210, 120, 30, 210};
    QTest::newRow("left to right") << Qt::LeftToRight << QList<int>{10, 100, 190, 10};
}

// The worked example: width 300, no margins, spacing 10, items 80 wide. x runs 10, 100, 190
// from the widget's reading side, so right to left the left edges are 210, 120 and 30; a
// fourth item opens a second row. Asking the height at another width moves nothing: only
// the layout's own geometry does.
void tst_Containers::flowLayoutPlacesFromTheReadingSide()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QList<int>, lefts);
    QWidget parent;
    parent.setLayoutDirection(direction);
    parent.resize(300, 200);
    auto *layout = new FlowLayout(&parent, 0, 10, 10);
    QList<Box *> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes << new Box(QSize(80, 30), &parent);
        layout->addWidget(boxes.last());
    }
    const int height = layout->heightForWidth(300);
    layout->setGeometry(parent.rect());
    QCOMPARE(layout->heightForWidth(150), 150);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(boxes.at(i)->geometry(), QRect(lefts.at(i), i < 3 ? 0 : 40, 80, 30));
    QCOMPARE(height, 70);
}

// Out-of-range takes change nothing; an empty layout needs only its margins.
void tst_Containers::flowLayoutEdges()
{
    QWidget parent;
    auto *layout = new FlowLayout(&parent, 7, 10, 10);
    QCOMPARE(layout->heightForWidth(300), 14);
    layout->addWidget(new Box(QSize(80, 30), &parent));
    QCOMPARE(layout->takeAt(1), nullptr);
    QCOMPARE(layout->takeAt(-1), nullptr);
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->minimumSize(), QSize(0, 0) + QSize(14, 14) + layout->itemAt(0)->minimumSize());
}

// Fixed items of no width cannot be spread over a row: nothing is placed and nothing
// divides by zero.
void tst_Containers::flowLayoutZeroItemWidthPlacesNothing()
{
    QWidget parent;
    parent.resize(300, 200);
    auto *layout = new FlowLayout(&parent, 0, -1, 10);
    layout->setFixedItemSize(QSize(0, 40));
    auto *box = new Box(QSize(80, 30), &parent);
    box->move(5, 6);
    layout->addWidget(box);
    QCOMPARE(layout->heightForWidth(300), 0);
    QCOMPARE(box->pos(), QPoint(5, 6));
    layout->setFixedItemSize(QSize(90, 40));
    // 299 - 0 wide: 3 items of 90 fit, the 29 left over spread over the 4 gaps as 7.
    QCOMPARE(layout->horizontalSpacing(), 7);
}

// clear() deletes the widgets and the items that held them.
void tst_Containers::flowLayoutClearFreesItems()
{
    QWidget parent;
    auto *layout = new FlowLayout(&parent, 0, 10, 10);
    QPointer<Box> box = new Box(QSize(10, 10), &parent);
    layout->addWidget(box);
    layout->clear();
    QCOMPARE(layout->count(), 0);
    QVERIFY(box.isNull());
}

void tst_Containers::slideTargets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("movesBy");
    QTest::newRow("5 of 4 wraps to 1 moving left") << 5 << 1 << -400;
    QTest::newRow("-1 wraps to 3 moving right") << -1 << 3 << 400;
    QTest::newRow("2 after 0 moves left") << 2 << 2 << -400;
}

// Indices outside the pages wrap round and fix the direction; the old page slides out by
// one width and the new one becomes current when the slide ends.
void tst_Containers::slideTargets()
{
    QFETCH(int, index);
    QFETCH(int, page);
    QFETCH(int, movesBy);
    SlidingStackedWidget stack(nullptr);
    stack.resize(400, 300);
    for (int i = 0; i < 4; ++i)
        stack.addWidget(new QWidget);
    stack.setSpeed(30);
    stack.show();
    QWidget *old = stack.widget(0);
    QWidget *next = stack.widget(page);
    QSignalSpy finished(&stack, &SlidingStackedWidget::animationFinished);
    stack.slideInIdx(index);
    QCOMPARE(next->pos(), QPoint(-movesBy, 0));
    QVERIFY(finished.wait(2000));
    QCOMPARE(stack.currentIndex(), page);
    QCOMPARE(next->pos(), QPoint(0, 0));
    QCOMPARE(old->pos(), QPoint(0, 0));
    QVERIFY(old->isHidden());
}

// A request while a slide runs is dropped, not queued; next on the last page does nothing
// without wrap.
void tst_Containers::slideDuringSlideIsDropped()
{
    SlidingStackedWidget stack(nullptr);
    stack.resize(400, 300);
    for (int i = 0; i < 3; ++i)
        stack.addWidget(new QWidget);
    stack.setSpeed(50);
    stack.show();
    QSignalSpy finished(&stack, &SlidingStackedWidget::animationFinished);
    stack.slideInIdx(1);
    stack.slideInIdx(2);
    QVERIFY(finished.wait(2000));
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(stack.currentIndex(), 1);
    stack.setCurrentIndex(2);
    stack.slideInNext();
    QVERIFY(!stack.isSliding());
    stack.setWrap(true);
    stack.slideInNext();
    QVERIFY(finished.wait(2000));
    QCOMPARE(stack.currentIndex(), 0);
}

// A slide to the page already shown starts nothing and emits nothing.
void tst_Containers::slideToCurrentPageEmitsNothing()
{
    SlidingStackedWidget stack(nullptr);
    stack.addWidget(new QWidget);
    stack.addWidget(new QWidget);
    QSignalSpy finished(&stack, &SlidingStackedWidget::animationFinished);
    stack.slideInIdx(0);
    QVERIFY(!stack.isSliding());
    QCOMPARE(finished.count(), 0);
}

// Without content the area asks for no room; with content it asks for the content's.
void tst_Containers::scrollAreaWithoutWidget()
{
    CustomScrollArea area(nullptr, true);
    QCOMPARE(area.sizeHint(), QSize(0, 0));
    QCOMPARE(area.minimumSizeHint(), QSize(0, 0));
    auto *content = new Box(QSize(120, 900), nullptr);
    area.setWidget(content);
    QCOMPARE(area.sizeHint(), QSize(120, 900));
    QCOMPARE(area.verticalScrollBar(), static_cast<QScrollBar *>(area.materialScrollBar()));
}

// Every profile spreads a wheel turn so that its steps add up to the turn, the shaped ones
// slow at both ends; a lost or doubled share would scroll the page by the wrong amount.
void tst_Containers::smoothStepShares_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shaped");
    QTest::newRow("constant") << int(QSmoothScrollArea::Constant) << false;
    QTest::newRow("linear") << int(QSmoothScrollArea::Linear) << true;
    QTest::newRow("quadratic") << int(QSmoothScrollArea::Quadratic) << true;
    QTest::newRow("cosine") << int(QSmoothScrollArea::Cosine) << true;
}

void tst_Containers::smoothStepShares()
{
    QFETCH(int, mode);
    QFETCH(bool, shaped);
    const auto profile = QSmoothScrollArea::SmoothMode(mode);
    const int steps = QSmoothScrollArea::kStepsPerSecond * QSmoothScrollArea::kSmoothDurationMs / 1000;
    double sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += QSmoothScrollArea::stepShare(profile, -120, i, steps);
    QVERIFY(qAbs(sum + 120) < 1e-9);
    const double first = QSmoothScrollArea::stepShare(profile, -120, 0, steps);
    const double middle = QSmoothScrollArea::stepShare(profile, -120, steps / 2, steps);
    QCOMPARE(qAbs(middle) > qAbs(first), shaped);
    QCOMPARE(QSmoothScrollArea::stepShare(profile, -120, steps, steps), 0.0);
}

// With a profile, a wheel turn moves the page over several ticks and ends where the plain
// handling jumps at once; Shift makes the step small. Without one the jump is immediate.
void tst_Containers::smoothWheelGlides_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("share");
    QTest::newRow("off: ordinary jump") << int(QSmoothScrollArea::NoSmooth) << int(Qt::NoModifier) << 1.0;
    QTest::newRow("cosine glide") << int(QSmoothScrollArea::Cosine) << int(Qt::NoModifier) << 1.0;
    QTest::newRow("linear glide, shift") << int(QSmoothScrollArea::Linear) << int(Qt::ShiftModifier) << 0.2;
}

void tst_Containers::smoothWheelGlides()
{
    QFETCH(int, mode);
    QFETCH(int, modifiers);
    QFETCH(double, share);
    QSmoothScrollArea area;
    area.setSmoothMode(QSmoothScrollArea::SmoothMode(mode));
    area.resize(200, 100);
    auto *content = new Box(QSize(180, 2000), nullptr);
    content->setMinimumHeight(2000);
    area.setWidget(content);
    QScrollBar *bar = area.verticalScrollBar();
    const int plainJump = QApplication::wheelScrollLines() * bar->singleStep();
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area.viewport(), &wheel);
    if (mode == QSmoothScrollArea::NoSmooth) {
        QCOMPARE(bar->value(), plainJump);
        QVERIFY(!area.isSmoothing());
        return;
    }
    QCOMPARE(bar->value(), 0);
    QVERIFY(area.isSmoothing());
    QTRY_VERIFY(!area.isSmoothing());
    QVERIFY2(qAbs(bar->value() - plainJump * share) <= 1, qPrintable(QString::number(bar->value())));
}

// One finger scrolls by its movement; two fingers are left to others.
void tst_Containers::scrollAreaTouch()
{
    CustomScrollArea area(nullptr, true);
    area.resize(200, 100);
    auto *content = new Box(QSize(200, 1000), nullptr);
    content->setMinimumHeight(1000);
    area.setWidget(content);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(100);
    QTouchDevice device;
    device.setType(QTouchDevice::TouchScreen);
    auto pointAt = [](int id, QPointF pos, QPointF last) {
        QTouchEvent::TouchPoint point(id);
        point.setPos(pos);
        point.setLastPos(last);
        return point;
    };
    // As on a touch screen: the area takes touches, and a begin it accepted opens the updates.
    area.setAttribute(Qt::WA_AcceptTouchEvents);
    QTouchEvent begin(QEvent::TouchBegin, &device, Qt::NoModifier, Qt::TouchPointPressed,
                      {pointAt(0, QPointF(50, 60), QPointF(50, 60))});
    QVERIFY(QCoreApplication::sendEvent(&area, &begin));
    QCOMPARE(area.verticalScrollBar()->value(), 100);
    QTouchEvent one(QEvent::TouchUpdate, &device, Qt::NoModifier, Qt::TouchPointMoved,
                    {pointAt(0, QPointF(50, 40), QPointF(50, 60))});
    QVERIFY(QCoreApplication::sendEvent(&area, &one));
    QCOMPARE(area.verticalScrollBar()->value(), 120);
    QTouchEvent two(QEvent::TouchUpdate, &device, Qt::NoModifier, Qt::TouchPointMoved,
                    {pointAt(0, QPointF(50, 40), QPointF(50, 60)), pointAt(1, QPointF(80, 40), QPointF(80, 60))});
    QVERIFY(!QCoreApplication::sendEvent(&area, &two));
    QCOMPARE(area.verticalScrollBar()->value(), 120);
    area.childTouch(QEvent::TouchBegin, QPointF(0, 50));
    area.childTouch(QEvent::TouchUpdate, QPointF(0, 30));
    QCOMPARE(area.verticalScrollBar()->value(), 140);
}

// The state property: empty until set, "true"/"false" for two-state widgets, and only the
// exact word "true" counts as true.
void tst_Containers::states()
{
    MultiStateWidget multi(nullptr);
    QCOMPARE(multi.state(), QString());
    multi.setState(QStringLiteral("Selected"));
    QCOMPARE(multi.property("state").toString(), QStringLiteral("Selected"));
    DoubleStateLabel label(nullptr);
    label.setState(true);
    QVERIFY(label.isStateTrue());
    QCOMPARE(label.state(), QStringLiteral("true"));
    label.setState(QStringLiteral("True"));
    QVERIFY(!label.isStateTrue());
    label.setState(false);
    QCOMPARE(label.state(), QStringLiteral("false"));
}

// The style sheet's look for a state: a state set before the widget is first shown is the
// look it shows with, and a later state changes the look at once.
void tst_Containers::stateLookAppliesBeforeAndAfterShowing()
{
    QWidget host;
    host.setStyleSheet(QStringLiteral("DoubleStateLabel[state=\"true\"] { color: rgb(1, 2, 3); }"
                                      "DoubleStateLabel[state=\"false\"] { color: rgb(4, 5, 6); }"));
    auto *label = new DoubleStateLabel(&host);
    label->setText(QStringLiteral("12:00"));
    label->setState(true);
    label->setState(false);
    label->setState(true);
    host.show();
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(1, 2, 3));
    label->setState(false);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(4, 5, 6));
}

// Dots cycle 1, 2, 3, 0 at 300 ms steps; a second start keeps the phase, and a stop keeps
// the count for the next start.
void tst_Containers::dotsCycle()
{
    AddDotsToText dots(nullptr);
    dots.setText(QStringLiteral("abc"));
    QSignalSpy changed(&dots, &AddDotsToText::changeString);
    QElapsedTimer clock;
    clock.start();
    dots.start();
    QVERIFY(changed.wait(1000));
    QVERIFY(clock.elapsed() >= 250);
    dots.start();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, 3000);
    QStringList texts;
    for (const QList<QVariant> &arguments : changed)
        texts << arguments.at(0).toString();
    QCOMPARE(texts, (QStringList{QStringLiteral("abc."), QStringLiteral("abc.."), QStringLiteral("abc..."),
                                 QStringLiteral("abc")}));
    dots.stop();
    changed.clear();
    dots.timeForChangeStr();
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("abc."));
}

void tst_Containers::spacerRows_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("fullRows");
    QTest::addColumn<QList<int>>("plainRows");
    QTest::newRow("height 10") << 10 << QList<int>{2, 3, 4, 5, 6, 7} << QList<int>{};
    QTest::newRow("height 11") << 11 << QList<int>{2, 3, 4, 5, 6, 7} << QList<int>{10};
}

// The shadow band: full shadow in the middle rows, fading toward both edges over a quarter
// of the height, and an odd last row left in the plain spacer colour.
void tst_Containers::spacerRows()
{
    QFETCH(int, height);
    QFETCH(QList<int>, fullRows);
    QFETCH(QList<int>, plainRows);
    GraphicalSpacerWidget spacer(height, nullptr);
    spacer.resize(20, height);
    const QImage image = spacer.grab().toImage();
    QCOMPARE(image.height(), height);
    const QRgb full = image.pixel(5, fullRows.first());
    for (int row : fullRows)
        QCOMPARE(image.pixel(5, row), full);
    QVERIFY(image.pixel(5, 0) != full || qAlpha(full) == 0);
    for (int row : plainRows)
        QVERIFY(image.pixel(5, row) != full || qAlpha(full) == 0);
}

// The loading sign is the Part's size at scale 1 and shows only while started.
void tst_Containers::loadingSign()
{
    QWidget parent;
    LoadingSign sign(&parent);
    QCOMPARE(sign.height(), 30);
    QCOMPARE(sign.spinner()->size(), QSize(24, 24));
    QCOMPARE(sign.width(), sign.label()->width() + 24 + 9);
    parent.show();
    sign.start();
    QVERIFY(sign.isVisible());
    QVERIFY(sign.spinner()->isSpinning());
    sign.stop();
    QVERIFY(sign.isHidden());
    QVERIFY(!sign.spinner()->isSpinning());
}

// The spinner centres itself on and disables its parent while spinning when asked, and a
// stop hides it and gives the parent back.
void tst_Containers::spinnerStartStop()
{
    QWidget parent;
    parent.resize(200, 100);
    WaitingSpinnerWidget spinner(&parent, true, true);
    spinner.setInnerRadius(10);
    spinner.setLineLength(10);
    spinner.setNumberOfLines(12);
    spinner.setRevolutionsPerSecond(0);
    QCOMPARE(spinner.stepInterval(), 1000);
    spinner.setRevolutionsPerSecond(1);
    parent.show();
    spinner.start();
    QVERIFY(spinner.isSpinning());
    QVERIFY(!parent.isEnabled());
    QCOMPARE(spinner.geometry().center(), parent.rect().center());
    QTRY_VERIFY(spinner.currentCounter() > 0);
    spinner.stop();
    QVERIFY(!spinner.isSpinning());
    QVERIFY(spinner.isHidden());
    QVERIFY(parent.isEnabled());
}

QTEST_MAIN(tst_Containers)
#include "tst_containers.moc"
