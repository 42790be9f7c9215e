#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialIconButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"
#include "unused/SPopup.h"
#include "unused/SPopupBase.h"
#include "unused/SPopupMainFrame.h"
#include "unused/TopMenu.h"

#include <QGraphicsColorizeEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QtTest>

#include <memory>

namespace {

const QSize kWindowSize(800, 600);

} // namespace

class tst_ShellPrototypes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockButtonShowsExactlyWithAPasscode_data();
    void lockButtonShowsExactlyWithAPasscode();
    void buttonsReportTheirClicks();
    void darkensOnDisconnectAndBackOnConnect();
    void popupNeedsAMainWindow();
    void shadeReportsLeftClicksOnly();
    void popupOpensOverTheWindowAndCloses_data();
    void popupOpensOverTheWindowAndCloses();
    void popupFollowsTheWindowsSize();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<QWidget> m_window;
};

void tst_ShellPrototypes::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(kWindowSize);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    SPopup::setMainWindow(m_window.get());
}

void tst_ShellPrototypes::cleanup()
{
    Globals::mainSettingsInstance()->clear();
    SPopup::setMainWindow(nullptr);
    m_window.reset();
    m_clock.reset();
}

// The lock button stands in the bar exactly while a passcode is set (the stored value
// is anything but the record's "none"), and later follows what the settings say.
void tst_ShellPrototypes::lockButtonShowsExactlyWithAPasscode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no passcode") << MainSettings().password() << false;
    QTest::newRow("a passcode digest") << "5f4dcc3b5aa765d61d8327deb882cf99" << true;
    QTest::newRow("the none word in lower case is a passcode") << MainSettings().password().toLower() << true;
}

void tst_ShellPrototypes::lockButtonShowsExactlyWithAPasscode()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    Globals::mainSettingsInstance()->setPassword(stored);
    TopMenu bar;
    QTEST(!bar.lockButton()->isHidden(), "shown");
    bar.lockIconState(!shown);
    QCOMPARE(bar.lockButton()->isHidden(), shown);
}

