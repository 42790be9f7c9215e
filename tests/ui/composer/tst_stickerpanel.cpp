#include "ComposerTestSupport.h"
#include "PickerTestSupport.h"

#include "composer/StickerGroupButton.h"
#include "composer/StickerGroupPanel.h"
#include "composer/StickerGroupSelectorWidget.h"
#include "composer/StickerItemWidget.h"
#include "composer/StickersWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/sticker/StickerPaths.h"
#include "model/sticker/StickerResolution.h"
#include "support/CommandRecorder.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

constexpr int kTabWidth = 340;
constexpr int kTabHeight = 356;

StickerItemWidget *cellOf(const StickersWidget &tab, const QString &packageId, const QString &number)
{
    const StickerGroupPanel *panel = tab.panel(packageId);
    if (!panel)
        return nullptr;
    for (StickerItemWidget *cell : panel->findChildren<StickerItemWidget *>()) {
        if (cell->item().stickerNumber() == number)
            return cell;
    }
    return nullptr;
}

bool hasPicture(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).isNull() == false;
}

// The path a name from the server would reach if it were put into a path unchecked.
QString uncheckedPath(const QString &packageId, const QString &imageName)
{
    return QDir::cleanPath(StickerPaths::stickerFolder() + QLatin1Char('/') + packageId + QLatin1Char('/') + packageId
                           + QLatin1Char('_') + StickerResolution::clientResolutionName() + QLatin1Char('/')
                           + imageName);
}

void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

} // namespace

// The sticker tab: the installed packages as grids and a row of package buttons, the empty
// page with the way to the market, and what a click sends.
class tst_StickerPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void packagesSwitchBetweenEmptyPageAndList();
    void removedUnderThePointerLeavesNoHandCursor();
    void stickerIsSentWithVersionOne_data();
    void stickerIsSentWithVersionOne();
    void cellsShowInstalledPicturesBySpan();
    void namesLeadingOutOfTheFolderReadNothing_data();
    void namesLeadingOutOfTheFolderReadNothing();
    void placesOffTheSheetAreLeftOut_data();
    void placesOffTheSheetAreLeftOut();
    void wheelMovesPackageRowSideways();
    void packageButtonBringsTitleToTop();
    void fewPackagesStandFromTheTop();
    void marketButtonOpensStickerMarket();

private:
    void makeTab();

    std::unique_ptr<StickersWidget> m_tab;
};

void tst_StickerPanel::initTestCase()
{
    PickerTestSupport::useOwnStickerFolder();
}

void tst_StickerPanel::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_StickerPanel::cleanup()
{
    m_tab.reset();
}

void tst_StickerPanel::makeTab()
{
    m_tab = std::make_unique<StickersWidget>(nullptr);
    m_tab->setLayoutDirection(Qt::RightToLeft);
    m_tab->resize(kTabWidth, kTabHeight);
}

// The list is asked for once; packages come in once each, whichever way they arrive; the
// note and the market button show exactly while no package is there; the remove button only
// asks, and the package goes when the core's answer comes.
void tst_StickerPanel::packagesSwitchBetweenEmptyPageAndList()
{
    makeTab();
    QSignalSpy asks(m_tab.get(), &StickersWidget::requestInstalledStickersList);
    QSignalSpy removals(m_tab.get(), &StickersWidget::removeStickerPackage);
    m_tab->showUp();
    m_tab->showUp();
    QCOMPARE(asks.size(), 1);
    const auto showsEmptyPage = [this](bool empty) {
        return m_tab->noStickersLabel()->isVisible() == empty && m_tab->marketButton()->isVisible() == empty
            && m_tab->scrollArea()->isVisible() == !empty && m_tab->selector()->isVisible() == !empty;
    };
    QVERIFY(showsEmptyPage(true));
    QCOMPARE(m_tab->noStickersLabel()->text(), QStringLiteral("No sticker found"));

    const StickerGroup cats = PickerTestSupport::installedPackage(QStringLiteral("11"), QStringLiteral("Cats"), 3, Qt::red);
    const StickerGroup dogs = PickerTestSupport::installedPackage(QStringLiteral("12"), QStringLiteral("Dogs"), 3, Qt::blue);
    m_tab->setStickersList({cats, dogs, cats});
    m_tab->addPackage(dogs);
    QCOMPARE(m_tab->packageIds(), (QList<QString>{QStringLiteral("11"), QStringLiteral("12")}));
    QCOMPARE(m_tab->findChildren<StickerGroupPanel *>().size(), 2);
    QCOMPARE(m_tab->findChildren<StickerGroupButton *>().size(), 2);
    QVERIFY(showsEmptyPage(false));

    click(m_tab->panel(QStringLiteral("11"))->findChild<QtMaterialIconButton *>());
    QCOMPARE(removals.size(), 1);
    QCOMPARE(removals.at(0).at(0).toString(), QStringLiteral("11"));
    QVERIFY(m_tab->panel(QStringLiteral("11")));

    m_tab->removePackage(QStringLiteral("not shown"));
    QVERIFY(showsEmptyPage(false));
    m_tab->removePackage(QStringLiteral("11"));
    QVERIFY(showsEmptyPage(false));
    m_tab->removePackage(QStringLiteral("12"));
    QVERIFY(showsEmptyPage(true));
    QTRY_COMPARE(m_tab->findChildren<StickerGroupButton *>().size(), 0);
    m_tab->addPackage(cats);
    QVERIFY(showsEmptyPage(false));
    QCOMPARE(asks.size(), 1);
}

