#include "TestTheme.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QPixmap>
#include <QPropertyAnimation>
#include <QtTest>

#include <memory>

using namespace WidgetPixels;

namespace {

const QSize kButtonSize(80, 40);
// An icon-only button centres its 16-pixel icon 6 pixels left of the middle: the icon's
// centre, where the foreground shows, and a point of the background beside it.
const QPoint kForegroundPoint(34, 20);
const QPoint kBackgroundPoint(5, 20);

// A flat button showing only a solid white icon, so its foreground colour fills the icon.
std::unique_ptr<QtMaterialFlatButton> iconButton()
{
    auto button = std::make_unique<QtMaterialFlatButton>();
    QPixmap white(16, 16);
    white.fill(Qt::white);
    button->setIcon(QIcon(white));
    button->setIconSize(QSize(16, 16));
    button->resize(kButtonSize);
    return button;
}

} // namespace

class tst_FlatButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void coloursFollowRoleAndMode_data();
    void coloursFollowRoleAndMode();
    void hoverShowsGrayOverlay_data();
    void hoverShowsGrayOverlay();
    void checkedFillGrowsDownward();
    void haloShowsKeyboardFocusOnly_data();
    void haloShowsKeyboardFocusOnly();
    void pressStartsRipple_data();
    void pressStartsRipple();
    void leftAlignedTextStartsAtTwelve();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
};

void tst_FlatButton::initTestCase()
{
    TestTheme::install();
}

void tst_FlatButton::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_FlatButton::cleanup()
{
    m_clock.reset();
}

void tst_FlatButton::coloursFollowRoleAndMode_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    QTest::newRow("text, transparent") << 0 << false << true << "" << "text";
    QTest::newRow("primary, transparent") << 1 << false << true << "" << "primary";
    QTest::newRow("secondary, transparent") << 2 << false << true << "" << "secondary";
    QTest::newRow("tertiary, transparent") << 3 << false << true << "" << "tertiary";
    QTest::newRow("Warning, transparent") << 4 << false << true << "" << "Warning";
    QTest::newRow("gray writes in text when transparent") << 5 << false << true << "" << "text";
    QTest::newRow("outside the roles, transparent") << 8 << false << true << "" << "text";
    QTest::newRow("text, opaque") << 0 << true << true << "text" << "opqtxt";
    QTest::newRow("primary, opaque") << 1 << true << true << "primary" << "opqtxt";
    QTest::newRow("Warning, opaque") << 4 << true << true << "Warning" << "opqtxt";
    QTest::newRow("gray fills gray when opaque") << 5 << true << true << "gray" << "opqtxt";
    QTest::newRow("disabled, opaque") << 1 << true << false << "disabledBg" << "disabledFg";
    QTest::newRow("disabled, transparent") << 1 << false << false << "" << "disabledFg";
}

// The flat button's background and its text and icon colour come from the theme by role
// and background mode: opaque fills with the role's colour and writes in "opqtxt",
// transparent writes in the role's colour on no fill, and a disabled button uses
// "disabledBg" and "disabledFg".
void tst_FlatButton::coloursFollowRoleAndMode()
{
    QFETCH(int, role);
    QFETCH(bool, opaque);
    QFETCH(bool, enabled);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    auto button = iconButton();
    button->setRole(role);
    button->setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    button->setEnabled(enabled);

    const QImage image = render(*button);
    QCOMPARE(argb(image.pixelColor(kForegroundPoint)), argb(TestTheme::color(foreground)));
    if (background.isEmpty())
        QCOMPARE(image.pixelColor(kBackgroundPoint).alpha(), 0);
    else
        QCOMPARE(argb(image.pixelColor(kBackgroundPoint)), argb(TestTheme::color(background)));
}

void tst_FlatButton::hoverShowsGrayOverlay_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled shows none") << false;
}

// A fresh flat button answers the pointer with the theme's "hover" colour at alpha 225,
// painted at the base opacity 0.13 once the 150 ms fade is over, and with nothing when
// disabled.
void tst_FlatButton::hoverShowsGrayOverlay()
{
    QFETCH(bool, enabled);
    auto button = iconButton();
    button->setEnabled(enabled);
    QCOMPARE(button->overlayStyle(), int(QtMaterialFlatButton::GrayOverlay));
    m_clock->advanceBy(0);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button.get(), &enter);
    m_clock->advanceBy(150);
    QColor expected = TestTheme::color(QStringLiteral("hover"));
    expected.setAlphaF(225.0 / 255 * 0.13);
    const QColor actual = render(*button).pixelColor(kBackgroundPoint);
    if (enabled)
        QVERIFY2(near(actual, expected), qPrintable(argb(actual)));
    else
        QCOMPARE(actual.alpha(), 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.get(), &leave);
    m_clock->advanceBy(150);
    QCOMPARE(render(*button).pixelColor(kBackgroundPoint).alpha(), 0);
}

// Checking a checkable button, by code as by a click, fills it from the top edge downward
// over 200 ms in its foreground colour at 0.45 times the progress, and turns its text white.
void tst_FlatButton::checkedFillGrowsDownward()
{
    auto button = iconButton();
    button->setCheckable(true);
    button->setRole(1);
    m_clock->advanceBy(0);

    button->setChecked(true);
    m_clock->advanceBy(100);
    QImage image = render(*button);
    QColor half = TestTheme::color(QStringLiteral("primary"));
    half.setAlphaF(0.45 * 0.5);
    QVERIFY2(near(image.pixelColor(5, 5), half), qPrintable(argb(image.pixelColor(5, 5))));
    QCOMPARE(image.pixelColor(5, 35).alpha(), 0);

    m_clock->advanceBy(100);
    image = render(*button);
    QColor full = TestTheme::color(QStringLiteral("primary"));
    full.setAlphaF(0.45);
    QVERIFY2(near(image.pixelColor(5, 35), full), qPrintable(argb(image.pixelColor(5, 35))));
    QCOMPARE(argb(image.pixelColor(kForegroundPoint)), argb(Qt::white));

    button->setChecked(false);
    m_clock->advanceBy(200);
    QCOMPARE(render(*button).pixelColor(5, 5).alpha(), 0);
}

