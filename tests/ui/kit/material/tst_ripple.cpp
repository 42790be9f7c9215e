#include "TestTheme.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialStateTransition.h"
#include "kit/material/QtMaterialStateTransitionEvent.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QState>
#include <QStateMachine>
#include <QtTest>

#include <memory>

using namespace WidgetPixels;

namespace {

// The deferred deletions the overlay asked for.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_Ripple : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultRippleGrowsFadesAndGoes();
    void longerFadeKeepsRippleUntilBothEnd();
    void destroyedOverlayTakesItsRipples();
    void clipPathCutsRipple();
    void overlayFollowsParent();
    void stateTransitionFiresOnItsKindOnly_data();
    void stateTransitionFiresOnItsKindOnly();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
};

void tst_Ripple::initTestCase()
{
    TestTheme::install();
}

void tst_Ripple::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_Ripple::cleanup()
{
    m_clock.reset();
}

// A ripple with the defaults grows from 0 to 300 pixels and fades from 0.5 to 0 over
// 800 ms on the OutQuad curve in the theme's "hover" colour made opaque; once both
// animations end it leaves the overlay's list and is deleted, so no press leaves a disc or
// an object behind.
void tst_Ripple::defaultRippleGrowsFadesAndGoes()
{
    QWidget host;
    host.resize(200, 100);
    auto *overlay = new QtMaterialRippleOverlay(&host);
    host.show();

    QPointer<QtMaterialRipple> ripple = new QtMaterialRipple(QPoint(10, 20));
    QCOMPARE(ripple->radiusAnimation()->startValue().toDouble(), 0.0);
    QCOMPARE(ripple->radiusAnimation()->endValue().toDouble(), 300.0);
    QCOMPARE(ripple->opacityAnimation()->startValue().toDouble(), 0.5);
    QCOMPARE(ripple->opacityAnimation()->endValue().toDouble(), 0.0);
    for (const QPropertyAnimation *animation : {ripple->radiusAnimation(), ripple->opacityAnimation()}) {
        QCOMPARE(animation->duration(), 800);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutQuad);
    }
    QColor hover = TestTheme::color(QStringLiteral("hover"));
    hover.setAlpha(255);
    QCOMPARE(ripple->color(), hover);
    QCOMPARE(ripple->brush().style(), Qt::SolidPattern);

    overlay->addRipple(ripple);
    QCOMPARE(overlay->ripples(), QList<QtMaterialRipple *>{ripple});
    QCOMPARE(ripple->overlay(), overlay);

    m_clock->advanceBy(400);
    // OutQuad at half time is three quarters of the way.
    QCOMPARE(ripple->radius(), 225.0);
    QCOMPARE(ripple->opacity(), 0.125);

    m_clock->advanceBy(400);
    QVERIFY(overlay->ripples().isEmpty());
    runDeferredDeletes();
    QVERIFY(ripple.isNull());
}

// With the fade longer than the growth, the ripple stops growing at its end radius but
// stays painted until the fade ends; only then does it leave.
void tst_Ripple::longerFadeKeepsRippleUntilBothEnd()
{
    QWidget host;
    auto *overlay = new QtMaterialRippleOverlay(&host);
    host.show();
    auto *ripple = new QtMaterialRipple(QPoint(0, 0));
    ripple->radiusAnimation()->setDuration(200);
    ripple->opacityAnimation()->setDuration(600);
    ripple->setRadiusEndValue(40);
    overlay->addRipple(ripple);

    m_clock->advanceBy(300);
    QCOMPARE(ripple->radius(), 40.0);
    QVERIFY(ripple->opacity() > 0);
    QCOMPARE(overlay->ripples().size(), 1);

    m_clock->advanceBy(300);
    QVERIFY(overlay->ripples().isEmpty());
}