// The hand over stickers and package buttons is their own cursor, never the application's
// override: removing a package while the pointer is over one of its cells leaves nothing
// behind that would keep the hand on screen.
void tst_StickerPanel::removedUnderThePointerLeavesNoHandCursor()
{
    makeTab();
    m_tab->addPackage(PickerTestSupport::installedPackage(QStringLiteral("21"), QStringLiteral("Birds"), 2, Qt::green));
    m_tab->showUp();
    QPointer<StickerItemWidget> cell = cellOf(*m_tab, QStringLiteral("21"), QStringLiteral("1"));
    QPointer<StickerGroupButton> button = m_tab->selector()->button(QStringLiteral("21"));
    QVERIFY(cell && button);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(cell, &enter);
    QApplication::sendEvent(button, &enter);
    QCOMPARE(cell->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!QGuiApplication::overrideCursor());

    m_tab->removePackage(QStringLiteral("21"));
    QTRY_VERIFY(!cell && !button);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_StickerPanel::stickerIsSentWithVersionOne_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("version 1") << QStringLiteral("1");
    QTest::newRow("a later version") << QStringLiteral("3");
    QTest::newRow("no version") << QString();
}

// Whatever version the package description names, a sticker leaves with the version "1";
// only the left button sends.
void tst_StickerPanel::stickerIsSentWithVersionOne()
{
    QFETCH(QString, version);
    makeTab();
    StickerGroup group = PickerTestSupport::installedPackage(QStringLiteral("31"), QStringLiteral("Fish"), 7, Qt::cyan);
    group.setVersion(version);
    m_tab->addPackage(group);
    m_tab->showUp();
    QSignalSpy sent(m_tab.get(), &StickersWidget::sendSticker);
    click(cellOf(*m_tab, QStringLiteral("31"), QStringLiteral("6")), Qt::RightButton);
    QCOMPARE(sent.size(), 0);
    click(cellOf(*m_tab, QStringLiteral("31"), QStringLiteral("6")));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0), (QList<QVariant>{QStringLiteral("31"), QStringLiteral("6"), QStringLiteral("1")}));
}