void tst_FlatButton::haloShowsKeyboardFocusOnly_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<double>("haloOpacity");
    QTest::addColumn<double>("overlayOpacity");
    QTest::newRow("keyboard focus shows the halo") << int(Qt::TabFocusReason) << 0.13 << 0.0;
    QTest::newRow("focus by a click presses instead") << int(Qt::MouseFocusReason) << 0.0 << 0.13;
}

// Focus from the keyboard shows the halo, a disc of the foreground colour at the base
// opacity; focus given by a click under the pointer leads to the pressed state, which
// shows the overlay and no halo.
void tst_FlatButton::haloShowsKeyboardFocusOnly()
{
    QFETCH(int, reason);
    QFETCH(double, haloOpacity);
    QFETCH(double, overlayOpacity);
    QWidget window;
    // The window's first focus goes elsewhere, so the button is focused only as asked.
    auto *first = new QPushButton(&window);
    first->setFocus();
    auto *button = new QtMaterialFlatButton(&window);
    button->move(0, 40);
    button->resize(kButtonSize);
    button->setHaloVisible(true);
    button->setRole(3);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    m_clock->advanceBy(0);

    QVERIFY(!button->hasFocus());
    // A click gives focus to the button under the pointer.
    const bool click = reason == Qt::MouseFocusReason;
    if (click) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
    }
    button->setFocus(Qt::FocusReason(reason));
    QVERIFY(button->hasFocus());
    m_clock->advanceBy(350);

    QColor halo = TestTheme::color(QStringLiteral("tertiary"));
    halo.setAlphaF(haloOpacity);
    QColor overlay = TestTheme::color(QStringLiteral("hover"));
    overlay.setAlphaF(225.0 / 255 * overlayOpacity);
    const QColor actual = render(*button).pixelColor(kBackgroundPoint);
    const QColor expected = haloOpacity > 0 ? halo : overlay;
    QVERIFY2(near(actual, expected), qPrintable(argb(actual) + QLatin1Char(' ') + argb(expected)));
}

void tst_FlatButton::pressStartsRipple_data()
{
    QTest::addColumn<int>("rippleStyle");
    QTest::addColumn<bool>("fixedRadius");
    QTest::addColumn<QPoint>("center");
    QTest::addColumn<double>("radius");
    QTest::newRow("from the press point") << 1 << false << QPoint(10, 12) << 64.0;
    QTest::newRow("from the centre") << 0 << false << QPoint(39, 19) << 64.0;
    QTest::newRow("fixed radius") << 1 << true << QPoint(10, 12) << 30.0;
    QTest::newRow("no ripple") << 2 << false << QPoint() << 0.0;
}

// A press starts a ripple in the foreground colour from the press point (or the centre),
// growing to 0.8 times the width (or the fixed radius) over 850 ms and fading from 0.35
// over 1300 ms; the no-ripple style starts none.
void tst_FlatButton::pressStartsRipple()
{
    QFETCH(int, rippleStyle);
    QFETCH(bool, fixedRadius);
    QFETCH(QPoint, center);
    QFETCH(double, radius);
    QtMaterialFlatButton button(QStringLiteral("Ok"), 2);
    button.resize(kButtonSize);
    button.setRippleStyle(rippleStyle);
    if (fixedRadius)
        button.setFixedRippleRadius(30);
    auto *overlay = button.findChild<QtMaterialRippleOverlay *>();
    QVERIFY(overlay);

    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    if (rippleStyle == QtMaterialFlatButton::NoRipple) {
        QVERIFY(overlay->ripples().isEmpty());
        return;
    }
    QCOMPARE(overlay->ripples().size(), 1);
    const QtMaterialRipple *ripple = overlay->ripples().first();
    QCOMPARE(ripple->center(), center);
    QCOMPARE(ripple->radiusAnimation()->endValue().toDouble(), radius);
    QCOMPARE(ripple->radiusAnimation()->duration(), 850);
    QCOMPARE(ripple->opacityAnimation()->startValue().toDouble(), 0.35);
    QCOMPARE(ripple->opacityAnimation()->duration(), 1300);
    QCOMPARE(ripple->color(), TestTheme::color(QStringLiteral("secondary")));
    QVERIFY(overlay->hasClipping());
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
}

// Exactly Qt::AlignLeft puts the text 12 pixels from the left edge; any other alignment,
// left with vertical centring included, centres it.
void tst_FlatButton::leftAlignedTextStartsAtTwelve()
{
    QtMaterialFlatButton button(QStringLiteral("IIII"));
    button.setForegroundColor(Qt::black);
    button.resize(200, 40);
    const auto firstInkColumn = [&button]() {
        const QImage image = render(button);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).alpha() > 128)
                    return x;
        return -1;
    };
    const int centred = firstInkColumn();
    button.setTextAlignment(Qt::AlignLeft);
    const int left = firstInkColumn();
    QVERIFY2(left >= 12 && left < 16, qPrintable(QString::number(left)));
    QVERIFY(centred > 50);
    button.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(firstInkColumn(), centred);
}

QTEST_MAIN(tst_FlatButton)
#include "tst_flatbutton.moc"
