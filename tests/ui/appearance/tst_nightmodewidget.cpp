#include "appearance/NightModeWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialToggle.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kNight = QStringLiteral("nightmode");
const QPoint kOnTheSwitch(-1, -1);

ThemeHandler *theme()
{
    return ThemeHandler::instance();
}

} // namespace

class tst_NightModeWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickAnywhereSwitchesOnce_data();
    void clickAnywhereSwitchesOnce();
    void pressShowsRippleFromItsPoint_data();
    void pressShowsRippleFromItsPoint();
    void twoQuickChangesCancelOut();
    void shownRowFollowsTheTheme();

private:
    // The drawer's part: every change of the row asks for the switch.
    void wireLikeTheMainWindow();

    std::unique_ptr<QWidget> m_window;
    NightModeWidget *m_row = nullptr;
};

void tst_NightModeWidget::init()
{
    if (theme()->isNightMode())
        theme()->leaveNightMode();
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
    ToastMessage::setMainWindow(m_window.get());
    m_row = new NightModeWidget(m_window.get());
    m_row->setGeometry(0, 0, 300, 35);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    wireLikeTheMainWindow();
}

void tst_NightModeWidget::cleanup()
{
    ToastMessage::deleteInstance();
    m_window.reset();
}

void tst_NightModeWidget::wireLikeTheMainWindow()
{
    connect(m_row, &NightModeWidget::clicked, m_row, &NightModeWidget::toggled);
}

void tst_NightModeWidget::clickAnywhereSwitchesOnce_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("on the text") << QPoint(60, 17);
    QTest::newRow("on the icon") << QPoint(15, 17);
    QTest::newRow("between text and switch") << QPoint(150, 17);
    QTest::newRow("on the right edge") << QPoint(300, 17);
    QTest::newRow("on the bottom edge") << QPoint(150, 35);
    QTest::newRow("on the switch") << kOnTheSwitch;
}

// A click anywhere on the row switches night mode exactly once: one change, one toast, and
// the theme changes 300 ms later, not before.
void tst_NightModeWidget::clickAnywhereSwitchesOnce()
{
    QFETCH(QPoint, at);
    if (at == kOnTheSwitch)
        at = m_row->toggle()->geometry().center();
    // The widget a real click there reaches: the switch, or the row through its icon and text.
    QWidget *target = m_row->childAt(at);
    if (!target)
        target = m_row;
    QSignalSpy clicked(m_row, &NightModeWidget::clicked);
    QSignalSpy restyled(theme(), &ThemeHandler::cssUpdated);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(m_row, at));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(ToastMessage::instance()->text(), NightModeWidget::tr("_ThemeLoadingPleaseWait"));
    QVERIFY(!theme()->isNightMode());
    QTRY_VERIFY(theme()->isNightMode());
    QVERIFY(clock.elapsed() >= NightModeWidget::kSwitchDelayMs);
    QCOMPARE(restyled.size(), 1);
    QCOMPARE(Globals::mainSettings().themeState(), kNight);
    QVERIFY(m_row->isNightMode());
}

void tst_NightModeWidget::pressShowsRippleFromItsPoint_data()
{
    QTest::addColumn<bool>("onToggle");
    QTest::newRow("on the row: from the press") << false;
    QTest::newRow("on the switch: from its corner") << true;
}

// A press ripples from where it was, or from the switch's corner for a press on the switch;
// a release outside the row after a press inside changes nothing.
void tst_NightModeWidget::pressShowsRippleFromItsPoint()
{
    QFETCH(bool, onToggle);
    QSignalSpy clicked(m_row, &NightModeWidget::clicked);
    const QPoint at(70, 12);
    if (onToggle)
        QTest::mousePress(m_row->toggle(), Qt::LeftButton);
    else
        QTest::mousePress(m_row, Qt::LeftButton, {}, at);
    const QList<QtMaterialRipple *> ripples = m_row->rippleOverlay()->ripples();
    QCOMPARE(ripples.size(), 1);
    QCOMPARE(ripples.first()->center(), onToggle ? m_row->toggle()->mapTo(m_row, QPoint(0, 0)) : at);
    if (!onToggle) {
        QTest::mouseRelease(m_row, Qt::LeftButton, {}, QPoint(70, 36));
        QCOMPARE(clicked.size(), 0);
    }
}

// Two changes in a row bring the switch back: their delayed switches leave the theme alone
// (entering night mode twice would remember night mode as the theme to return to), and the
// third change, whose switch runs after theirs, is the only one that restyles.
void tst_NightModeWidget::twoQuickChangesCancelOut()
{
    QSignalSpy restyled(theme(), &ThemeHandler::cssUpdated);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(m_row, Qt::LeftButton, {}, QPoint(60, 17));
        sinceLast.start();
    }
    // Until every delayed switch has had its turn.
    QTRY_VERIFY(theme()->isNightMode() && sinceLast.elapsed() > 2 * NightModeWidget::kSwitchDelayMs);
    QCOMPARE(restyled.size(), 1);
    QTest::mouseClick(m_row, Qt::LeftButton, {}, QPoint(60, 17));
    QTRY_VERIFY(!theme()->isNightMode());
    QCOMPARE(Globals::mainSettings().themeState(), theme()->themeState());
    QVERIFY(theme()->themeState() != kNight);
}

// The row shows the theme's state whenever it is shown: with night mode set elsewhere the
// switch is on when the drawer shows it.
void tst_NightModeWidget::shownRowFollowsTheTheme()
{
    m_row->hide();
    theme()->activateNightMode();
    QVERIFY(!m_row->isNightMode());
    m_row->show();
    QVERIFY(m_row->isNightMode());
    theme()->leaveNightMode();
    NightModeWidget fresh;
    QVERIFY(!fresh.isNightMode());
}

QTEST_MAIN(tst_NightModeWidget)
#include "tst_nightmodewidget.moc"