// Menu, lock and logo each report their own click.
void tst_ShellPrototypes::buttonsReportTheirClicks()
{
    Globals::mainSettingsInstance()->setPassword(QStringLiteral("digest"));
    TopMenu bar;
    bar.resize(400, 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy menu(&bar, &TopMenu::menuClicked);
    QSignalSpy lock(&bar, &TopMenu::lockPressed);
    QSignalSpy logo(&bar, &TopMenu::kelvaniIconClicked);
    QTest::mouseClick(bar.menuButton(), Qt::LeftButton);
    QTest::mouseClick(bar.lockButton(), Qt::LeftButton);
    QTest::mouseClick(bar.logoButton(), Qt::LeftButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(lock.count(), 1);
    QCOMPARE(logo.count(), 1);
}

// Losing the connection darkens the bar towards black over 1000 ms; getting it back runs
// from wherever the darkening stood back to nothing; asking twice does not restart.
void tst_ShellPrototypes::darkensOnDisconnectAndBackOnConnect()
{
    TopMenu bar;
    QGraphicsColorizeEffect *effect = bar.colorize();
    QCOMPARE(effect->color(), QColor(Qt::black));
    QCOMPARE(effect->strength(), 0.0);
    for (QPropertyAnimation *animation : {bar.darkening(), bar.restoring()}) {
        QCOMPARE(animation->targetObject(), effect);
        QCOMPARE(animation->propertyName(), QByteArray("strength"));
        QCOMPARE(animation->duration(), 1000);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutQuad);
    }
    QCOMPARE(bar.darkening()->endValue().toDouble(), 1.0);
    QCOMPARE(bar.restoring()->endValue().toDouble(), 0.0);

    bar.disconnected();
    QCOMPARE(bar.darkening()->state(), QAbstractAnimation::Running);
    m_clock->advanceBy(500);
    const double halfway = effect->strength();
    QVERIFY(halfway > 0.5 && halfway < 1.0);
    bar.disconnected();
    QCOMPARE(bar.darkening()->currentTime(), 500);

    bar.connected();
    QCOMPARE(bar.darkening()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(bar.restoring()->startValue().toDouble(), halfway);
    m_clock->advanceBy(1000);
    QCOMPARE(effect->strength(), 0.0);
    QCOMPARE(bar.restoring()->state(), QAbstractAnimation::Stopped);

    bar.disconnected();
    m_clock->advanceBy(1000);
    QCOMPARE(effect->strength(), 1.0);
}

// Without a registered window a popup shows nothing.
void tst_ShellPrototypes::popupNeedsAMainWindow()
{
    SPopup::setMainWindow(nullptr);
    SPopup popup;
    QVERIFY(!popup.open());
    QVERIFY(popup.isHidden());
    QVERIFY(popup.frame()->isHidden());
}

// The shade asks to close on a left click only.
void tst_ShellPrototypes::shadeReportsLeftClicksOnly()
{
    SPopupBase shade;
    QCOMPARE(shade.objectName(), QStringLiteral("SPopupBase"));
    shade.resize(200, 100);
    shade.show();
    QSignalSpy clicked(&shade, &SPopupBase::clicked);
    QTest::mouseClick(&shade, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&shade, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

// Opening covers the whole window with a shade fading to black at 0.7 and slides the
// titled frame in from 10 pixels up and left while it fades in, both over 200 ms; the
// close button or a click on the shade plays it backwards, after which the frame, the
// shade and the popup are gone, the frame having said opened, then closed.
void tst_ShellPrototypes::popupOpensOverTheWindowAndCloses_data()
{
    QTest::addColumn<bool>("byShade");
    QTest::newRow("close button") << false;
    QTest::newRow("click on the shade") << true;
}

void tst_ShellPrototypes::popupOpensOverTheWindowAndCloses()
{
    QFETCH(bool, byShade);
    auto *popup = new SPopup;
    popup->setTitle(QStringLiteral("<b>Title</b>"));
    auto *content = new QLabel(QStringLiteral("content"));
    content->setFixedHeight(120);
    popup->addWidget(content);
    QStringList said;
    connect(popup->frame(), &SPopupMainFrame::popupOpened, this, [&said] { said << "opened"; });
    connect(popup->frame(), &SPopupMainFrame::popupClosed, this, [&said] { said << "closed"; });

    QVERIFY(popup->open());
    SPopupMainFrame *frame = popup->frame();
    SPopupBase *shade = popup->shade();
    QCOMPARE(popup->parentWidget(), m_window.get());
    QCOMPARE(popup->geometry(), QRect(QPoint(), kWindowSize));
    QCOMPARE(shade->geometry(), popup->rect());
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowOpacity(), 0.0);
    QCOMPARE(said, QStringList({"opened"}));
    QVERIFY(frame->width() >= SPopupMainFrame::ContentMinimumWidth);
    QCOMPARE(frame->title(), QStringLiteral("<b>Title</b>"));

    m_clock->advanceBy(200);
    QCOMPARE(frame->windowOpacity(), 1.0);
    QCOMPARE(shade->fade()->opacity(), 1.0);
    const QPoint centre = m_window->mapToGlobal(m_window->rect().center());
    QVERIFY(qAbs(frame->geometry().center().x() - centre.x()) <= 1);
    QVERIFY(qAbs(frame->geometry().center().y() - centre.y()) <= 1);
    const QImage dimmed = WidgetPixels::render(*shade);
    QVERIFY(WidgetPixels::near(dimmed.pixelColor(5, 5), WidgetPixels::atOpacity(Qt::black, SPopupBase::ShadeOpacity)));
    const QColor sheet = ThemeHandler::instance()->getColor(QStringLiteral("recycler_view_background_color"));
    QCOMPARE(WidgetPixels::argb(WidgetPixels::render(*frame).pixelColor(1, frame->height() - 2)),
             WidgetPixels::argb(sheet));

    // Qt's animation time starts again with the next animation: so does the test's clock.
    m_clock.reset();
    m_clock = std::make_unique<ManualAnimationClock>();
    if (byShade)
        emit shade->clicked();
    else
        QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
    m_clock->advanceBy(100);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowOpacity() < 1.0);
    m_clock->advanceBy(100);
    QVERIFY(frame->isHidden());
    QVERIFY(shade->isHidden());
    QVERIFY(popup->isHidden());
    QCOMPARE(said, QStringList({"opened", "closed"}));
}

// The popup keeps to the window's size and the frame to its centre when the window is
// resized.
void tst_ShellPrototypes::popupFollowsTheWindowsSize()
{
    auto *popup = new SPopup;
    popup->addWidget(new QLabel(QStringLiteral("content")));
    QVERIFY(popup->open());
    m_clock->advanceBy(200);
    m_window->resize(1000, 700);
    popup->adjustSizeToMainWindow();
    QCOMPARE(popup->size(), QSize(1000, 700));
    QCOMPARE(popup->shade()->size(), QSize(1000, 700));
    const QPoint centre = m_window->mapToGlobal(m_window->rect().center());
    QVERIFY(qAbs(popup->frame()->geometry().center().x() - centre.x()) <= 1);
}

QTEST_MAIN(tst_ShellPrototypes)
#include "tst_shellprototypes.moc"
