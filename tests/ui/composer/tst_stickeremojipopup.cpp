#include "ComposerTestSupport.h"
#include "PickerTestSupport.h"

#include "composer/EmojiButton.h"
#include "composer/EmojiButtonsPanel.h"
#include "composer/EmojiWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "composer/StickerEmojiPopUpHeader.h"
#include "composer/StickerGroupPanel.h"
#include "composer/StickerGroupSelectorWidget.h"
#include "composer/StickerItemWidget.h"
#include "composer/StickersWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"
#include "runtime/DataBase.h"
#include "support/CommandRecorder.h"
#include "support/ManualAnimationClock.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QDir>
#include <QElapsedTimer>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server; set it to "update" when running
// that child by hand to write the references anew.
const char kScreenshotVariable[] = "KELVANI_PICKER_SCREENSHOTS";
constexpr int kFade = StickerEmojiPopUp::kFadeMilliseconds;
constexpr int kShotSettleMs = 5000;
const QRect kAnchorPlace(200, 600, 500, 60);

void sendEnter(QWidget *widget)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

} // namespace

// The picker popup over a chat: its fade, its place above the composer, its tabs and what it
// relays between its panels and the window.
class tst_StickerEmojiPopUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fadesInAndOutOverSevenHundredMilliseconds();
    void pointerDecidesTheFade();
    void placedAboveTheComposer_data();
    void placedAboveTheComposer();
    void lowWindowKeepsTheTabsInView();
    void lowWindowFitsThePickerAboveTheComposer_data();
    void lowWindowFitsThePickerAboveTheComposer();
    void withoutParentOpensInPlace();
    void stickerTabAsksForPackagesOnce();
    void relaysWhatThePanelsPickAndAsk();
    void stickerSheetsReadTheLanguagesWay_data();
    void stickerSheetsReadTheLanguagesWay();
    void screenshotsMatchReferences();

private:
    // Qt's animation timer counts from zero again whenever it restarts: a clock moved on while
    // no animation ran would make the next fade jump, so it is made anew before one starts.
    void restartClock();
    // A window with the theme's style sheet, a composer-like anchor at its foot and the picker
    // adopted by the window, as the content panel adopts it.
    void makeHost();

    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<QWidget> m_host;
    QWidget *m_anchor = nullptr;
    StickerEmojiPopUp *m_popup = nullptr;
};

void tst_StickerEmojiPopUp::initTestCase()
{
    EmojiManager::instance()->initTable();
    PickerTestSupport::useOwnStickerFolder();
    qRegisterMetaType<StickerEmojiPopUpHeader::Panel>();
}

void tst_StickerEmojiPopUp::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    DataBase().remove(QStringLiteral("emojiDataBase"));
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_StickerEmojiPopUp::cleanup()
{
    m_host.reset();
    delete m_popup;
    m_popup = nullptr;
    m_anchor = nullptr;
    m_clock.reset();
}

void tst_StickerEmojiPopUp::restartClock()
{
    m_clock.reset();
    m_clock = std::make_unique<ManualAnimationClock>();
}

void tst_StickerEmojiPopUp::makeHost()
{
    m_host = std::make_unique<QWidget>();
    m_host->setStyleSheet(ThemeHandler::instance()->styleSheet());
    m_host->setFixedSize(1000, 700);
    m_anchor = new QWidget(m_host.get());
    m_anchor->setGeometry(kAnchorPlace);
    m_popup = StickerEmojiPopUp::instance();
    m_popup->setParent(m_host.get());
    m_popup->hide();
    connect(m_popup, &QObject::destroyed, this, [this] { m_popup = nullptr; });
    m_host->show();
}

