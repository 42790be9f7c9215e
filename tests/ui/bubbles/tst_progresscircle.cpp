#include "bubbles/ProgressCircle.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(ProgressCircle::TransferKind)
Q_DECLARE_METATYPE(ProgressCircle::IconKind)

namespace {

void release(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(10, 10), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Names of the click signals in the order they were emitted.
class ClickLog : public QObject
{
public:
    explicit ClickLog(ProgressCircle *circle)
    {
        const auto log = [this, circle](const char *name) {
            return [this, circle, name] { entries << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(circle->value()); };
        };
        connect(circle, &ProgressCircle::startDownload, this, log("startDownload"));
        connect(circle, &ProgressCircle::cancel, this, log("cancel"));
        connect(circle, &ProgressCircle::retryUpload, this, log("retryUpload"));
        connect(circle, &ProgressCircle::open, this, log("open"));
        connect(circle, &ProgressCircle::pause, this, log("pause"));
    }
    QStringList entries;
};

// How many pixels of the picture are near the colour above and below a band around the
// middle, which the round ends of a half arc may reach into.
QPair<int, int> pixelsNear(const QImage &image, const QColor &color)
{
    int upper = 0;
    int lower = 0;
    const int middle = image.height() / 2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (WidgetPixels::near(image.pixelColor(x, y), color, 40)) {
                if (y < middle - 3)
                    ++upper;
                else if (y > middle + 3)
                    ++lower;
            }
    return {upper, lower};
}

} // namespace

class tst_ProgressCircle : public QObject
{
    Q_OBJECT

private slots:
    void setValueSignals_data();
    void setValueSignals();
    void clicks_data();
    void clicks();
    void rotationStopsAtTheEnds_data();
    void rotationStopsAtTheEnds();
    void instantValueNeitherSignalsNorTurns();
    void instantValueEndsTheAnimationUnderWay_data();
    void instantValueEndsTheAnimationUnderWay();
    void oneDiscPerColour();
    void arcGrowsClockwiseFromThree();
    void zeroMaximumDrawsNoArc();
    void handCursorBelongsToTheControl();
};

void tst_ProgressCircle::setValueSignals_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("negative on an idle control is 0") << 0 << -5 << QList<int>();
    QTest::newRow("the current value") << 40 << 40 << QList<int>();
    QTest::newRow("a new value") << 40 << 60 << QList<int>{60};
    QTest::newRow("negative during a transfer resets") << 40 << -5 << QList<int>{0};
}

// Pins the value rule owners rely on: clamped at 0, and the current value changes nothing.
void tst_ProgressCircle::setValueSignals()
{
    QFETCH(int, start);
    QFETCH(int, value);
    QFETCH(QList<int>, emitted);
    ProgressCircle circle;
    circle.setInstantValue(start);
    QSignalSpy changed(&circle, &ProgressCircle::valueChanged);
    circle.setValue(value);
    QList<int> seen;
    for (const QList<QVariant> &one : changed)
        seen << one.at(0).toInt();
    QCOMPARE(seen, emitted);
    QCOMPARE(circle.value(), qMax(0, value));
    QCOMPARE(circle.isTurning(), !emitted.isEmpty());
}