// Each sticker shows its installed picture in a cell of 64 px per sheet cell it spans,
// placed on the grid as on the sheet; a package title shows as written, never as markup.
void tst_StickerPanel::cellsShowInstalledPicturesBySpan()
{
    makeTab();
    const QString id = QStringLiteral("41");
    StickerGroup group = PickerTestSupport::installedPackage(id, QStringLiteral("<b>Big</b> & small"), 1, Qt::yellow);
    StickerItem big;
    big.setStickerNumber(QStringLiteral("2"));
    big.setXAxis(1);
    big.setYAxis(1);
    big.setHorSpan(2);
    big.setVerSpan(2);
    big.setThumbnailImageName(QStringLiteral("big_thumb.png"));
    big.setOriginalImageName(QStringLiteral("big.png"));
    QVERIFY(PickerTestSupport::writePicture(StickerGroup::stickerImagePath(id, big.thumbnailImageName()), Qt::magenta, 256));
    group.addItem(big);
    StickerItem missing = big;
    missing.setStickerNumber(QStringLiteral("3"));
    missing.setXAxis(3);
    missing.setHorSpan(1);
    missing.setVerSpan(1);
    missing.setThumbnailImageName(QStringLiteral("missing.png"));
    group.addItem(missing);
    m_tab->addPackage(group);
    m_tab->showUp();

    StickerItemWidget *cell = cellOf(*m_tab, id, QStringLiteral("2"));
    QCOMPARE(cell->size(), QSize(128, 128));
    auto *grid = static_cast<QGridLayout *>(m_tab->panel(id)->layout());
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(cell), &row, &column, &rows, &columns);
    QCOMPARE((QList<int>{row, column, rows, columns}), (QList<int>{2, 1, 2, 2}));
    QCOMPARE(int(grid->itemAt(grid->indexOf(cell))->alignment()), int(Qt::AlignCenter));
    QTRY_VERIFY(hasPicture(cell));
    QTRY_VERIFY(hasPicture(cellOf(*m_tab, id, QStringLiteral("1"))));
    QTRY_VERIFY(hasPicture(m_tab->selector()->button(id)));
    QCOMPARE(cell->pixmap(Qt::ReturnByValue).toImage().pixelColor(64, 64), QColor(Qt::magenta));

    // The missing picture leaves a bare cell that still sends.
    StickerItemWidget *bare = cellOf(*m_tab, id, QStringLiteral("3"));
    QVERIFY(!hasPicture(bare));
    QSignalSpy sent(m_tab.get(), &StickersWidget::sendSticker);
    click(bare);
    QCOMPARE(sent.size(), 1);

    QLabel *title = m_tab->panel(id)->title();
    QCOMPARE(title->text(), QStringLiteral("<b>Big</b> & small"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
}

void tst_StickerPanel::namesLeadingOutOfTheFolderReadNothing_data()
{
    QTest::addColumn<QString>("packageId");
    QTest::addColumn<QString>("imageName");
    QTest::newRow("image name climbing up") << QStringLiteral("51") << QStringLiteral("../../outside.png");
    QTest::newRow("image name with a backslash") << QStringLiteral("52") << QStringLiteral("..\\outside.png");
    QTest::newRow("image name with a slash") << QStringLiteral("53") << QStringLiteral("sub/outside.png");
    QTest::newRow("package id climbing up") << QStringLiteral("../54") << QStringLiteral("outside.png");
}

// Package ids and picture names come from the sticker server and from package descriptions:
// one that would lead out of the package's folder reads nothing, even where a picture lies at
// the place it names, while the package's plain pictures show.
void tst_StickerPanel::namesLeadingOutOfTheFolderReadNothing()
{
    QFETCH(QString, packageId);
    QFETCH(QString, imageName);
    QVERIFY(PickerTestSupport::writePicture(uncheckedPath(packageId, imageName), Qt::red));
    makeTab();
    StickerGroup group = PickerTestSupport::installedPackage(QStringLiteral("50"), QStringLiteral("Plain"), 1, Qt::blue);
    m_tab->addPackage(group);
    group.setPackageNumber(packageId);
    group.setThumbnail(imageName);
    StickerItem item = group.stickerItems().first();
    item.setThumbnailImageName(imageName);
    group.setStickerItems({{item.stickerNumber(), item}});
    m_tab->addPackage(group);
    m_tab->showUp();

    QTRY_VERIFY(hasPicture(cellOf(*m_tab, QStringLiteral("50"), QStringLiteral("1"))));
    QTRY_VERIFY(hasPicture(m_tab->selector()->button(QStringLiteral("50"))));
    QVERIFY(!hasPicture(cellOf(*m_tab, packageId, QStringLiteral("1"))));
    QVERIFY(!hasPicture(m_tab->selector()->button(packageId)));
}

void tst_StickerPanel::placesOffTheSheetAreLeftOut_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("horSpan");
    QTest::addColumn<int>("verSpan");
    QTest::newRow("past the fifth column") << 4 << 0 << 2 << 1;
    QTest::newRow("left of the first column") << -1 << 0 << 1 << 1;
    QTest::newRow("above the first row") << 0 << -1 << 1 << 1;
    QTest::newRow("the last row there is") << 0 << 2147483647 << 1 << 1;
    QTest::newRow("a span by the billion") << 0 << 0 << 1 << 2000000000;
    QTest::newRow("no span") << 0 << 0 << 0 << 1;
}

