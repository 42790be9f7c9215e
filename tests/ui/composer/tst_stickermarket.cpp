#include "ComposerTestSupport.h"

#include "composer/BannerLoaderWidget.h"
#include "composer/BannersWidget.h"
#include "stickershop/StickerMarketHeader.h"
#include "stickershop/StickerMarketPackageList.h"
#include "stickershop/StickerMarketSectionButtons.h"
#include "stickershop/StickerMarketStickerPackageItem.h"
#include "stickershop/StickerMarketWidget.h"
#include "stickershop/StickerPackageInfoContentWidget.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "model/sticker/StickerMetaTypes.h"
#include "model/sticker/StickerPackageRequest.h"
#include "support/CommandRecorder.h"
#include "support/ManualAnimationClock.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

#include <memory>

namespace {

constexpr int kPage = StickerMarketPackageList::kPageSize;

// "banners" or "packages <type>/<offset>/<count>" for each command, in order.
QStringList requests(const CommandRecorder &recorder)
{
    QStringList found;
    for (const CommandRecorder::Entry &entry : recorder.entries()) {
        if (entry.command == CMD_StickerBanners) {
            found << (entry.payload.isValid() ? QStringLiteral("banners with a payload") : QStringLiteral("banners"));
        } else if (entry.command == CMD_StickerPackages) {
            const auto request = entry.payload.value<StickerPackageRequest>();
            found << QStringLiteral("packages %1/%2/%3").arg(request.type()).arg(request.offset()).arg(request.count());
        } else {
            found << QStringLiteral("command %1 %2").arg(int(entry.command)).arg(entry.payload.toString());
        }
    }
    return found;
}

StickerPackage package(int number, double price = 0.0, const QString &title = QString())
{
    StickerPackage p;
    p.setId(QStringLiteral("p%1").arg(number));
    p.setTitle(title.isNull() ? QStringLiteral("Package %1").arg(number) : title);
    p.setPrice(price);
    p.setDownloads(QString::number(number * 10));
    return p;
}

// An answer to a page request of that list, as the sticker store gives it.
QVariant page(int type, int first, int count)
{
    QList<StickerPackage> packages;
    for (int i = 0; i < count; ++i)
        packages << package(first + i);
    StickerPackageResponse response;
    response.setRequest(StickerPackageRequest(type, 0, count));
    response.setPackages(packages);
    return QVariant::fromValue(response);
}

StickerBanner banner(const QString &id)
{
    StickerBanner b;
    b.setBannerId(id);
    b.setShowTime(5);
    return b;
}

QStringList bannerIds(const BannersWidget &carousel)
{
    QStringList ids;
    for (const BannerLoaderWidget *widget : carousel.banners())
        ids << widget->banner().bannerId();
    return ids;
}

// The banner drawn above the others.
QString topBanner(const BannersWidget &carousel)
{
    QString top;
    for (const QObject *child : carousel.children()) {
        if (const auto *widget = qobject_cast<const BannerLoaderWidget *>(child))
            top = widget->banner().bannerId();
    }
    return top;
}

} // namespace

// The sticker market: what it asks of the sticker store and when, how the lists fill and
// page, what a row shows and opens, and the banner carousel.
class tst_StickerMarket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingAsksForBannersThenBothLists();
    void eachListKeepsOnePageInFlightAndEndsAtAShortPage();
    void aClosedMarketAsksAgainForAPageThatNeverCame();
    void rowShowsPackageAsPlainText_data();
    void rowShowsPackageAsPlainText();
    void leftClickOnRowOpensPackagePageOverMarket();
    void switchShowsOneListInTheLanguagesOrder_data();
    void switchShowsOneListInTheLanguagesOrder();

    void carouselSlidesThroughBannersInTurn();
    void carouselKeepsEachBannerOnce_data();
    void carouselKeepsEachBannerOnce();

private:
    // The market on screen at its full size, the answers handed in as the main window does.
    void showMarket();
    void answer(Command command, const QVariant &payload) { m_market->commandResponse(command, payload); }
    void scrollToBottom(StickerMarketPackageList *list);

    StickerMarketWidget *m_market = nullptr;
    std::unique_ptr<CommandRecorder> m_recorder;
};

void tst_StickerMarket::initTestCase()
{
    registerStickerMetaTypes();
}

void tst_StickerMarket::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    m_market = StickerMarketWidget::instance();
    m_recorder = std::make_unique<CommandRecorder>(m_market);
}

