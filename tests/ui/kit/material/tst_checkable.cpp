#include "TestTheme.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialCheckableIcon.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialStyle.h"
#include "kit/material/QtMaterialTheme.h"
#include "kit/material/QtMaterialToggle.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QtTest>

#include <memory>

using namespace WidgetPixels;

namespace {

const QColor kChecked(200, 30, 40);
const QColor kUnchecked(30, 60, 200);
const QColor kDisabled(20, 160, 60);

// A fully opaque picture, so a drawn pixel shows the icon's colour and extent alone.
QIcon solidIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::white);
    return QIcon(pixmap);
}

// A check box of the default 40-pixel room, with solid pictures and its own colours.
void prepare(QtMaterialCheckable &box)
{
    box.setCheckedIcon(solidIcon());
    box.setUncheckedIcon(solidIcon());
    box.setCheckedColor(kChecked);
    box.setUncheckedColor(kUnchecked);
    box.setDisabledColor(kDisabled);
    box.resize(40, 40);
}

QtMaterialCheckableIcon *icon(QtMaterialCheckable &box, bool checked)
{
    const QList<QtMaterialCheckableIcon *> icons = box.findChildren<QtMaterialCheckableIcon *>();
    return icons.size() == 2 ? icons.at(checked ? 0 : 1) : nullptr;
}

} // namespace

class tst_Checkable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pressRipplesAndToggles_data();
    void pressRipplesAndToggles();
    void changeByCodeStartsNoRipple_data();
    void changeByCodeStartsNoRipple();
    void statesPaint_data();
    void statesPaint();
    void stateBeforeTheLoopRuns_data();
    void stateBeforeTheLoopRuns();
    void constructionRunsNoQueuedWork_data();
    void constructionRunsNoQueuedWork();
    void checkBoxMarkGrowsAndShrinks();
    void checkedRadioStaysChecked();
    void themeChangeShowsAtNextPaint();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
};

void tst_Checkable::initTestCase()
{
    TestTheme::install();
}

void tst_Checkable::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_Checkable::cleanup()
{
    m_clock.reset();
    TestTheme::install();
}

void tst_Checkable::pressRipplesAndToggles_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("labelPosition");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("center");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("opacity");
    // The layer starts 10 pixels (a quarter of 40) above and left of the 120 x 40 box.
    QTest::newRow("unchecked, label right") << false << 1 << int(Qt::LeftButton) << true << QPoint(30, 30)
                                            << kUnchecked << 0.5;
    QTest::newRow("checked starts opaque") << true << 1 << int(Qt::LeftButton) << true << QPoint(30, 30)
                                           << kChecked << 1.0;
    QTest::newRow("label left puts the picture right") << false << 0 << int(Qt::LeftButton) << true
                                                       << QPoint(110, 30) << kUnchecked << 0.5;
    QTest::newRow("right button toggles too") << false << 1 << int(Qt::RightButton) << true << QPoint(30, 30)
                                              << kUnchecked << 0.5;
    QTest::newRow("disabled ignores the press") << false << 1 << int(Qt::LeftButton) << false << QPoint()
                                                << QColor() << 0.0;
}

// A press ripples under the picture (radius three quarters of the icon size, in the colour
// of the state pressed) and toggles at once, reporting the press once; the release adds
// nothing. A disabled box does nothing at all.
void tst_Checkable::pressRipplesAndToggles()
{
    QFETCH(bool, checked);
    QFETCH(int, labelPosition);
    QFETCH(int, mouseButton);
    QFETCH(bool, enabled);
    QFETCH(QPoint, center);
    QFETCH(QColor, color);
    QFETCH(double, opacity);
    QWidget parent;
    parent.resize(300, 200);
    auto *box = new QtMaterialCheckBox(&parent);
    prepare(*box);
    box->setGeometry(50, 60, 120, 40);
    box->setLabelPosition(labelPosition);
    box->setChecked(checked);
    box->setEnabled(enabled);
    parent.show();
    m_clock->advanceBy(0);
    auto *overlay = parent.findChild<QtMaterialRippleOverlay *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->geometry(), QRect(40, 50, 140, 60));
    QSignalSpy pressed(box, &QtMaterialCheckable::mousepressed);
    QSignalSpy toggled(box, &QAbstractButton::toggled);
    QSignalSpy clicked(box, &QAbstractButton::clicked);

    QTest::mousePress(box, Qt::MouseButton(mouseButton), {}, QPoint(20, 20));
    QTest::mouseRelease(box, Qt::MouseButton(mouseButton), {}, QPoint(20, 20));
    QCOMPARE(pressed.count(), enabled ? 1 : 0);
    QCOMPARE(toggled.count(), enabled ? 1 : 0);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(box->isChecked(), enabled ? !checked : checked);
    QCOMPARE(overlay->ripples().size(), enabled ? 1 : 0);
    if (!enabled)
        return;
    const QtMaterialRipple *ripple = overlay->ripples().first();
    QCOMPARE(ripple->center(), center);
    QCOMPARE(ripple->radiusAnimation()->endValue().toDouble(), 30.0);
    QCOMPARE(ripple->color(), color);
    QCOMPARE(ripple->opacityAnimation()->startValue().toDouble(), opacity);
}