// Open fades the picker in from transparent over 700 ms on the OutCubic curve; an open while
// it is opaque only places and raises it; closing fades it out and hides it at the end, and
// closing a hidden, transparent picker does nothing at all.
void tst_StickerEmojiPopUp::fadesInAndOutOverSevenHundredMilliseconds()
{
    makeHost();
    QCOMPARE(m_popup->opacity(), 0.0);
    QCOMPARE(m_popup->animation()->duration(), 700);
    QCOMPARE(m_popup->animation()->easingCurve().type(), QEasingCurve::OutCubic);
    QSignalSpy finished(m_popup->animation(), &QAbstractAnimation::finished);

    m_popup->startClosing();
    QCOMPARE(m_popup->animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(finished.size(), 0);
    QVERIFY(m_popup->isHidden());

    m_popup->open(m_anchor);
    QVERIFY(m_popup->isVisible());
    m_clock->advanceBy(kFade / 2);
    QVERIFY2(qAbs(m_popup->opacity() - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5)) < 0.03, qPrintable(QString::number(m_popup->opacity())));
    m_clock->advanceBy(kFade / 2);
    QCOMPARE(m_popup->opacity(), 1.0);
    QCOMPARE(finished.size(), 1);

    m_popup->move(0, 0);
    m_popup->open(m_anchor);
    QCOMPARE(m_popup->animation()->state(), QAbstractAnimation::Stopped);
    QVERIFY(m_popup->pos() != QPoint(0, 0));

    restartClock();
    m_popup->startClosing();
    m_clock->advanceBy(kFade - 50);
    QVERIFY(m_popup->isVisible());
    QVERIFY(m_popup->opacity() > 0.0);
    m_clock->advanceBy(100);
    QCOMPARE(m_popup->opacity(), 0.0);
    QVERIFY(m_popup->isHidden());
}

// The pointer leaving during the fade-in turns the same fade towards transparent, and the
// picker hides at its end; coming back during a fade-out stops it and fades in again, and the
// picker stays. Losing the keyboard focus changes nothing.
void tst_StickerEmojiPopUp::pointerDecidesTheFade()
{
    makeHost();
    m_popup->open(m_anchor);
    m_clock->advanceBy(200);
    sendLeave(m_popup);
    QCOMPARE(m_popup->animation()->endValue().toDouble(), 0.0);
    m_clock->advanceBy(kFade);
    QCOMPARE(m_popup->opacity(), 0.0);
    QVERIFY(m_popup->isHidden());

    restartClock();
    m_popup->open(m_anchor);
    m_clock->advanceBy(kFade);
    restartClock();
    sendLeave(m_popup);
    m_clock->advanceBy(300);
    const double fading = m_popup->opacity();
    QVERIFY(fading > 0.0 && fading < 1.0);
    sendEnter(m_popup);
    QCOMPARE(m_popup->animation()->endValue().toDouble(), 1.0);
    QVERIFY(qAbs(m_popup->animation()->startValue().toDouble() - fading) < 1e-9);
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(m_popup, &focusOut);
    m_clock->advanceBy(kFade);
    QCOMPARE(m_popup->opacity(), 1.0);
    QVERIFY(m_popup->isVisible());

    // A picker hidden at once by its owner (a chat change) fades in from where it stood.
    restartClock();
    m_popup->startClosing();
    m_clock->advanceBy(100);
    m_popup->hide();
    const double left = m_popup->opacity();
    m_popup->open(m_anchor);
    QVERIFY(qAbs(m_popup->animation()->startValue().toDouble() - left) < 1e-9);
}

void tst_StickerEmojiPopUp::placedAboveTheComposer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QPoint>("place");
    // The picker is 345 x 405; the anchor 500 wide at (200, 600).
    QTest::newRow("persian: left edges 10 px apart") << QStringLiteral("default") << QPoint(210, 190);
    QTest::newRow("english: right edges 10 px apart") << QStringLiteral("english") << QPoint(345, 190);
}

// The picker's bottom edge is 5 px above the composer; in Persian its left edge is 10 px
// inside the composer's left edge, in English its right edge 10 px inside the right edge.
void tst_StickerEmojiPopUp::placedAboveTheComposer()
{
    QFETCH(QString, language);
    QFETCH(QPoint, place);
    ComposerTestSupport::useLanguage(language);
    makeHost();
    QCOMPARE(m_popup->size(), QSize(345, 405));
    m_popup->open(m_anchor);
    QCOMPARE(m_popup->pos(), place);
    QCOMPARE(m_popup->geometry().bottom() + 1 + 5, kAnchorPlace.top());
    QCOMPARE(m_popup->layoutDirection(), Qt::RightToLeft);
}

// In the smallest window (568 x 450) the composer lies less than the picker's height below
// the top: the picker starts at its parent's top instead of above it, so its tab row is seen.
void tst_StickerEmojiPopUp::lowWindowKeepsTheTabsInView()
{
    makeHost();
    m_host->setFixedSize(568, 450);
    m_anchor->setGeometry(QRect(0, 390, 568, 60));
    m_popup->open(m_anchor);
    QCOMPARE(m_popup->y(), 0);
    QVERIFY(m_popup->header()->mapTo(m_host.get(), QPoint(0, 0)).y() >= 0);
}

