#include "kit/AbstractPopUp.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"
#include "support/WidgetPixels.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QSize kWindowSize(800, 600);
const QSize kPageSize(300, 200);
// Where a page of kPageSize ends in a window of kWindowSize.
const QPoint kCentre(250, 200);

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

// A page of fixed size, as most popups are.
AbstractPopUp *fixedPage(QWidget *owner)
{
    auto *page = new AbstractPopUp(owner);
    page->setFixedSize(kPageSize);
    return page;
}

} // namespace

class tst_PopupManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageEntersFromLanguageSide_data();
    void pageEntersFromLanguageSide();
    void dimFadesInBlack();
    void elasticPageFillsWindowLessMargin();
    void outsideClickClosesOnlyWhenAllowed_data();
    void outsideClickClosesOnlyWhenAllowed();
    void showingAnotherPageHidesTheFirst();
    void hiddenPageLeavesNoDimTransition();
    void pageHidingItselfClosesOverlay();
    void deletedPageClosesOverlay();
    void rearrangeCentresWithoutOffset();
    void hideBeforeAnyPageReportsFalse();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<QWidget> m_window;
};

void tst_PopupManager::init()
{
    useLanguage(QStringLiteral("default"));
    m_clock = std::make_unique<ManualAnimationClock>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(kWindowSize);
    m_window->show();
    PopupManager::setMainWindow(m_window.get());
}

void tst_PopupManager::cleanup()
{
    PopupManager::deleteInstance();
    m_window.reset();
    m_clock.reset();
}

void tst_PopupManager::pageEntersFromLanguageSide_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("offset");
    QTest::newRow("Persian enters from the right") << "default" << 100;
    QTest::newRow("English enters from the left") << "english" << -100;
}

// A page slides in over 150 ms from 100 pixels beside the centre, on the side the
// interface's writing starts from, and ends exactly centred over the window.
void tst_PopupManager::pageEntersFromLanguageSide()
{
    QFETCH(QString, language);
    QFETCH(int, offset);
    useLanguage(language);
    AbstractPopUp *page = fixedPage(m_window.get());

    PopupManager::showPopUp(page, true);
    QCOMPARE(PopupManager::activePopUp(), page);
    QCOMPARE(page->parentWidget(), PopupManager::instance());
    QVERIFY(page->isVisible());
    QCOMPARE(page->size(), kPageSize);
    QCOMPARE(page->pos(), kCentre + QPoint(offset, 0));
    QCOMPARE(PopupManager::instance()->geometry(), QRect(QPoint(0, 0), kWindowSize));

    m_clock->advanceBy(75);
    QVERIFY(page->x() != kCentre.x());
    m_clock->advanceBy(75);
    QCOMPARE(page->pos(), kCentre);
}

// The overlay dims the window with black fading from nothing to 0.7 over 150 ms.
void tst_PopupManager::dimFadesInBlack()
{
    PopupManager *overlay = PopupManager::instance();
    QCOMPARE(overlay->objectName(), QStringLiteral("PopupTransparentArea"));
    PopupManager::showPopUp(fixedPage(m_window.get()), true);
    QCOMPARE(overlay->dimOpacity(), 0.0);
    m_clock->advanceBy(150);
    QCOMPARE(overlay->dimOpacity(), 0.7);

    const QColor dim = WidgetPixels::render(*overlay).pixelColor(10, 10);
    QCOMPARE(dim.rgb() & 0xffffff, 0u);
    QVERIFY2(qAbs(dim.alpha() - 178) <= 1, qPrintable(QString::number(dim.alpha())));
}

// A page without a fixed size is made the window's size less 20 by 50 pixels.
void tst_PopupManager::elasticPageFillsWindowLessMargin()
{
    auto *page = new AbstractPopUp(m_window.get());
    PopupManager::showPopUp(page, true);
    m_clock->advanceBy(150);
    QCOMPARE(page->geometry(), QRect(10, 25, 780, 550));
}

void tst_PopupManager::outsideClickClosesOnlyWhenAllowed_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left click beside, allowed") << true << false << int(Qt::LeftButton) << true;
    QTest::newRow("left click beside, not allowed") << false << false << int(Qt::LeftButton) << false;
    QTest::newRow("right click beside") << true << false << int(Qt::RightButton) << false;
    QTest::newRow("left click inside the page") << true << true << int(Qt::LeftButton) << false;
}

