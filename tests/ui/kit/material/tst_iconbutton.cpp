#include "TestTheme.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QEventTransition>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WidgetPixels;

namespace {

const QSize kIconSize(16, 16);

QColor themeColor(const char *key)
{
    return TestTheme::color(QLatin1String(key));
}

} // namespace

class tst_IconButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void iconTakesRoleColour_data();
    void iconTakesRoleColour();
    void customColoursAndThemeColours();
    void disabledIconColour_data();
    void disabledIconColour();
    void opaqueBackground_data();
    void opaqueBackground();
    void missingPictureDrawsOverlayOnly();
    void hoverOverlayFollowsEnterAndLeave_data();
    void hoverOverlayFollowsEnterAndLeave();
    void pressStartsRippleBesideButton_data();
    void pressStartsRippleBesideButton();
    void hoverMachineTriggers_data();
    void hoverMachineTriggers();
    void hoverMachineTransitionsCanBeDeleted();

private:
    QString m_iconPath;
    QTemporaryDir m_dir;
    std::unique_ptr<ManualAnimationClock> m_clock;
};

void tst_IconButton::initTestCase()
{
    TestTheme::install();
    // A white disc on transparent ground, as the kit's pictures are drawn.
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    painter.end();
    m_iconPath = m_dir.filePath(QStringLiteral("disc.png"));
    QVERIFY(icon.save(m_iconPath));
}

void tst_IconButton::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_IconButton::cleanup()
{
    m_clock.reset();
}

void tst_IconButton::iconTakesRoleColour_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("key");
    QTest::newRow("text") << 0 << "text";
    QTest::newRow("primary") << 1 << "primary";
    QTest::newRow("secondary") << 2 << "secondary";
    QTest::newRow("tertiary") << 3 << "tertiary";
    QTest::newRow("Warning draws in text") << 4 << "text";
    QTest::newRow("gray") << 5 << "gray";
    QTest::newRow("a value outside the roles is text") << 9 << "text";
}

// The picture's opaque pixels take the colour of the role's theme key and its transparent
// pixels stay transparent, so one white picture serves every role and theme.
void tst_IconButton::iconTakesRoleColour()
{
    QFETCH(int, role);
    QFETCH(QString, key);
    QtMaterialIconButton button(m_iconPath);
    button.setIconSize(kIconSize);
    button.resize(button.sizeHint());
    QCOMPARE(button.sizeHint(), kIconSize);
    button.setRole(role);

    const QImage image = render(button);
    QCOMPARE(image.pixelColor(8, 8), TestTheme::color(key));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(button.color(), TestTheme::color(key));
}

// A custom colour turns the theme off; turning the theme back on restores the role's
// colour, and turning it off again brings the stored custom colour back.
void tst_IconButton::customColoursAndThemeColours()
{
    QtMaterialIconButton button(m_iconPath);
    button.setIconSize(kIconSize);
    button.resize(kIconSize);
    button.setRole(1);
    const QColor custom(1, 2, 250);
    button.setColor(custom);
    QVERIFY(!button.useThemeColors());
    QCOMPARE(render(button).pixelColor(8, 8), custom);

    button.setUseThemeColors(true);
    QCOMPARE(render(button).pixelColor(8, 8), themeColor("primary"));
    button.setUseThemeColors(false);
    QCOMPARE(button.color(), custom);
}

void tst_IconButton::disabledIconColour_data()
{
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("custom");
    QTest::newRow("transparent, theme") << false << false;
    QTest::newRow("transparent, custom") << false << true;
    QTest::newRow("opaque, theme") << true << false;
    QTest::newRow("opaque, custom") << true << true;
}

// A disabled button draws its picture in the theme's "disabled" colour, or the custom
// disabled colour, in both background modes.
void tst_IconButton::disabledIconColour()
{
    QFETCH(bool, opaque);
    QFETCH(bool, custom);
    QtMaterialIconButton button(m_iconPath);
    button.setIconSize(kIconSize);
    button.resize(kIconSize);
    button.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    const QColor customColor(250, 5, 5);
    if (custom)
        button.setDisabledColor(customColor);
    button.setEnabled(false);
    QCOMPARE(render(button).pixelColor(8, 8), custom ? customColor : themeColor("disabled"));
}