void tst_StickerEmojiPopUp::lowWindowFitsThePickerAboveTheComposer_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<bool>("stickers");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("the smallest window, emojis") << 1.0 << 450 << false << true;
    QTest::newRow("the smallest window at scale 125, emojis") << 1.25 << 450 << false << true;
    QTest::newRow("the smallest window at scale 125, a sticker package") << 1.25 << 450 << true << true;
    QTest::newRow("a window with room for the whole picker") << 1.25 << 800 << true << false;
}

// In a window lower than the picker over its composer (the smallest window at scale 125:
// the picker 506 high, 390 above the composer) the picker is made lower: it stands between
// the window's top and the composer with its tab row, the emoji list's last rows and the
// sticker tab's package row in the window. Before, it kept its height from the window's top
// and its bottom (the package row, the list's foot) lay under the window's edge.
void tst_StickerEmojiPopUp::lowWindowFitsThePickerAboveTheComposer()
{
    QFETCH(double, factor);
    QFETCH(int, windowHeight);
    QFETCH(bool, stickers);
    QFETCH(bool, shortened);
    const double kept = uiScaleFactor;
    uiScaleFactor = factor;
    makeHost();
    const int full = scale(405);
    m_host->setFixedSize(568, windowHeight);
    const int composerTop = windowHeight - scale(48);
    m_anchor->setGeometry(QRect(0, composerTop, 568, windowHeight - composerTop));
    m_popup->open(m_anchor);
    m_clock->advanceBy(kFade);
    if (stickers) {
        click(m_popup->header()->stickerTab());
        m_popup->setStickersList({PickerTestSupport::installedPackage(QStringLiteral("82"), QStringLiteral("Letters"),
                                                                      3, Qt::darkBlue)});
        QTRY_VERIFY(m_popup->stickersWidget()->selector()->isVisible());
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_popup->height() < full, shortened);
    QVERIFY(m_popup->y() >= 0);
    QCOMPARE(m_popup->geometry().bottom() + 1 + 5, composerTop);
    const auto bottomIn = [this](const QWidget *widget) {
        return widget->mapTo(m_host.get(), QPoint(0, widget->height())).y();
    };
    QVERIFY(m_popup->header()->mapTo(m_host.get(), QPoint(0, 0)).y() >= 0);
    const QWidget *list = stickers ? static_cast<QWidget *>(m_popup->stickersWidget()->selector())
                                   : static_cast<QWidget *>(m_popup->emojiWidget()->findChild<CustomScrollArea *>());
    QVERIFY(list && list->isVisible());
    QVERIFY2(bottomIn(list) <= m_popup->geometry().bottom() + 1,
             qPrintable(QStringLiteral("its foot at %1, the picker's at %2").arg(bottomIn(list))
                                .arg(m_popup->geometry().bottom() + 1)));
    uiScaleFactor = kept;
}

// Before anything adopted it, open shows the picker where it stands.
void tst_StickerEmojiPopUp::withoutParentOpensInPlace()
{
    QWidget anchor;
    anchor.setGeometry(kAnchorPlace);
    m_popup = StickerEmojiPopUp::instance();
    m_popup->move(30, 40);
    m_popup->open(&anchor);
    QVERIFY(m_popup->isVisible());
    QCOMPARE(m_popup->pos(), QPoint(30, 40));
}

// The sticker tab asks for the installed packages the first time it is chosen and never
// again; a click on the active tab does nothing; the tab chosen last is the one the picker
// reopens on.
void tst_StickerEmojiPopUp::stickerTabAsksForPackagesOnce()
{
    makeHost();
    StickerEmojiPopUpHeader *header = m_popup->header();
    QSignalSpy asks(m_popup, &StickerEmojiPopUp::requestInstalledStickersList);
    QSignalSpy selections(header, &StickerEmojiPopUpHeader::panelSelected);
    m_popup->open(m_anchor);
    QCOMPARE(header->emojiTab()->text(), QStringLiteral("Emojies"));
    QCOMPARE(header->stickerTab()->text(), QStringLiteral("Stickers"));
    QCOMPARE(header->emojiTab()->role(), int(QtMaterialRole::Primary));
    QCOMPARE(header->stickerTab()->role(), int(QtMaterialRole::Gray));

    click(header->emojiTab());
    QCOMPARE(selections.size(), 0);
    click(header->stickerTab());
    click(header->stickerTab());
    QCOMPARE(selections.size(), 1);
    QCOMPARE(asks.size(), 1);
    QCOMPARE(header->stickerTab()->role(), int(QtMaterialRole::Primary));
    QCOMPARE(header->emojiTab()->role(), int(QtMaterialRole::Gray));
    QVERIFY(m_popup->stickersWidget()->isVisible());
    QVERIFY(m_popup->emojiWidget()->isHidden());

    click(header->emojiTab());
    QVERIFY(m_popup->emojiWidget()->isVisible());
    QVERIFY(m_popup->stickersWidget()->isHidden());
    click(header->stickerTab());
    QCOMPARE(asks.size(), 1);

    m_clock->advanceBy(kFade);
    restartClock();
    m_popup->startClosing();
    m_clock->advanceBy(kFade);
    QVERIFY(m_popup->isHidden());
    m_popup->open(m_anchor);
    QCOMPARE(header->currentPanel(), StickerEmojiPopUpHeader::Sticker);
    QVERIFY(m_popup->stickersWidget()->isVisible());
}