// An overlay destroyed while its ripples run stops them and has them deleted; none of
// them reports back to the gone overlay.
void tst_Ripple::destroyedOverlayTakesItsRipples()
{
    QWidget host;
    auto *overlay = new QtMaterialRippleOverlay(&host);
    host.show();
    QPointer<QtMaterialRipple> first = new QtMaterialRipple(QPoint(0, 0));
    QPointer<QtMaterialRipple> second = new QtMaterialRipple(QPoint(5, 5));
    overlay->addRipple(first);
    overlay->addRipple(second);
    m_clock->advanceBy(100);

    delete overlay;
    QCOMPARE(first->state(), QAbstractAnimation::Stopped);
    QCOMPARE(second->state(), QAbstractAnimation::Stopped);
    runDeferredDeletes();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

// With clipping on, a ripple larger than the clip path is painted inside the path only.
void tst_Ripple::clipPathCutsRipple()
{
    QWidget host;
    host.resize(100, 100);
    auto *overlay = new QtMaterialRippleOverlay(&host);
    host.show();
    QPainterPath path;
    path.addRoundedRect(QRectF(20, 20, 60, 60), 10, 10);
    overlay->setClipPath(path);
    overlay->setClipping(true);

    auto *ripple = new QtMaterialRipple(QPoint(50, 50));
    ripple->setRadiusStartValue(200);
    ripple->setRadiusEndValue(200);
    ripple->setOpacityStartValue(1);
    ripple->setOpacityEndValue(1);
    ripple->setColor(Qt::red);
    overlay->addRipple(ripple);
    m_clock->advanceBy(16);

    const QImage image = render(*overlay);
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::red));
    QCOMPARE(image.pixelColor(25, 50), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10, 50).alpha(), 0);
    QCOMPARE(image.pixelColor(21, 21).alpha(), 0);

    overlay->setClipping(false);
    QCOMPARE(render(*overlay).pixelColor(10, 50), QColor(Qt::red));
}

// An overlay covers its parent's whole rectangle and follows its resizes until it leaves
// that parent.
void tst_Ripple::overlayFollowsParent()
{
    QWidget parent;
    parent.resize(120, 80);
    parent.show();
    auto *overlay = new QtMaterialRippleOverlay;
    overlay->setParent(&parent);
    QCOMPARE(overlay->geometry(), QRect(0, 0, 120, 80));
    parent.resize(150, 90);
    QCOMPARE(overlay->geometry(), QRect(0, 0, 150, 90));
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    overlay->setParent(nullptr);
    const QRect detached = overlay->geometry();
    parent.resize(60, 60);
    QCOMPARE(overlay->geometry(), detached);
    delete overlay;
}

void tst_Ripple::stateTransitionFiresOnItsKindOnly_data()
{
    QTest::addColumn<int>("postedKind");
    QTest::addColumn<bool>("otherType");
    QTest::addColumn<bool>("fires");
    QTest::newRow("its own kind") << 6 << false << true;
    QTest::newRow("another kind") << 7 << false << false;
    QTest::newRow("an event of another type") << 6 << true << false;
}

// A kit state transition fires on a posted kit event of its kind and on nothing else, so
// the checked and unchecked events of a button cannot be taken for each other.
void tst_Ripple::stateTransitionFiresOnItsKindOnly()
{
    QFETCH(int, postedKind);
    QFETCH(bool, otherType);
    QFETCH(bool, fires);
    QStateMachine machine;
    auto *from = new QState(&machine);
    auto *to = new QState(&machine);
    auto *transition = new QtMaterialStateTransition(6);
    transition->setTargetState(to);
    from->addTransition(transition);
    machine.setInitialState(from);
    machine.start();
    QCoreApplication::processEvents();

    if (otherType)
        machine.postEvent(new QEvent(QEvent::Type(QEvent::User + 2)));
    else
        machine.postEvent(new QtMaterialStateTransitionEvent(postedKind));
    QCoreApplication::processEvents();
    QCOMPARE(machine.configuration().contains(to), fires);
}

QTEST_MAIN(tst_Ripple)
#include "tst_ripple.moc"