void tst_ProgressCircle::clicks_data()
{
    QTest::addColumn<ProgressCircle::TransferKind>("transfer");
    QTest::addColumn<ProgressCircle::IconKind>("icon");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clickCount");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("valueAfter");
    using P = ProgressCircle;
    QTest::newRow("idle download starts and shows 1")
        << P::Download << P::File << 0 << int(Qt::LeftButton) << 1 << QStringList{"startDownload@0"} << 1;
    QTest::newRow("idle upload retries")
        << P::Upload << P::File << 0 << int(Qt::LeftButton) << 1 << QStringList{"retryUpload@0"} << 1;
    QTest::newRow("a running transfer is reset before cancel")
        << P::Download << P::File << 50 << int(Qt::LeftButton) << 1 << QStringList{"cancel@0"} << 0;
    QTest::newRow("complete file opens")
        << P::Download << P::File << 100 << int(Qt::LeftButton) << 1 << QStringList{"open@100"} << 100;
    QTest::newRow("complete play-pause alternates")
        << P::Download << P::PlayPause << 100 << int(Qt::LeftButton) << 3
        << QStringList{"open@100", "pause@100", "open@100"} << 100;
    QTest::newRow("hidden ignores clicks")
        << P::Download << P::Hidden << 50 << int(Qt::LeftButton) << 1 << QStringList() << 50;
    QTest::newRow("right button does nothing")
        << P::Download << P::File << 0 << int(Qt::RightButton) << 1 << QStringList() << 0;
    QTest::newRow("middle button does nothing")
        << P::Download << P::File << 50 << int(Qt::MiddleButton) << 1 << QStringList() << 50;
}

// Pins what a click asks the owner for in each state, and the state the control moves to on
// its own: the owner hears a cancel only once the control already shows idle.
void tst_ProgressCircle::clicks()
{
    QFETCH(ProgressCircle::TransferKind, transfer);
    QFETCH(ProgressCircle::IconKind, icon);
    QFETCH(int, value);
    QFETCH(int, button);
    QFETCH(int, clickCount);
    QFETCH(QStringList, expected);
    QFETCH(int, valueAfter);
    ProgressCircle circle;
    circle.setTransferKind(transfer);
    circle.setIconKind(icon);
    circle.setInstantValue(value);
    ClickLog log(&circle);
    for (int i = 0; i < clickCount; ++i)
        release(&circle, Qt::MouseButton(button));
    QCOMPARE(log.entries, expected);
    QCOMPARE(circle.value(), valueAfter);
    if (valueAfter == 1)
        QVERIFY(circle.isTurning());
}

void tst_ProgressCircle::rotationStopsAtTheEnds_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("turning");
    QTest::newRow("complete") << 100 << false;
    QTest::newRow("reset") << 0 << false;
    QTest::newRow("running") << 60 << true;
}

// Pins the turning arc: it keeps turning while a transfer runs and stops once the value
// animation reaches 0 or 100, so an idle or finished body costs no frames.
void tst_ProgressCircle::rotationStopsAtTheEnds()
{
    QFETCH(int, target);
    QFETCH(bool, turning);
    ManualAnimationClock clock;
    ProgressCircle circle;
    circle.setValue(40);
    clock.advanceBy(ProgressCircle::kValueAnimationMs + 50);
    QVERIFY(circle.isTurning());
    QCOMPARE(circle.visibleValue(), 40);
    circle.setValue(target);
    clock.advanceBy(ProgressCircle::kValueAnimationMs / 2);
    QVERIFY(circle.isTurning());
    clock.advanceBy(ProgressCircle::kValueAnimationMs);
    QCOMPARE(circle.visibleValue(), target);
    QCOMPARE(circle.isTurning(), turning);
    const double rotation = circle.infiniteAnimationValue();
    clock.advanceBy(500);
    QCOMPARE(circle.infiniteAnimationValue() != rotation, turning);
}

// Pins the immediate setter: the arc shows the value at once, with no signal and no turning.
void tst_ProgressCircle::instantValueNeitherSignalsNorTurns()
{
    ProgressCircle circle;
    QSignalSpy changed(&circle, &ProgressCircle::valueChanged);
    circle.setInstantValue(50);
    QCOMPARE(circle.visibleValue(), 50);
    QVERIFY(changed.isEmpty());
    QVERIFY(!circle.isTurning());
    circle.setInstantValueAndStartAnimation(-3);
    QCOMPARE(circle.value(), 0);
    QVERIFY(circle.isTurning());
}