void tst_StickerMarket::cleanup()
{
    m_recorder.reset();
    StickerMarketWidget::deleteInstance();
    StickerPackageInfoPage::deleteInstance();
    m_market = nullptr;
}

void tst_StickerMarket::showMarket()
{
    m_market->resize(StickerMarketWidget::kBaseWidth, StickerMarketWidget::kBaseHeight);
    m_market->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_market));
}

void tst_StickerMarket::scrollToBottom(StickerMarketPackageList *list)
{
    QScrollBar *bar = list->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    bar->setValue(bar->maximum());
}

// Opening asks for the banners (an empty payload), then the best list's first page, then the
// new list's; the sign turns until the first list answer of any kind, and an answer for a
// list the market does not have only stops it. Opening again while both pages are on their
// way asks for the banners alone.
void tst_StickerMarket::openingAsksForBannersThenBothLists()
{
    showMarket();
    QSignalSpy opened(m_market, &StickerMarketWidget::opened);
    m_market->openMarket();
    QCOMPARE(requests(*m_recorder), (QStringList{"banners", "packages 2/0/20", "packages 1/0/20"}));
    QCOMPARE(opened.size(), 1);
    QVERIFY(m_market->loadingSign()->isSpinning());
    QCOMPARE(m_market->loadingSign()->geometry().center(), m_market->rect().center());

    m_recorder->clear();
    m_market->openMarket();
    QCOMPARE(requests(*m_recorder), QStringList{"banners"});

    answer(CMD_StickerPackages, page(3, 1, kPage));
    QVERIFY(!m_market->loadingSign()->isSpinning());
    QCOMPARE(m_market->newList()->rowCount() + m_market->bestList()->rowCount(), 0);
    answer(CMD_StickerPackages, QVariant(QStringLiteral("not a page")));
    answer(CMD_StickerBanners, QVariant(42));
    QCOMPARE(m_market->banners()->banners().size(), 0);
    QCOMPARE(m_market->newList()->rowCount() + m_market->bestList()->rowCount(), 0);
}

// Reaching the bottom twice before the answer asks once and appends one page; an answer
// nobody waits for appends nothing; a page shorter than a full one ends the list, so the
// bottom asks no more. The other list pages on its own.
void tst_StickerMarket::eachListKeepsOnePageInFlightAndEndsAtAShortPage()
{
    showMarket();
    m_market->bestStickersClicked();
    m_market->openMarket();
    answer(CMD_StickerPackages, page(StickerPackageRequest::MostDownloaded, 1, kPage));
    QCOMPARE(m_market->bestList()->rowCount(), kPage);
    m_recorder->clear();

    scrollToBottom(m_market->bestList());
    m_market->bestList()->verticalScrollBar()->setValue(0);
    scrollToBottom(m_market->bestList());
    QCOMPARE(requests(*m_recorder), QStringList{"packages 2/20/20"});
    answer(CMD_StickerPackages, page(StickerPackageRequest::MostDownloaded, 21, kPage));
    answer(CMD_StickerPackages, page(StickerPackageRequest::MostDownloaded, 21, kPage));
    QCOMPARE(m_market->bestList()->rowCount(), 2 * kPage);
    QCOMPARE(m_market->bestList()->rows().last()->package().id(), QStringLiteral("p40"));

    scrollToBottom(m_market->bestList());
    answer(CMD_StickerPackages, page(StickerPackageRequest::MostDownloaded, 41, 5));
    QCOMPARE(m_market->bestList()->rowCount(), 2 * kPage + 5);
    QVERIFY(m_market->bestList()->hasEnded());
    scrollToBottom(m_market->bestList());
    m_market->bestScrolledToBottom();
    QCOMPARE(requests(*m_recorder), (QStringList{"packages 2/20/20", "packages 2/40/20"}));

    // The new list's first page is still awaited; it comes now.
    answer(CMD_StickerPackages, page(StickerPackageRequest::Newest, 1, 3));
    QCOMPARE(m_market->newList()->rowCount(), 3);
    m_recorder->clear();
    m_market->openMarket();
    QCOMPARE(requests(*m_recorder), QStringList{"banners"});
}

// A page lost on the way would leave its list waiting for good: closing the market lets the
// next opening ask for it again, and the late answer of the first request is taken once.
void tst_StickerMarket::aClosedMarketAsksAgainForAPageThatNeverCame()
{
    showMarket();
    m_market->openMarket();
    QTest::mouseClick(m_market->header()->closeButton(), Qt::LeftButton);
    QVERIFY(m_market->isHidden());
    showMarket();
    m_recorder->clear();
    m_market->openMarket();
    QCOMPARE(requests(*m_recorder), (QStringList{"banners", "packages 2/0/20", "packages 1/0/20"}));
    answer(CMD_StickerPackages, page(StickerPackageRequest::Newest, 1, kPage));
    answer(CMD_StickerPackages, page(StickerPackageRequest::Newest, 1, kPage));
    QCOMPARE(m_market->newList()->rowCount(), kPage);
}