// What the panels pick leaves the picker as its own signals (emoji text, sticker with version
// "1", package removal, market commands); the store's answers reach the sticker tab, and
// removeDB forgets the recent emojis. An emoji picked shows in the recent row at the next open.
void tst_StickerEmojiPopUp::relaysWhatThePanelsPickAndAsk()
{
    makeHost();
    CommandRecorder recorder(m_popup);
    QSignalSpy tags(m_popup, &StickerEmojiPopUp::addTag);
    QSignalSpy stickers(m_popup, &StickerEmojiPopUp::sendSticker);
    QSignalSpy removals(m_popup, &StickerEmojiPopUp::removeStickerPackage);
    m_popup->open(m_anchor);
    m_clock->advanceBy(kFade);

    EmojiButtonsPanel *people = m_popup->emojiWidget()->findChildren<EmojiButtonsPanel *>().at(1);
    EmojiButton *cell = people->cellAt(1, 0);
    click(cell);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.at(0).at(0).toString(), cell->emojiText());
    QVERIFY(m_popup->emojiWidget()->recentPanel()->isHidden());
    m_popup->open(m_anchor);
    QVERIFY(m_popup->emojiWidget()->recentPanel()->isVisible());

    click(m_popup->header()->stickerTab());
    QSignalSpy market(m_popup, &StickerEmojiPopUp::stickerMarketRequested);
    click(m_popup->stickersWidget()->marketButton());
    QCOMPARE(market.size(), 1);
    QCOMPARE(recorder.size(), 0);

    StickerGroup group = PickerTestSupport::installedPackage(QStringLiteral("81"), QStringLiteral("Owls"), 2, Qt::darkRed);
    group.setVersion(QStringLiteral("4"));
    m_popup->setStickersList({group});
    m_popup->addPackage(group);
    QCOMPARE(m_popup->stickersWidget()->packageIds(), QList<QString>{QStringLiteral("81")});
    StickerItemWidget *sticker = m_popup->stickersWidget()->findChild<StickerItemWidget *>();
    QTRY_VERIFY(sticker->isVisible());
    click(sticker);
    QCOMPARE(stickers.size(), 1);
    QCOMPARE(stickers.at(0), (QList<QVariant>{QStringLiteral("81"), sticker->item().stickerNumber(), QStringLiteral("1")}));
    click(m_popup->stickersWidget()->panel(QStringLiteral("81"))->findChild<QtMaterialIconButton *>());
    QCOMPARE(removals.size(), 1);
    m_popup->removePackage(QStringLiteral("81"));
    QVERIFY(m_popup->stickersWidget()->packageIds().isEmpty());
    QVERIFY(m_popup->stickersWidget()->marketButton()->isVisible());

    m_popup->removeDB();
    QVERIFY(m_popup->emojiWidget()->recentEmojis().isEmpty());
}

void tst_StickerEmojiPopUp::stickerSheetsReadTheLanguagesWay_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("leftToRight");
    QTest::newRow("English: the sheet's first column at the left") << QStringLiteral("english") << true;
    QTest::newRow("Persian: the sheet's first column at the right") << QStringLiteral("default") << false;
}