// Pins a value set at once while a click's animation still runs (a download refused as soon
// as it was asked for): the control shows that value from then on, not the one the
// animation was going to, and an idle or complete control stops turning.
void tst_ProgressCircle::instantValueEndsTheAnimationUnderWay_data()
{
    QTest::addColumn<int>("instant");
    QTest::addColumn<bool>("turning");
    QTest::newRow("reset to idle") << 0 << false;
    QTest::newRow("complete") << 100 << false;
    QTest::newRow("running") << 30 << true;
}

void tst_ProgressCircle::instantValueEndsTheAnimationUnderWay()
{
    QFETCH(int, instant);
    QFETCH(bool, turning);
    ManualAnimationClock clock;
    ProgressCircle circle;
    circle.setValue(60);
    clock.advanceBy(ProgressCircle::kValueAnimationMs / 4);
    QVERIFY(circle.isTurning());
    circle.setInstantValue(instant);
    clock.advanceBy(2 * ProgressCircle::kValueAnimationMs);
    QCOMPARE(circle.value(), instant);
    QCOMPARE(circle.visibleValue(), instant);
    QCOMPARE(circle.isTurning(), turning);
}

// Pins the shared disc: every control of one colour draws the one cached picture, under the
// key named by the colour.
void tst_ProgressCircle::oneDiscPerColour()
{
    QPixmapCache::clear();
    const QString key = QStringLiteral("ProgressCircle_BackGround,4294967295");
    QCOMPARE(ProgressCircle::discKey(Qt::white), key);
    ProgressCircle first;
    first.setBackgroundColor(Qt::white);
    QPixmap disc;
    QVERIFY(QPixmapCache::find(key, &disc));
    ProgressCircle second;
    second.setBackgroundColor(Qt::white);
    QPixmap again;
    QVERIFY(QPixmapCache::find(key, &again));
    QCOMPARE(again.cacheKey(), disc.cacheKey());
    const QImage painted = WidgetPixels::render(second);
    QCOMPARE(painted.pixelColor(20, 4), QColor(Qt::white));
    QCOMPARE(painted.pixelColor(0, 0).alpha(), 0);
}

// Pins the direction of progress: a half-done arc starts at three o'clock and runs
// clockwise through six, so it lies in the lower half only.
void tst_ProgressCircle::arcGrowsClockwiseFromThree()
{
    ProgressCircle circle;
    circle.setIconKind(ProgressCircle::Hidden);
    circle.setColor(Qt::red);
    circle.setInstantValue(50);
    const QPair<int, int> halves = pixelsNear(WidgetPixels::render(circle), Qt::red);
    QCOMPARE(halves.first, 0);
    QVERIFY2(halves.second > 20, qPrintable(QString::number(halves.second)));
}

// Pins the sound behaviour of a maximum of 0: no arc and no division, whatever the value.
void tst_ProgressCircle::zeroMaximumDrawsNoArc()
{
    ProgressCircle circle;
    circle.setIconKind(ProgressCircle::Hidden);
    circle.setColor(Qt::red);
    circle.setMaximum(0);
    circle.setInstantValue(30);
    const QPair<int, int> halves = pixelsNear(WidgetPixels::render(circle), Qt::red);
    QCOMPARE(halves.first + halves.second, 0);
}

// Pins the hand cursor on the control itself: hovering sets no application-wide cursor that
// could stick when the control is hidden or deleted under the mouse.
void tst_ProgressCircle::handCursorBelongsToTheControl()
{
    auto *circle = new ProgressCircle;
    QCOMPARE(circle->cursor().shape(), Qt::PointingHandCursor);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(circle, &enter);
    QVERIFY(!QGuiApplication::overrideCursor());
    delete circle;
    QVERIFY(!QGuiApplication::overrideCursor());
    ProgressCircle plain;
    plain.setHandCursor(false);
    QCOMPARE(plain.cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(tst_ProgressCircle)
#include "tst_progresscircle.moc"