void tst_StickerMarket::rowShowsPackageAsPlainText_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownPrice");
    QTest::newRow("free") << 0.0 << QStringLiteral("Cats") << QStringLiteral("Free");
    QTest::newRow("2500") << 2500.0 << QStringLiteral("Dogs") << QStringLiteral("2500");
    QTest::newRow("12000") << 12000.0 << QStringLiteral("Birds") << QStringLiteral("12000");
    QTest::newRow("1500000 in exponent form") << 1500000.0 << QStringLiteral("Fish") << QStringLiteral("1.5e+06");
    QTest::newRow("markup in the title") << 0.0 << QStringLiteral("<b>Bold</b><img src=\"file:///etc/hosts\">")
                                         << QStringLiteral("Free");
}

// A row shows the title and the download count as the server sent them, never read as
// markup, and the price as a number or "Free".
void tst_StickerMarket::rowShowsPackageAsPlainText()
{
    QFETCH(double, price);
    QFETCH(QString, title);
    QFETCH(QString, shownPrice);
    StickerMarketStickerPackageItem row;
    row.setPackage(package(7, price, title));
    QCOMPARE(row.priceLabel()->text(), shownPrice);
    QCOMPARE(row.titleLabel()->text(), title);
    QCOMPARE(row.downloadsLabel()->text(), QStringLiteral("70"));
    for (const QLabel *label : {row.titleLabel(), row.priceLabel(), row.downloadsLabel()})
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// Only the left button opens a package: its details are asked for by id and the package page
// covers the market in its waiting state; its back button returns to the market.
void tst_StickerMarket::leftClickOnRowOpensPackagePageOverMarket()
{
    showMarket();
    m_market->openMarket();
    answer(CMD_StickerPackages, page(StickerPackageRequest::Newest, 1, 3));
    m_recorder->clear();
    StickerMarketStickerPackageItem *row = m_market->newList()->rows().at(1);
    QTest::mouseClick(row, Qt::RightButton);
    QCOMPARE(m_recorder->size(), 0);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(requests(*m_recorder), QStringList{QStringLiteral("command %1 p2").arg(int(CMD_StickerPackageInfo))});

    StickerPackageInfoPage *infoPage = StickerPackageInfoPage::instance();
    QCOMPARE(m_market->dialogManager().popup(), infoPage);
    QVERIFY(m_market->dialogManager().isVisible());
    QVERIFY(infoPage->isVisible());
    QCOMPARE(infoPage->size(), m_market->size());
    QVERIFY(infoPage->loadingSign()->isSpinning());
    QVERIFY(infoPage->content()->isHidden());
    infoPage->backClicked();
    QVERIFY(!m_market->dialogManager().isVisible());
    QVERIFY(m_market->isVisible());
}

void tst_StickerMarket::switchShowsOneListInTheLanguagesOrder_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("newOnTheRight");
    QTest::newRow("English: new first, on the left") << QStringLiteral("english") << false;
    QTest::newRow("Persian: new first, on the right") << QStringLiteral("default") << true;
}

// The switch starts on the new list; each button shows its list alone and takes the primary
// colour. New comes first in the language's reading order.
void tst_StickerMarket::switchShowsOneListInTheLanguagesOrder()
{
    QFETCH(QString, language);
    QFETCH(bool, newOnTheRight);
    m_recorder.reset();
    StickerMarketWidget::deleteInstance();
    ComposerTestSupport::useLanguage(language);
    m_market = StickerMarketWidget::instance();
    m_recorder = std::make_unique<CommandRecorder>(m_market);
    showMarket();
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    StickerMarketSectionButtons *buttons = m_market->sectionButtons();
    QCOMPARE(buttons->newButton()->x() > buttons->bestButton()->x(), newOnTheRight);
    const auto shows = [this, buttons](bool best) {
        return m_market->bestList()->isVisible() == best && m_market->newList()->isVisible() == !best
            && buttons->bestButton()->role() == (best ? QtMaterialRole::Primary : QtMaterialRole::Gray)
            && buttons->newButton()->role() == (best ? QtMaterialRole::Gray : QtMaterialRole::Primary);
    };
    QVERIFY(shows(false));
    QTest::mouseClick(buttons->bestButton(), Qt::LeftButton);
    QVERIFY(shows(true));
    QTest::mouseClick(buttons->bestButton(), Qt::LeftButton);
    QVERIFY(shows(true));
    QTest::mouseClick(buttons->newButton(), Qt::LeftButton);
    QVERIFY(shows(false));
}