// A left click on the dim area closes a page shown as closable and nothing else does: not
// another button, not a click inside the page, not a page that must be answered. The click
// that closes the page also reaches what it was aimed at (a list row opens, a button
// clicks); every other click stays with the popup.
void tst_PopupManager::outsideClickClosesOnlyWhenAllowed()
{
    QFETCH(bool, allowed);
    QFETCH(bool, inside);
    QFETCH(int, button);
    QFETCH(bool, closes);
    auto *behind = new QPushButton(QStringLiteral("behind"), m_window.get());
    behind->setGeometry(0, 0, 60, 40);
    behind->show();
    QSignalSpy clicked(behind, &QAbstractButton::clicked);
    AbstractPopUp *page = fixedPage(m_window.get());
    PopupManager::showPopUp(page, allowed);
    m_clock->advanceBy(150);

    if (inside)
        QTest::mouseClick(page, Qt::MouseButton(button), Qt::NoModifier, QPoint(10, 10));
    else
        QTest::mouseClick(PopupManager::instance(), Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(page->isHidden(), closes);
    QCOMPARE(PopupManager::activePopUp() == nullptr, closes);
    QCOMPARE(PopupManager::instance()->isHidden(), closes);
    QCOMPARE(clicked.size(), closes ? 1 : 0);
}

// Showing a second page hides the first and lets it go: the first stays hidden, no longer
// closes the overlay, and the dim fades in again for the second.
void tst_PopupManager::showingAnotherPageHidesTheFirst()
{
    AbstractPopUp *first = fixedPage(m_window.get());
    AbstractPopUp *second = fixedPage(m_window.get());
    PopupManager::showPopUp(first, true);
    m_clock->advanceBy(150);

    PopupManager::showPopUp(second, true);
    QVERIFY(first->isHidden());
    QVERIFY(second->isVisible());
    QCOMPARE(PopupManager::activePopUp(), second);
    m_clock->advanceBy(150);
    QCOMPARE(second->pos(), kCentre);
    QCOMPARE(PopupManager::instance()->dimOpacity(), 0.7);

    first->show();
    first->hide();
    QVERIFY(PopupManager::instance()->isVisible());
    QCOMPARE(PopupManager::activePopUp(), second);
}

// A page's dim transitions go when it hides: showing and hiding an earlier page by hand,
// or showing one page many times, never moves the dim of the page on show.
void tst_PopupManager::hiddenPageLeavesNoDimTransition()
{
    AbstractPopUp *earlier = fixedPage(m_window.get());
    AbstractPopUp *page = fixedPage(m_window.get());
    for (int i = 0; i < 3; ++i) {
        PopupManager::showPopUp(earlier, true);
        m_clock->advanceBy(150);
        QVERIFY(PopupManager::hideActivePopUp());
        m_clock->advanceBy(150);
        QCOMPARE(PopupManager::instance()->dimOpacity(), 0.0);
    }
    PopupManager::showPopUp(page, true);
    m_clock->advanceBy(150);

    earlier->show();
    earlier->hide();
    m_clock->advanceBy(150);
    QCOMPARE(PopupManager::instance()->dimOpacity(), 0.7);
}

// A page that hides itself (its own close button) takes the overlay with it.
void tst_PopupManager::pageHidingItselfClosesOverlay()
{
    AbstractPopUp *page = fixedPage(m_window.get());
    PopupManager::showPopUp(page, false);
    m_clock->advanceBy(150);
    page->hide();
    QCOMPARE(PopupManager::activePopUp(), nullptr);
    QVERIFY(PopupManager::isActivePopUpHidden());
    QVERIFY(PopupManager::instance()->isHidden());
    QCOMPARE(page->parentWidget(), PopupManager::instance());
    QVERIFY(!PopupManager::hideActivePopUp());
}

// A page its owner deletes while it is shown closes the overlay, rather than leave the
// window dimmed and deaf to clicks.
void tst_PopupManager::deletedPageClosesOverlay()
{
    QPointer<AbstractPopUp> page = fixedPage(m_window.get());
    PopupManager::showPopUp(page, false);
    m_clock->advanceBy(150);
    delete page;
    QVERIFY(PopupManager::instance()->isHidden());
    QCOMPARE(PopupManager::activePopUp(), nullptr);

    AbstractPopUp *next = fixedPage(m_window.get());
    PopupManager::showPopUp(next, false);
    m_clock->advanceBy(150);
    QCOMPARE(PopupManager::instance()->dimOpacity(), 0.7);
    QCOMPARE(next->pos(), kCentre);
}

// When the window is resized the page is centred again at once, without the slide's
// offset; with no page shown, re-arranging changes nothing.
void tst_PopupManager::rearrangeCentresWithoutOffset()
{
    PopupManager::rearrange();
    QVERIFY(PopupManager::instance()->isHidden());

    auto *elastic = new AbstractPopUp(m_window.get());
    PopupManager::showPopUp(elastic, true);
    m_clock->advanceBy(150);
    m_window->resize(1000, 700);
    PopupManager::rearrange();
    QCOMPARE(PopupManager::instance()->geometry(), QRect(0, 0, 1000, 700));
    QCOMPARE(elastic->geometry(), QRect(10, 25, 980, 650));
}

// Asking to hide before any page was shown makes the overlay and answers false.
void tst_PopupManager::hideBeforeAnyPageReportsFalse()
{
    PopupManager::deleteInstance();
    QVERIFY(!PopupManager::hideActivePopUp());
    QCOMPARE(PopupManager::instance()->parentWidget(), m_window.get());
    QVERIFY(PopupManager::instance()->isHidden());
}

QTEST_MAIN(tst_PopupManager)
#include "tst_popupmanager.moc"