void tst_Checkable::changeByCodeStartsNoRipple_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("setChecked") << false;
    QTest::newRow("space key") << true;
}

// Only a mouse press ripples and reports mousepressed: code and the keyboard toggle the
// box (and its look) silently, so screens can tell a user's choice from their own.
void tst_Checkable::changeByCodeStartsNoRipple()
{
    QFETCH(bool, byKeyboard);
    QWidget parent;
    auto *box = new QtMaterialCheckBox(&parent);
    prepare(*box);
    parent.show();
    m_clock->advanceBy(0);
    QSignalSpy pressed(box, &QtMaterialCheckable::mousepressed);
    QSignalSpy toggled(box, &QAbstractButton::toggled);
    if (byKeyboard)
        QTest::keyClick(box, Qt::Key_Space);
    else
        box->setChecked(true);
    m_clock->advanceBy(440);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(parent.findChild<QtMaterialRippleOverlay *>()->ripples().size(), 0);
    QCOMPARE(render(*box).pixelColor(20, 20), kChecked);
}

void tst_Checkable::statesPaint_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("labelPosition");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QColor>("color");
    // The pictures draw 24 pixels square, centred in the 40-pixel room.
    QTest::newRow("unchecked") << false << true << 1 << QRect(8, 8, 24, 24) << kUnchecked;
    QTest::newRow("checked") << true << true << 1 << QRect(8, 8, 24, 24) << kChecked;
    QTest::newRow("disabled unchecked") << false << false << 1 << QRect(8, 8, 24, 24) << kDisabled;
    QTest::newRow("disabled checked") << true << false << 1 << QRect(8, 8, 24, 24) << kDisabled;
    QTest::newRow("label left, picture at the right edge") << true << true << 0 << QRect(68, 8, 24, 24) << kChecked;
}

// Each state shows its picture in its colour where the room for the picture lies, whether
// the state changed before or after the machine ran.
void tst_Checkable::statesPaint()
{
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(int, labelPosition);
    QFETCH(QRect, picture);
    QFETCH(QColor, color);
    QtMaterialCheckBox box;
    prepare(box);
    box.resize(100, 40);
    box.setLabelPosition(labelPosition);
    m_clock->advanceBy(0);
    box.setChecked(checked);
    box.setEnabled(enabled);
    m_clock->advanceBy(1300);

    const QImage image = render(box);
    QCOMPARE(argb(image.pixelColor(picture.center())), argb(color));
    QCOMPARE(argb(image.pixelColor(picture.topLeft())), argb(color));
    QCOMPARE(argb(image.pixelColor(picture.bottomRight())), argb(color));
    QCOMPARE(image.pixelColor(picture.topLeft() - QPoint(1, 1)).alpha(), 0);
    QCOMPARE(image.pixelColor(picture.bottomRight() + QPoint(1, 1)).alpha(), 0);
}

void tst_Checkable::stateBeforeTheLoopRuns_data()
{
    QTest::addColumn<bool>("radio");
    QTest::newRow("check box") << false;
    QTest::newRow("radio button") << true;
}

// A screen sets the state right after building the box, before the event loop has turned:
// the box shows that state at once, and once the loop runs the next change animates from
// it rather than from the state the box was built in.
void tst_Checkable::stateBeforeTheLoopRuns()
{
    QFETCH(bool, radio);
    QWidget parent;
    QtMaterialCheckable *box = radio ? static_cast<QtMaterialCheckable *>(new QtMaterialRadioButton(&parent))
                                     : new QtMaterialCheckBox(&parent);
    prepare(*box);
    box->setChecked(true);
    QCOMPARE(argb(render(*box).pixelColor(20, 20)), argb(kChecked));
    box->setEnabled(false);
    QCOMPARE(argb(render(*box).pixelColor(20, 20)), argb(kDisabled));
    box->setEnabled(true);

    m_clock->advanceBy(0);
    QCOMPARE(argb(render(*box).pixelColor(20, 20)), argb(kChecked));
    box->setAutoExclusive(false);
    box->setChecked(false);
    m_clock->advanceBy(1300);
    QCOMPARE(argb(render(*box).pixelColor(20, 20)), argb(kUnchecked));
}