void tst_IconButton::opaqueBackground_data()
{
    QTest::addColumn<bool>("customBackground");
    QTest::newRow("a custom background colour") << true;
    QTest::newRow("opaque mode alone") << false;
}

// The opaque mode draws a round background at opacity 0.3 under the picture: in a custom
// background colour, which turns the picture "opqicon", or else in the picture's own
// colour, which the picture keeps.
void tst_IconButton::opaqueBackground()
{
    QFETCH(bool, customBackground);
    QtMaterialIconButton button(m_iconPath);
    button.setIconSize(kIconSize);
    button.resize(40, 40);
    button.setRole(2);
    const QColor background(240, 100, 0);
    if (customBackground)
        button.setBackgroundColor(background);
    else
        button.setBackgroundMode(Qt::OpaqueMode);
    QCOMPARE(button.backgroundMode(), Qt::OpaqueMode);

    const QImage image = render(button);
    const QColor ground = customBackground ? background : themeColor("secondary");
    QVERIFY2(near(image.pixelColor(20, 6), atOpacity(ground, 0.3)), qPrintable(image.pixelColor(20, 6).name(QColor::HexArgb)));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(20, 20), customBackground ? themeColor("opqicon") : themeColor("secondary"));
}

// A path that names no picture draws no picture, but the hover overlay still shows.
void tst_IconButton::missingPictureDrawsOverlayOnly()
{
    QtMaterialIconButton button(m_dir.filePath(QStringLiteral("missing.png")));
    button.setIconSize(kIconSize);
    button.resize(kIconSize);
    QVERIFY(button.scaledIcon().isNull());
    QCOMPARE(render(button).pixelColor(8, 8).alpha(), 0);

    button.setOverlayStyle(2);
    m_clock->advanceBy(0);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    m_clock->advanceBy(150);
    QColor hover = themeColor("hover");
    hover.setAlpha(255);
    QVERIFY(near(render(button).pixelColor(8, 8), atOpacity(hover, 0.2)));
}

void tst_IconButton::hoverOverlayFollowsEnterAndLeave_data()
{
    QTest::addColumn<int>("overlayStyle");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("fullOpacity");
    QTest::newRow("gray overlay at 0.2") << 2 << 1 << "hover" << 0.2;
    QTest::newRow("tinted overlay at three times 0.2") << 1 << 1 << "primary" << 0.6;
    QTest::newRow("Warning tints in Warning") << 1 << 4 << "Warning" << 0.6;
}

// The hover overlay fades in over 150 ms when the pointer enters and out when it leaves;
// mouseEntered tells the button's users of each entry.
void tst_IconButton::hoverOverlayFollowsEnterAndLeave()
{
    QFETCH(int, overlayStyle);
    QFETCH(int, role);
    QFETCH(QString, key);
    QFETCH(double, fullOpacity);
    QtMaterialIconButton button(QString(), nullptr);
    button.setIconSize(QSize(20, 20));
    button.resize(20, 20);
    button.setOverlayStyle(overlayStyle);
    button.setRole(role);
    QSignalSpy entered(&button, &QtMaterialIconButton::mouseEntered);
    QColor overlay = TestTheme::color(key);
    overlay.setAlpha(255);
    m_clock->advanceBy(0);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    QCOMPARE(entered.count(), 1);
    m_clock->advanceBy(75);
    QVERIFY(near(render(button).pixelColor(10, 10), atOpacity(overlay, fullOpacity / 2)));
    m_clock->advanceBy(75);
    QVERIFY(near(render(button).pixelColor(10, 10), atOpacity(overlay, fullOpacity)));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    m_clock->advanceBy(150);
    QCOMPARE(render(button).pixelColor(10, 10).alpha(), 0);
}

void tst_IconButton::pressStartsRippleBesideButton_data()
{
    QTest::addColumn<bool>("rippleEnabled");
    QTest::newRow("ripple on") << true;
    QTest::newRow("ripple off") << false;
}