// Three banners run P, Q, R, P: each slide takes the top banner out to the right and brings
// the next in from the left, drawn above it; at the value 100 on a strip 400 wide the
// outgoing banner is at x 100 and the incoming at -300, and at the end the incoming one sits
// at the origin.
void tst_StickerMarket::carouselSlidesThroughBannersInTurn()
{
    ManualAnimationClock clock;
    BannersWidget carousel;
    QCOMPARE(carousel.size(), QSize(400, 133));
    carousel.setBanners({banner("P"), banner("Q"), banner("R")});
    QCOMPARE(topBanner(carousel), QStringLiteral("P"));
    QVERIFY(carousel.slideTimer().isActive());
    QCOMPARE(carousel.slideTimer().interval(), BannersWidget::kSlideIntervalMs);

    QStringList slides;
    for (int i = 0; i < 3; ++i) {
        carousel.slideOne();
        slides << carousel.outgoing()->banner().bannerId() + carousel.incoming()->banner().bannerId();
        QCOMPARE(topBanner(carousel), carousel.incoming()->banner().bannerId());
        if (i == 0) {
            carousel.animationValueChanged(100.0);
            QCOMPARE(carousel.outgoing()->pos(), QPoint(100, 0));
            QCOMPARE(carousel.incoming()->pos(), QPoint(-300, 0));
        }
        clock.advanceBy(BannersWidget::kSlideMs + 16);
        QCOMPARE(carousel.animation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(carousel.incoming()->pos(), QPoint(0, 0));
        QCOMPARE(carousel.outgoing()->pos(), QPoint(400, 0));
    }
    QCOMPARE(slides, (QStringList{"PQ", "QR", "RP"}));
}

void tst_StickerMarket::carouselKeepsEachBannerOnce_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("sliding");
    QTest::newRow("no banners") << QStringList() << QStringList() << QStringList() << false;
    QTest::newRow("one banner") << QStringList{"P"} << QStringList() << QStringList{"P"} << true;
    QTest::newRow("reopened with the same banners")
            << QStringList{"P", "Q", "R"} << QStringList{"P", "Q", "R"} << QStringList{"P", "Q", "R"} << true;
    QTest::newRow("two more appended") << QStringList{"P", "Q", "R"} << QStringList{"S", "T"}
                                       << QStringList{"P", "Q", "R", "S", "T"} << true;
    QTest::newRow("repeated within one answer") << QStringList{"P", "P", "Q"} << QStringList{"Q"}
                                                << QStringList{"P", "Q"} << true;
}

// Every opening asks for the banners again: a banner already shown is not added twice, and
// each answer brings the first banner back to the origin on top, from where the next slide
// starts. A lone banner stays put.
void tst_StickerMarket::carouselKeepsEachBannerOnce()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, kept);
    QFETCH(bool, sliding);
    ManualAnimationClock clock;
    BannersWidget carousel;
    const auto toBanners = [](const QStringList &ids) {
        QList<StickerBanner> banners;
        for (const QString &id : ids)
            banners << banner(id);
        return banners;
    };
    carousel.setBanners(toBanners(first));
    carousel.slideOne();
    clock.advanceBy(BannersWidget::kSlideMs + 16);
    carousel.setBanners(toBanners(second));
    QCOMPARE(bannerIds(carousel), kept);
    QCOMPARE(carousel.slideTimer().isActive(), sliding);
    if (kept.isEmpty())
        return;
    QCOMPARE(carousel.currentIndex(), 0);
    QCOMPARE(topBanner(carousel), QStringLiteral("P"));
    QCOMPARE(carousel.banners().first()->pos(), QPoint(0, 0));
    carousel.slideOne();
    if (kept.size() == 1) {
        QCOMPARE(carousel.animation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(carousel.banners().first()->pos(), QPoint(0, 0));
    } else {
        QCOMPARE(carousel.outgoing()->banner().bannerId() + carousel.incoming()->banner().bannerId(),
                 QStringLiteral("PQ"));
    }
}

QTEST_MAIN(tst_StickerMarket)
#include "tst_stickermarket.moc"