void tst_Checkable::constructionRunsNoQueuedWork_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("check box") << 0;
    QTest::newRow("radio button") << 1;
    QTest::newRow("toggle") << 2;
}

// Building a widget never turns the event loop: work queued before it (an answer of the
// core, say) still waits when the constructor returns, and runs with the next turn.
void tst_Checkable::constructionRunsNoQueuedWork()
{
    QFETCH(int, kind);
    QWidget parent;
    bool ran = false;
    QMetaObject::invokeMethod(&parent, [&ran] { ran = true; }, Qt::QueuedConnection);
    if (kind == 0)
        new QtMaterialCheckBox(&parent);
    else if (kind == 1)
        new QtMaterialRadioButton(&parent);
    else
        new QtMaterialToggle(&parent);
    QVERIFY(!ran);
    QCoreApplication::processEvents();
    QVERIFY(ran);
}

// Checking grows the mark from nothing to 24 pixels in 300 ms as it fades in over 440 ms;
// unchecking shrinks it over 1300 ms while it fades out in 440 ms.
void tst_Checkable::checkBoxMarkGrowsAndShrinks()
{
    QtMaterialCheckBox box;
    prepare(box);
    m_clock->advanceBy(0);
    QtMaterialCheckableIcon *mark = icon(box, true);
    QVERIFY(mark);
    QCOMPARE(mark->iconSize(), 0.0);

    box.setChecked(true);
    m_clock->advanceBy(150);
    QCOMPARE(mark->iconSize(), 12.0);
    m_clock->advanceBy(150);
    QCOMPARE(mark->iconSize(), 24.0);
    QVERIFY(mark->opacity() < 1);
    m_clock->advanceBy(140);
    QCOMPARE(mark->opacity(), 1.0);

    // The clock counts from the start of each run of animations, as Qt's own does.
    m_clock.reset();
    m_clock = std::make_unique<ManualAnimationClock>();
    box.setChecked(false);
    m_clock->advanceBy(440);
    QCOMPARE(mark->opacity(), 0.0);
    QVERIFY(mark->iconSize() > 12);
    m_clock->advanceBy(860);
    QCOMPARE(mark->iconSize(), 0.0);
}

// Radio buttons of one parent are one choice: a press selects one and clears the other,
// and a press on the selected one ripples and reports but leaves it selected.
void tst_Checkable::checkedRadioStaysChecked()
{
    QWidget parent;
    auto *first = new QtMaterialRadioButton(&parent);
    auto *second = new QtMaterialRadioButton(&parent);
    for (QtMaterialRadioButton *radio : {first, second})
        prepare(*radio);
    second->move(0, 50);
    first->setChecked(true);
    parent.show();
    m_clock->advanceBy(0);
    QSignalSpy pressed(second, &QtMaterialCheckable::mousepressed);

    QTest::mousePress(second, Qt::LeftButton);
    QVERIFY(second->isChecked());
    QVERIFY(!first->isChecked());
    QTest::mousePress(second, Qt::LeftButton);
    QVERIFY(second->isChecked());
    QCOMPARE(pressed.count(), 2);
    int ripples = 0;
    for (auto *overlay : parent.findChildren<QtMaterialRippleOverlay *>())
        ripples += overlay->ripples().size();
    QCOMPARE(ripples, 2);

    m_clock->advanceBy(250);
    QCOMPARE(argb(render(*first).pixelColor(20, 20)), argb(kUnchecked));
    QCOMPARE(argb(render(*second).pixelColor(20, 20)), argb(kChecked));
}

// The theme's "primary" reaches a checked box at its next repaint, on both pictures.
void tst_Checkable::themeChangeShowsAtNextPaint()
{
    QtMaterialCheckBox box;
    box.setCheckedIcon(solidIcon());
    box.resize(40, 40);
    box.setChecked(true);
    m_clock->advanceBy(440);
    QCOMPARE(argb(render(box).pixelColor(20, 20)), argb(TestTheme::color(QStringLiteral("primary"))));

    auto *theme = new QtMaterialTheme;
    const QColor primary(5, 200, 200);
    theme->setColor(QStringLiteral("primary"), primary);
    QtMaterialStyle::instance().setTheme(theme);
    const QImage image = render(box);
    QCOMPARE(argb(image.pixelColor(20, 20)), argb(primary));
    QCOMPARE(icon(box, false)->color(), primary);
}

QTEST_MAIN(tst_Checkable)
#include "tst_checkable.moc"
