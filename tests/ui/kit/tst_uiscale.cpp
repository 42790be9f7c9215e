#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/TestSupport.h"
#include "support/XvfbRun.h"

#include <QProcess>
#include <QtTest>

#include <limits>

namespace {

// Runs the test program's "scale" on a private X server of `screen`, as the program starts:
// its fields are the screen's logical DPI, the factor and the automatic percentage; left
// empty when the run failed (the failure reported).
void runScaleProgram(const QString &screen, const QProcessEnvironment &variables, QStringList *fields)
{
    QProcess child;
    if (!XvfbRun::start(child, screen,
                        TestSupport::builtProgram(QStringLiteral("tools/testprograms/kelvani-testprogram")),
                        {QStringLiteral("scale")}, variables))
        QFAIL("xvfb-run is missing: run tools/setup/setup.sh");
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    *fields = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
}

} // namespace

class tst_UiScale : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void dpiSteps_data();
    void dpiSteps();
    void qtRatioCounted_data();
    void qtRatioCounted();
    void preferenceOverridesDpi_data();
    void preferenceOverridesDpi();
    void scaleTruncates_data();
    void scaleTruncates();
    void invalidSizeStaysInvalid();
    void startupScalesGlobalSizesOnce();
    void realScreenAt144Dpi();
    void realScreenWithQtScaleFactor();
};

void tst_UiScale::cleanup()
{
    uiScaleFactor = 1.0;
}

void tst_UiScale::dpiSteps_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("factor");
    QTest::newRow("72 dpi stays 1") << 72.0 << 1.0;
    QTest::newRow("96 dpi is 1") << 96.0 << 1.0;
    QTest::newRow("96.5 dpi steps to 1.25") << 96.5 << 1.25;
    QTest::newRow("110 dpi is 1.25, not 110/96") << 110.0 << 1.25;
    QTest::newRow("120 dpi is 1.25") << 120.0 << 1.25;
    QTest::newRow("120.5 dpi is 1.5") << 120.5 << 1.5;
    QTest::newRow("144 dpi is 1.5") << 144.0 << 1.5;
    QTest::newRow("150 dpi is 1.75") << 150.0 << 1.75;
    QTest::newRow("168 dpi is 1.75") << 168.0 << 1.75;
    QTest::newRow("168.5 dpi is 2") << 168.5 << 2.0;
    QTest::newRow("200 dpi is 2") << 200.0 << 2.0;
    QTest::newRow("not a number is 1") << std::numeric_limits<double>::quiet_NaN() << 1.0;
}

// The automatic factor takes five fixed steps of the screen's logical DPI, never dpi / 96,
// so every screen of a step looks the same.
void tst_UiScale::dpiSteps()
{
    QFETCH(double, dpi);
    QFETCH(double, factor);
    QCOMPARE(scaleFactorForDpi(dpi), factor);
    QCOMPARE(scaleFactorFor(0, dpi), factor);
}

void tst_UiScale::qtRatioCounted_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("qtRatio");
    QTest::addColumn<double>("factor");
    QTest::newRow("Qt scales nothing") << 192.0 << 1.0 << 2.0;
    QTest::newRow("Qt's 2 at 192 dpi leaves 1") << 192.0 << 2.0 << 1.0;
    QTest::newRow("Qt's 1.25 at 192 dpi leaves 1.6") << 192.0 << 1.25 << 1.6;
    QTest::newRow("Qt's 2 at 96 dpi never shrinks below 1") << 96.0 << 2.0 << 1.0;
    QTest::newRow("Qt's 2 at 144 dpi never shrinks below 1") << 144.0 << 2.0 << 1.0;
    QTest::newRow("a ratio below 1 is not counted") << 144.0 << 0.5 << 1.5;
    QTest::newRow("a ratio not a number is not counted") << 144.0 << std::numeric_limits<double>::quiet_NaN() << 1.5;
}

// The automatic factor counts what Qt already scales (QT_SCALE_FACTOR): the two together give
// the DPI step, never step times Qt's ratio (a 4x interface at 192 dpi).
void tst_UiScale::qtRatioCounted()
{
    QFETCH(double, dpi);
    QFETCH(double, qtRatio);
    QFETCH(double, factor);
    QCOMPARE(scaleFactorForDpi(dpi, qtRatio), factor);
}

void tst_UiScale::preferenceOverridesDpi_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("factor");
    QTest::newRow("150 percent") << 150 << 1.5;
    QTest::newRow("125 percent") << 125 << 1.25;
    QTest::newRow("75 percent is accepted below 100") << 75 << 0.75;
}