// A press starts a ripple of the icon's width at the centre of a layer twice the button's
// size beside it in the parent, unless ripples are off; the press signals come either way.
void tst_IconButton::pressStartsRippleBesideButton()
{
    QFETCH(bool, rippleEnabled);
    QWidget parent;
    parent.resize(200, 200);
    auto *button = new QtMaterialIconButton(m_iconPath, &parent);
    button->setIconSize(kIconSize);
    button->setGeometry(50, 60, 20, 30);
    button->setRippleEnabled(rippleEnabled);
    parent.show();
    auto *overlay = parent.findChild<QtMaterialRippleOverlay *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->geometry(), QRect(40, 45, 40, 60));

    QSignalSpy pressed(button, &QAbstractButton::pressed);
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(overlay->ripples().size(), rippleEnabled ? 1 : 0);
    if (rippleEnabled) {
        const QtMaterialRipple *ripple = overlay->ripples().first();
        QCOMPARE(ripple->center(), QPoint(20, 30));
        QCOMPARE(ripple->radiusAnimation()->endValue().toDouble(), 16.0);
    }
    QTest::mouseRelease(button, Qt::LeftButton);
}

void tst_IconButton::hoverMachineTriggers_data()
{
    QTest::addColumn<int>("triggerMode");
    QTest::addColumn<int>("onType");
    QTest::addColumn<int>("offType");
    QTest::addColumn<bool>("follows");
    QTest::newRow("enter and leave") << 0 << int(QEvent::Enter) << int(QEvent::Leave) << true;
    QTest::newRow("show and hide") << 1 << int(QEvent::Show) << int(QEvent::Hide) << true;
    QTest::newRow("no trigger ignores enter") << 2 << int(QEvent::Enter) << int(QEvent::Leave) << false;
    QTest::newRow("no trigger ignores show") << 2 << int(QEvent::Show) << int(QEvent::Hide) << false;
}

// The general hover machine fades to its maximum and back over its duration on the events
// its trigger mode names; without a trigger it stays put until transitions are added.
void tst_IconButton::hoverMachineTriggers()
{
    QFETCH(int, triggerMode);
    QFETCH(int, onType);
    QFETCH(int, offType);
    QFETCH(bool, follows);
    QWidget widget;
    auto *machine = new QtMaterialHoverStateMachine(&widget, triggerMode, 100);
    machine->setMaxOverlayOpacity(0.5);
    machine->start();
    m_clock->advanceBy(0);

    QEvent on{QEvent::Type(onType)};
    QCoreApplication::sendEvent(&widget, &on);
    m_clock->advanceBy(100);
    QCOMPARE(machine->overlayOpacity(), follows ? 0.5 : 0.0);
    QEvent off{QEvent::Type(offType)};
    QCoreApplication::sendEvent(&widget, &off);
    m_clock->advanceBy(100);
    QCOMPARE(machine->overlayOpacity(), 0.0);
}

// Transitions added for a watched widget work like the built-in ones and, once deleted,
// leave the machine deaf to that widget.
void tst_IconButton::hoverMachineTransitionsCanBeDeleted()
{
    QWidget widget;
    QWidget page;
    auto *machine = new QtMaterialHoverStateMachine(&widget, QtMaterialHoverStateMachine::NoTrigger, 150);
    machine->setMaxOverlayOpacity(0.7);
    machine->start();
    QEventTransition *in = machine->addEnterTransition(&page, QEvent::Show);
    QEventTransition *out = machine->addLeaveTransition(&page, QEvent::Hide);
    m_clock->advanceBy(0);

    page.show();
    m_clock->advanceBy(150);
    QCOMPARE(machine->overlayOpacity(), 0.7);
    page.hide();
    m_clock->advanceBy(150);
    QCOMPARE(machine->overlayOpacity(), 0.0);

    machine->deleteTransition(in);
    machine->deleteTransition(out);
    page.show();
    m_clock->advanceBy(150);
    QCOMPARE(machine->overlayOpacity(), 0.0);
}

QTEST_MAIN(tst_IconButton)
#include "tst_iconbutton.moc"