// A package description that places a sticker off the five-column sheet (or a row no sheet
// has) loses that sticker, not the grid or the program; the package's other stickers show.
void tst_StickerPanel::placesOffTheSheetAreLeftOut()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, horSpan);
    QFETCH(int, verSpan);
    makeTab();
    StickerGroup group = PickerTestSupport::installedPackage(QStringLiteral("61"), QStringLiteral("Odd"), 2, Qt::gray);
    StickerItem odd = group.stickerItems().first();
    odd.setStickerNumber(QStringLiteral("9"));
    odd.setXAxis(x);
    odd.setYAxis(y);
    odd.setHorSpan(horSpan);
    odd.setVerSpan(verSpan);
    group.addItem(odd);
    m_tab->addPackage(group);
    m_tab->showUp();
    QVERIFY(!cellOf(*m_tab, QStringLiteral("61"), QStringLiteral("9")));
    QVERIFY(cellOf(*m_tab, QStringLiteral("61"), QStringLiteral("1")));
    QVERIFY(cellOf(*m_tab, QStringLiteral("61"), QStringLiteral("2")));
    QVERIFY(m_tab->panel(QStringLiteral("61"))->sizeHint().height() < 1000);
}

// A wheel notch over the package row moves it sideways by 120 px; the list above stays.
void tst_StickerPanel::wheelMovesPackageRowSideways()
{
    makeTab();
    QList<StickerGroup> packages;
    for (int i = 0; i < 20; ++i)
        packages << PickerTestSupport::installedPackage(QString::number(100 + i), QStringLiteral("P%1").arg(i), 10, Qt::darkGreen);
    m_tab->setStickersList(packages);
    m_tab->showUp();
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
    QScrollBar *row = m_tab->selector()->horizontalScrollBar();
    QScrollBar *list = m_tab->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(row->maximum() > 240);
    QVERIFY(list->maximum() > 0);
    const QPoint inside = m_tab->selector()->viewport()->rect().center();
    QWheelEvent notch(inside, m_tab->selector()->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_tab->selector()->viewport(), &notch);
    QCOMPARE(row->value(), 120);
    QApplication::sendEvent(m_tab->selector()->viewport(), &notch);
    QCOMPARE(row->value(), 240);
    QCOMPARE(list->value(), 0);
}

// A package button brings its package's title to the top of the list; the last package,
// which cannot reach the top, leaves the list at its end.
void tst_StickerPanel::packageButtonBringsTitleToTop()
{
    makeTab();
    QList<StickerGroup> packages;
    for (int i = 0; i < 4; ++i)
        packages << PickerTestSupport::installedPackage(QString::number(70 + i), QStringLiteral("P%1").arg(i), 10, Qt::darkBlue);
    m_tab->setStickersList(packages);
    m_tab->showUp();
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
    QScrollBar *list = m_tab->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(list->maximum() > 0);
    QWidget *content = m_tab->scrollArea()->widget();
    for (const QString &id : {QStringLiteral("72"), QStringLiteral("70"), QStringLiteral("73"), QStringLiteral("71")}) {
        click(m_tab->selector()->button(id));
        const int titleTop = m_tab->panel(id)->title()->mapTo(content, QPoint(0, 0)).y();
        QCOMPARE(list->value(), qMin(titleTop, list->maximum()));
    }
    QVERIFY(m_tab->panel(QStringLiteral("73"))->title()->mapTo(content, QPoint(0, 0)).y() > list->maximum());
}

// One short package in a tall list: its title is the list's first line and its cells keep
// their own height, not spread over the list.
void tst_StickerPanel::fewPackagesStandFromTheTop()
{
    makeTab();
    m_tab->setStickersList({PickerTestSupport::installedPackage(QStringLiteral("80"), QStringLiteral("Shapes"), 3, Qt::darkGreen)});
    m_tab->showUp();
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
    QWidget *content = m_tab->scrollArea()->widget();
    const StickerGroupPanel *panel = m_tab->panel(QStringLiteral("80"));
    QTRY_VERIFY(content->height() > panel->sizeHint().height());
    QCOMPARE(panel->title()->mapTo(content, QPoint(0, 0)).y(), 0);
    QCOMPARE(panel->height(), panel->sizeHint().height());
}

// The market button on the empty page asks the window for the sticker market popup; the
// market's own requests are the market's, so the panel sends nothing itself.
void tst_StickerPanel::marketButtonOpensStickerMarket()
{
    makeTab();
    CommandRecorder recorder(m_tab.get());
    QSignalSpy market(m_tab.get(), &StickersWidget::stickerMarketRequested);
    m_tab->showUp();
    click(m_tab->marketButton());
    QCOMPARE(market.size(), 1);
    QCOMPARE(recorder.size(), 0);
}

QTEST_MAIN(tst_StickerPanel)
#include "tst_stickerpanel.moc"
