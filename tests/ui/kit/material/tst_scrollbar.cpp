#include "kit/material/QtMaterialScrollBar.h"
#include "kit/material/QtMaterialScrollBarStateMachine.h"

#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

class tst_ScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void handleGeometry_data();
    void handleGeometry();
    void nothingToScrollPaintsNothing();
    void sizeHint();
    void customColours();
    void wheelFadesInAndOut();
    void hoverKeepsItVisible();
};

void tst_ScrollBar::handleGeometry_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("minimumLength");
    QTest::addColumn<QRect>("handle");
    QTest::newRow("k 0.5, at 450") << 901 << 100 << 450 << 20.0 << QRect(0, 225, 10, 50);
    QTest::newRow("at the start") << 901 << 100 << 0 << 20.0 << QRect(0, 0, 10, 50);
    QTest::newRow("tiny page gets the minimum") << 901 << 10 << 100 << 20.0 << QRect(0, 54, 10, 20);
    QTest::newRow("zero span has no handle") << 1 << 0 << 0 << 20.0 << QRect();
}

// A vertical bar of height 500: k = 500 / (max - min + page - 1), the handle page step times k
// long but never below the minimum, starting at position times k; a range whose divisor is
// zero has no handle instead of a division by zero.
void tst_ScrollBar::handleGeometry()
{
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, position);
    QFETCH(double, minimumLength);
    QFETCH(QRect, handle);
    QtMaterialScrollBar bar;
    bar.setOrientation(Qt::Vertical);
    bar.resize(10, 500);
    bar.setMinimumHandleLength(minimumLength);
    bar.setRange(0, maximum);
    bar.setPageStep(pageStep);
    bar.setSliderPosition(position);
    QCOMPARE(bar.handleRect(), handle);
    bar.grab();
}

// A range of 0 to 0 leaves the bar fully transparent.
void tst_ScrollBar::nothingToScrollPaintsNothing()
{
    QtMaterialScrollBar bar;
    bar.resize(10, 200);
    bar.setRange(0, 0);
    bar.setHideOnMouseOut(false);
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    bar.setRange(0, 100);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(qAlpha(image.pixel(5, 5)) > 0);
}

void tst_ScrollBar::sizeHint()
{
    QtMaterialScrollBar bar;
    bar.setBarWidth(6.7);
    bar.setOrientation(Qt::Vertical);
    QCOMPARE(bar.sizeHint(), QSize(6, 1));
    bar.setOrientation(Qt::Horizontal);
    QCOMPARE(bar.sizeHint(), QSize(1, 6));
}

// A custom colour switches the theme colours off and is returned only while they are off.
void tst_ScrollBar::customColours()
{
    QtMaterialScrollBar bar;
    QVERIFY(bar.useThemeColors());
    QCOMPARE(bar.canvasColor(), QColor(Qt::transparent));
    bar.setSliderColor(Qt::red);
    QVERIFY(!bar.useThemeColors());
    QCOMPARE(bar.sliderColor(), QColor(Qt::red));
    bar.setUseThemeColors(true);
    QVERIFY(bar.sliderColor() != QColor(Qt::red) || !bar.sliderColor().isValid());
}

// A wheel event on the watched content fades the bar in; it fades out again once it has
// been fully visible for the show time, even while the content keeps scrolling.
void tst_ScrollBar::wheelFadesInAndOut()
{
    QWidget content;
    QtMaterialScrollBar bar;
    bar.watchWidget(&content);
    QtMaterialScrollBarStateMachine *machine = bar.stateMachine();
    QTRY_VERIFY(machine->configuration().contains(machine->idleState()));
    QCOMPARE(machine->opacity(), 0.0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&content, &wheel);
    QTRY_VERIFY(machine->configuration().contains(machine->activeState()));
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE(machine->opacity(), 1.0);
    QCoreApplication::sendEvent(&content, &wheel);
    QTRY_VERIFY_WITH_TIMEOUT(machine->configuration().contains(machine->idleState()), 5000);
    QVERIFY(clock.elapsed() >= QtMaterialScrollBarStateMachine::kShowMs - 100);
    QTRY_COMPARE_WITH_TIMEOUT(machine->opacity(), 0.0, 2000);
}

// The pointer on the bar keeps it visible; leaving fades it out at once.
void tst_ScrollBar::hoverKeepsItVisible()
{
    QtMaterialScrollBar bar;
    QtMaterialScrollBarStateMachine *machine = bar.stateMachine();
    QTRY_VERIFY(machine->configuration().contains(machine->idleState()));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&bar, &enter);
    QTRY_COMPARE(machine->opacity(), 1.0);
    QTest::qWait(QtMaterialScrollBarStateMachine::kShowMs + 300);
    QVERIFY(machine->configuration().contains(machine->hoverState()));
    QCOMPARE(machine->opacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    QTRY_COMPARE(machine->opacity(), 0.0);
}

QTEST_MAIN(tst_ScrollBar)
#include "tst_scrollbar.moc"