// A non-zero "_scaleFactor" is the factor in percent whatever the screen says.
void tst_UiScale::preferenceOverridesDpi()
{
    QFETCH(int, percent);
    QFETCH(double, factor);
    QCOMPARE(scaleFactorFor(percent, 200.0), factor);
}

void tst_UiScale::scaleTruncates_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("scaled");
    QTest::newRow("21 at 1.25") << 1.25 << 21 << 26;
    QTest::newRow("21 at 1.5") << 1.5 << 21 << 31;
    QTest::newRow("negative truncates toward zero") << 1.5 << -3 << -4;
    QTest::newRow("7 at 0.75") << 0.75 << 7 << 5;
    QTest::newRow("a whole product stays whole") << 1.15 << 100 << 115;
    QTest::newRow("0 stays 0") << 2.0 << 0 << 0;
}

// Sizes are multiplied and truncated toward zero, each QSize component alone; an invalid
// size keeps its sign.
void tst_UiScale::scaleTruncates()
{
    QFETCH(double, factor);
    QFETCH(int, pixels);
    QFETCH(int, scaled);
    uiScaleFactor = factor;
    QCOMPARE(scale(pixels), scaled);
    QCOMPARE(scale(QSize(pixels, pixels * 2)), QSize(scaled, scale(pixels * 2)));
}

// An invalid size stays invalid: (-1, -1) at 1.5 is still (-1, -1).
void tst_UiScale::invalidSizeStaysInvalid()
{
    uiScaleFactor = 1.5;
    QCOMPARE(scale(QSize(-1, -1)), QSize(-1, -1));
}

// Start-up scales the font sizes and the shared sizes once, the derived sizes as a whole
// from their base values, and leaves the unscaled table alone; a second call would scale
// twice, so it does nothing.
void tst_UiScale::startupScalesGlobalSizesOnce()
{
    Globals::mainSettingsInstance()->setScaleFactor(150);
    initScaleFactor();
    QCOMPARE(uiScaleFactor, 1.5);
    QCOMPARE(NORMAL_FONT_SIZE, 31);
    QCOMPARE(CONTACT_AVATAR_SIZE, 75);
    QCOMPARE(MESSAGE_MARGIN, 10);
    QCOMPARE(THUMBNAIL_MAX_SIZE, QSize(429, 1179));
    QCOMPARE(THUMBNAIL_DEFAULT_SIZE, QSize(429, 429));
    QCOMPARE(STICKER_MESSAGE_SIZE, QSize(330, 330));
    QCOMPARE(SEARCH_BAR_HEIGHT, 32);
    QCOMPARE(STICKER_CELL_SIZE, QSize(64, 64));
    QCOMPARE(STICKER_MARKET_LIST_HEIGHT, 372);

    Globals::mainSettingsInstance()->setScaleFactor(200);
    initScaleFactor();
    QCOMPARE(uiScaleFactor, 1.5);
    QCOMPARE(NORMAL_FONT_SIZE, 31);
}

// On a real X screen of 144 DPI the program's start-up computes 1.5, with Qt's own
// high-DPI scaling off (it would report 96 DPI and scale a second time).
void tst_UiScale::realScreenAt144Dpi()
{
    QStringList fields;
    runScaleProgram(QStringLiteral("-screen 0 1280x800x24 -dpi 144"), QProcessEnvironment(), &fields);
    QVERIFY(!fields.isEmpty());
    // Xvfb derives the DPI from a size in whole millimetres: 143.99 or so.
    QVERIFY2(qAbs(fields.value(0).toDouble() - 144.0) < 0.5, qPrintable(fields.value(0)));
    QCOMPARE(fields.value(1), QStringLiteral("1.5"));
    QCOMPARE(fields.value(2).trimmed(), QStringLiteral("150"));
}

// A start at 192 DPI with QT_SCALE_FACTOR=2, which Qt applies although its DPI scaling is off:
// the program's own automatic factor is 1, so the interface is 2x in all, not 4x.
void tst_UiScale::realScreenWithQtScaleFactor()
{
    QProcessEnvironment variables;
    variables.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    QStringList fields;
    runScaleProgram(QStringLiteral("-screen 0 2560x1440x24 -dpi 192"), variables, &fields);
    QVERIFY(!fields.isEmpty());
    QCOMPARE(fields.value(1), QStringLiteral("1"));
    QCOMPARE(fields.value(2).trimmed(), QStringLiteral("100"));
}

QTEST_MAIN(tst_UiScale)
#include "tst_uiscale.moc"