// A package's sheet reads as the interface does, whatever the picker's own direction: in
// English its first column stands at the left, so a package of words or letters reads in
// its order; in Persian at the right. In English the stickers ran right to left. The
// package's title leads its row and the remove button ends it.
void tst_StickerEmojiPopUp::stickerSheetsReadTheLanguagesWay()
{
    QFETCH(QString, language);
    QFETCH(bool, leftToRight);
    ComposerTestSupport::useLanguage(language);
    makeHost();
    m_popup->open(m_anchor);
    m_clock->advanceBy(kFade);
    click(m_popup->header()->stickerTab());
    m_popup->setStickersList(
            {PickerTestSupport::installedPackage(QStringLiteral("82"), QStringLiteral("Letters"), 3, Qt::darkBlue)});
    StickerGroupPanel *panel = m_popup->stickersWidget()->panel(QStringLiteral("82"));
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible() && panel->width() > 0);
    QMap<int, int> columnX;
    for (StickerItemWidget *cell : panel->findChildren<StickerItemWidget *>())
        columnX.insert(cell->item().xAxis(), cell->mapTo(m_host.get(), QPoint(cell->width() / 2, 0)).x());
    QCOMPARE(columnX.size(), 3);
    const QList<int> xs = columnX.values();
    QStringList places;
    for (int x : xs)
        places << QString::number(x);
    for (int i = 1; i < xs.size(); ++i)
        QVERIFY2(leftToRight ? xs.at(i) > xs.at(i - 1) : xs.at(i) < xs.at(i - 1),
                 qPrintable(QStringLiteral("the sheet's columns from the first stand at x ") + places.join(QLatin1Char(' '))));
    QLabel *title = panel->findChild<QLabel *>();
    auto *remove = panel->findChild<QtMaterialIconButton *>();
    QVERIFY(title && remove);
    QCOMPARE(title->geometry().center().x() < remove->geometry().center().x(), leftToRight);
}

// Under a real X server the picker on both tabs, in Persian and English, looks as the
// committed references. The pictures are taken in a child.
void tst_StickerEmojiPopUp::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const bool update = mode == "update";
    EmojiManager::instance()->init();
    const QList<StickerGroup> packages{
        PickerTestSupport::installedPackage(QStringLiteral("91"), QStringLiteral("Cats"), 7, QColor(0xe5, 0x73, 0x73)),
        PickerTestSupport::installedPackage(QStringLiteral("92"), QStringLiteral("Dogs"), 4, QColor(0x64, 0xb5, 0xf6))};
    QStringList mismatches;
    const auto check = [&](const QString &name) {
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // Sticker pictures load off the GUI thread and in no set order: every cell must have
        // its picture before the shot, not only the last one made.
        const auto allStickersDrawn = [this] {
            const auto cells = m_popup->stickersWidget()->findChildren<StickerItemWidget *>();
            return std::all_of(cells.cbegin(), cells.cend(), [](const StickerItemWidget *cell) {
                return !cell->pixmap(Qt::ReturnByValue).isNull();
            });
        };
        QTRY_VERIFY(m_popup->stickersWidget()->isHidden() || allStickersDrawn());
        // Pictures and repaints still in flight on a busy machine settle within moments: a
        // shot that differs is taken again for a while before it counts as a mismatch.
        QElapsedTimer settling;
        settling.start();
        bool same = false;
        for (bool first = true;; first = false) {
            if (!first)
                QTest::qWait(100);
            same = ScreenshotReference::matches(m_host->grab(m_popup->geometry()).toImage(), references, name, update);
            if (same || update || settling.elapsed() >= kShotSettleMs)
                break;
        }
        if (!same)
            mismatches << name;
    };
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        ComposerTestSupport::useLanguage(language.first);
        makeHost();
        const auto people = EmojiManager::instance()->categories(EmojiManager::People);
        for (int i = 0; i < 12; ++i)
            m_popup->emojiWidget()->emojiClicked(people.at(i * 3)->textWithPostfix());
        restartClock();
        m_popup->open(m_anchor);
        m_clock->advanceBy(kFade);
        QCOMPARE(m_popup->opacity(), 1.0);
        QVERIFY(m_popup->isVisible());
        m_popup->update();
        m_clock->advanceBy(kFade);
        check(QStringLiteral("picker-%1-emojis").arg(language.second));
        click(m_popup->header()->stickerTab());
        m_popup->setStickersList(packages);
        m_clock->advanceBy(kFade);
        check(QStringLiteral("picker-%1-stickers").arg(language.second));
        cleanup();
        DataBase().remove(QStringLiteral("emojiDataBase"));
        m_clock = std::make_unique<ManualAnimationClock>();
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_StickerEmojiPopUp)
#include "tst_stickeremojipopup.moc"
