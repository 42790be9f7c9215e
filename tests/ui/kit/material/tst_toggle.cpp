#include "TestTheme.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialStyle.h"
#include "kit/material/QtMaterialTheme.h"
#include "kit/material/QtMaterialToggle.h"
#include "kit/material/QtMaterialToggleRippleOverlay.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QPropertyAnimation>
#include <QtTest>

#include <memory>

using namespace WidgetPixels;

namespace {

const QSize kToggleSize(50, 25);
const int kLighter = 110;
// Thumb centres off and on: the disc is 20 pixels wide at x 0 or 22.5, 2.5 from the top.
const QPoint kThumbOff(10, 12);
const QPoint kThumbOn(32, 12);

QColor themeColor(const char *key)
{
    return TestTheme::color(QLatin1String(key));
}

} // namespace

class tst_Toggle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void geometryAndColours_data();
    void geometryAndColours();
    void sizeHint();
    void changeSlidesAndRipples_data();
    void changeSlidesAndRipples();
    void themeChangeShowsAtNextPaint();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
};

void tst_Toggle::initTestCase()
{
    TestTheme::install();
}

void tst_Toggle::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_Toggle::cleanup()
{
    m_clock.reset();
    TestTheme::install();
}

void tst_Toggle::geometryAndColours_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("customActive");
    QTest::addColumn<QColor>("thumb");
    QTest::addColumn<QColor>("track");
    QTest::addColumn<double>("trackOpacity");
    const QColor gray(Qt::darkGray);
    const QColor primary = themeColor("primary");
    const QColor disabled = themeColor("disabled");
    const QColor custom(250, 120, 0);
    QTest::newRow("off") << false << true << QColor() << gray << gray.lighter(kLighter) << 0.8;
    QTest::newRow("on") << true << true << QColor() << primary << primary.lighter(kLighter) << 0.8;
    QTest::newRow("disabled off") << false << false << QColor() << disabled << disabled << 0.6;
    QTest::newRow("disabled on") << true << false << QColor() << disabled << disabled << 0.6;
    QTest::newRow("custom active colour, on") << true << true << custom << custom << custom.lighter(kLighter) << 0.8;
    QTest::newRow("custom active colour, off keeps gray") << false << true << custom << gray << gray.lighter(kLighter)
                                                          << 0.8;
}

// A 50 x 25 toggle: the 20-pixel thumb sits at the left end when off and 22.5 pixels on
// when on, over a track from x 5 to 35 and y 5 to 20; thumb and track take the state's
// colours, and a disabled toggle covers both in the disabled colour.
void tst_Toggle::geometryAndColours()
{
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(QColor, customActive);
    QFETCH(QColor, thumb);
    QFETCH(QColor, track);
    QFETCH(double, trackOpacity);
    QtMaterialToggle toggle;
    toggle.setToggleSize(kToggleSize);
    if (customActive.isValid())
        toggle.setActiveColor(customActive);
    toggle.setChecked(checked);
    toggle.setEnabled(enabled);
    m_clock->advanceBy(200);

    const QImage image = render(toggle);
    const QPoint thumbAt = checked ? kThumbOn : kThumbOff;
    const QPoint trackAt = checked ? QPoint(10, 12) : QPoint(30, 12);
    const QPoint clearAt = checked ? QPoint(2, 12) : QPoint(45, 12);
    QCOMPARE(argb(image.pixelColor(thumbAt)), argb(thumb));
    QVERIFY2(near(image.pixelColor(trackAt), atOpacity(track, trackOpacity)), qPrintable(argb(image.pixelColor(trackAt))));
    QCOMPARE(image.pixelColor(clearAt).alpha(), 0);
    // The track's rounded rectangle: its straight top edge at y 5, nothing above it.
    QVERIFY(image.pixelColor(checked ? 10 : 30, 5).alpha() > 0);
    QCOMPARE(image.pixelColor(checked ? 10 : 30, 3).alpha(), 0);
}

// The hint is four fifths of the given size, and nothing before a size is given.
void tst_Toggle::sizeHint()
{
    QtMaterialToggle toggle;
    QCOMPARE(toggle.sizeHint(), QSize(0, 0));
    toggle.setToggleSize(kToggleSize);
    QCOMPARE(toggle.sizeHint(), QSize(40, 20));
    QCOMPARE(toggle.size(), kToggleSize);
}

void tst_Toggle::changeSlidesAndRipples_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled starts no ripple") << false;
}

// Every change, by code as by click, slides the thumb over 200 ms and starts a ripple at
// the thumb: centre (12, 12) of a layer that moves with the thumb, radius 15, opacity 0.8.
// A disabled toggle still follows its state but starts no ripple.
void tst_Toggle::changeSlidesAndRipples()
{
    QFETCH(bool, enabled);
    QWidget parent;
    parent.resize(200, 100);
    auto *toggle = new QtMaterialToggle(&parent);
    toggle->setToggleSize(kToggleSize);
    toggle->move(30, 40);
    toggle->setEnabled(enabled);
    parent.show();
    m_clock->advanceBy(0);
    auto *overlay = parent.findChild<QtMaterialToggleRippleOverlay *>();
    QVERIFY(overlay);

    toggle->setChecked(true);
    QCOMPARE(overlay->ripples().size(), enabled ? 1 : 0);
    if (enabled) {
        const QtMaterialRipple *ripple = overlay->ripples().first();
        QCOMPARE(ripple->center(), QPoint(12, 12));
        QCOMPARE(ripple->radiusAnimation()->endValue().toDouble(), 15.0);
        QCOMPARE(ripple->opacityAnimation()->startValue().toDouble(), 0.8);
    }
    m_clock->advanceBy(200);
    render(parent);
    QCOMPARE(overlay->geometry(), QRect(QPoint(30 + 22, 40), kToggleSize));
    const QColor thumb = enabled ? themeColor("primary") : themeColor("disabled");
    QCOMPARE(argb(render(*toggle).pixelColor(kThumbOn)), argb(thumb));
}

// The theme's "primary" reaches an "on" toggle's thumb and track at its next repaint.
void tst_Toggle::themeChangeShowsAtNextPaint()
{
    QtMaterialToggle toggle;
    toggle.setToggleSize(kToggleSize);
    toggle.setChecked(true);
    m_clock->advanceBy(200);
    auto *theme = new QtMaterialTheme;
    const QColor primary(5, 200, 200);
    theme->setColor(QStringLiteral("primary"), primary);
    QtMaterialStyle::instance().setTheme(theme);

    const QImage image = render(toggle);
    QCOMPARE(argb(image.pixelColor(kThumbOn)), argb(primary));
    QVERIFY(near(image.pixelColor(10, 12), atOpacity(primary.lighter(kLighter), 0.8)));
}

QTEST_MAIN(tst_Toggle)
#include "tst_toggle.moc"
