#include "kit/CustomScrollArea.h"
#include "kit/ElidedLabel.h"
#include "kit/FlowLayout.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "market/BannerImage.h"
#include "market/CategoryPageWidget.h"
#include "market/CategoryTileRowType.h"
#include "market/ChannelSuggestionBoard.h"
#include "market/ChannelSuggestionWidget.h"
#include "market/ItembarWidget.h"
#include "market/LandingSlideShowWidget.h"
#include "market/MarketRowArrows.h"
#include "market/SimpleBannerImage.h"
#include "media/AvatarViewer.h"
#include "MarketTestSupport.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"

#include <QLabel>
#include <QScrollBar>
#include <QScroller>
#include <QtTest>

#include <memory>

using MarketTest::ActionLog;
using MarketTest::hover;
using MarketTest::mouse;

namespace {

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

} // namespace

// The market's row widgets on their own: sizes from the server's proportions, clicks,
// hover, scroll arrows, tiles and the category page.
class tst_MarketRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tileRowProportions_data();
    void tileRowProportions();
    void slideShowSizesFromItsWidth_data();
    void slideShowSizesFromItsWidth();
    void simpleBannerSizes_data();
    void simpleBannerSizes();
    void simpleBannerShowsItsPictureOrWaits();
    void simpleBannerClicks_data();
    void simpleBannerClicks();
    void itemBarSizesItsPictures_data();
    void itemBarSizesItsPictures();
    void rowArrowsShowOnlyWhenTheRowOverflows_data();
    void rowArrowsShowOnlyWhenTheRowOverflows();
    void rowArrowsScrollAlongTheWriting_data();
    void rowArrowsScrollAlongTheWriting();
    void tileShowsServerTextsAsPlainText();
    void tileSignStopsWhenTheAvatarSettles_data();
    void tileSignStopsWhenTheAvatarSettles();
    void tileAsksAgainOnlyForAFailedPicture_data();
    void tileAsksAgainOnlyForAFailedPicture();
    void tileHoverAndClick();
    void boardHeightAndSeeAll();
    void categoryPageBannerFollowsItsWidth();

private:
    QString url(const QByteArray &path) const { return server->baseUrl() + path.mid(1); }

    TestHttpServer *server = nullptr;
    FileDownloadTestService *files = nullptr;
};

void tst_MarketRows::initTestCase()
{
    TestSupport::useQuickAvatarDownloads();
    ThemeHandler::instance();
}

void tst_MarketRows::init()
{
    useLanguage(LanguageManager::kEnglishWord);
    // The test server plays the web API, whose landing pages name their pictures on it.
    qputenv(ServiceEndpoints::kWebApiUrlVariable, "http://127.0.0.1/");
    server = new TestHttpServer(this);
    QVERIFY(server->startPlain());
    files = new FileDownloadTestService(server);
}

void tst_MarketRows::cleanup()
{
    delete files;
    delete server;
}

// The two banners of a row share its width by the row type's proportions; a type outside
// the table takes the first one's.
void tst_MarketRows::tileRowProportions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("ratios");   // width 0, width 1, width 2, height
    QTest::newRow("0") << 0 << QList<double>{0.5, 0.5, 0.5, 0.3};
    QTest::newRow("1") << 1 << QList<double>{0.65, 0.35, 0.65, 0.3};
    QTest::newRow("2") << 2 << QList<double>{0.35, 0.65, 0.35, 0.3};
    QTest::newRow("3") << 3 << QList<double>{0.5, 0.5, 0.5, 0.25};
    QTest::newRow("unknown takes 0") << 9 << QList<double>{0.5, 0.5, 0.5, 0.3};
}

void tst_MarketRows::tileRowProportions()
{
    QFETCH(int, type);
    QFETCH(QList<double>, ratios);
    const CategoryTileRowType row(type);
    QCOMPARE(QList<double>({row.widthRatio(0), row.widthRatio(1), row.widthRatio(2), row.heightRatio()}), ratios);
}

// A slide-show row keeps its first two entries and sizes them from its width less its
// margins and gap: 500 wide gives banners of 242 x 121 and a row 131 high.
void tst_MarketRows::slideShowSizesFromItsWidth_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QSize>("bannerSize");
    QTest::addColumn<int>("height");
    QTest::newRow("two at 500") << 2 << 500 << 2 << QSize(242, 121) << 131;
    QTest::newRow("three keep two") << 3 << 500 << 2 << QSize(242, 121) << 131;
    QTest::newRow("one at 815") << 1 << 815 << 1 << QSize(400, 200) << 210;
}

void tst_MarketRows::slideShowSizesFromItsWidth()
{
    QFETCH(int, entries);
    QFETCH(int, width);
    QFETCH(int, shown);
    QFETCH(QSize, bannerSize);
    QFETCH(int, height);
    LandingSlideShowWidget row;
    for (int i = 0; i < entries; ++i)
        row.addCategoryBanner(url("/market/never.png"), QStringLiteral("OC"), QStringLiteral("12"), 3);
    QCOMPARE(row.bannerCount(), shown);
    QCOMPARE(row.banner(0)->size(), QSize(256, 128));
    row.resize(width, 50);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    for (int i = 0; i < shown; ++i)
        QCOMPARE(row.banner(i)->size(), bannerSize);
    QCOMPARE(row.height(), height);
}

// A wide banner is as high as its percentage of its width less the margins; a bar picture
// a multiple of its height wide. The server's values are held to 1-200 percent and to 1-20
// times before they size anything.
void tst_MarketRows::simpleBannerSizes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("sizeValue");
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("fixed");
    QTest::newRow("banner 600 at 40 %") << 0 << 40 << QSize(600, 10) << QSize(590, 236) << QSize(600, 246);
    QTest::newRow("banner without h") << 0 << 0 << QSize(600, 10) << QSize(590, 5) << QSize(600, 15);
    QTest::newRow("banner h 100000") << 0 << 100000 << QSize(600, 10) << QSize(590, 1180) << QSize(600, 1190);
    QTest::newRow("picture 70 high, w 2") << 1 << 2 << QSize(10, 70) << QSize(140, 70) << QSize(140, 70);
    QTest::newRow("picture w -1") << 1 << -1 << QSize(10, 70) << QSize(70, 70) << QSize(70, 70);
    QTest::newRow("picture w 5000") << 1 << 5000 << QSize(10, 70) << QSize(1400, 70) << QSize(1400, 70);
}

void tst_MarketRows::simpleBannerSizes()
{
    QFETCH(int, mode);
    QFETCH(int, sizeValue);
    QFETCH(QSize, given);
    QFETCH(QSize, target);
    QFETCH(QSize, fixed);
    SimpleBannerImage banner(url("/market/never.png"), sizeValue, mode);
    banner.resize(given);
    banner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&banner));
    QCOMPARE(banner.targetSize(), target);
    QCOMPARE(banner.size(), fixed);
    QCOMPARE(banner.minimumSize(), fixed);
    QCOMPARE(banner.maximumSize(), fixed);
}

// A picture that arrives replaces the sign and is shown at the target size; a failed one
// leaves the sign turning and no picture.
void tst_MarketRows::simpleBannerShowsItsPictureOrWaits()
{
    files->addFile("/market/wide.png", WidgetPixels::png(WidgetPixels::solid(QSize(300, 120), Qt::darkCyan)), "wide.png");
    SimpleBannerImage banner(url("/market/wide.png"), 40, SimpleBannerImage::Banner);
    SimpleBannerImage missing(url("/market/missing.png"), 40, SimpleBannerImage::Banner);
    QVERIFY(banner.loadingSign()->isSpinning());
    banner.resize(310, 10);
    banner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&banner));
    QTRY_VERIFY_WITH_TIMEOUT(!banner.loadingSign()->isSpinning(), 10000);
    QCOMPARE(banner.pixmap(Qt::ReturnByValue).size(), QSize(300, 120));
    QCOMPARE(WidgetPixels::render(banner).pixelColor(150, 60), QColor(Qt::darkCyan));
    QTRY_VERIFY_WITH_TIMEOUT(!server->requestsTo("/market/missing.png").isEmpty(), 10000);
    QTest::qWait(200);
    QVERIFY(missing.loadingSign()->isSpinning());
    QVERIFY(missing.pixmap(Qt::ReturnByValue).isNull());
}

// Only a usable action shows the hand and ripples; a release on the picture runs whatever
// action it holds ("NONE" then does nothing), a release dragged off it runs nothing. A bar
// picture fades its hover veil in over 150 ms and out again.
void tst_MarketRows::simpleBannerClicks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("banner OL") << 0 << "OL" << true << QStringList{"sign", "CMD_GetLanding 3"};
    QTest::newRow("banner NONE") << 0 << "NONE" << false << QStringList();
    QTest::newRow("picture J") << 1 << "J" << true << QStringList{"CMD_Lookup 3"};
    QTest::newRow("picture empty") << 1 << "" << false << QStringList();
}

void tst_MarketRows::simpleBannerClicks()
{
    QFETCH(int, mode);
    QFETCH(QString, action);
    QFETCH(bool, clickable);
    QFETCH(QStringList, done);
    ManualAnimationClock clock;
    ActionLog log;
    SimpleBannerImage banner(url("/market/never.png"), 2, mode);
    banner.setAction(action, QStringLiteral("3"));
    banner.resize(200, 100);
    banner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&banner));
    QCOMPARE(banner.isClickable(), clickable);

    hover(&banner, true);
    QCOMPARE(banner.cursor().shape(), clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (mode == SimpleBannerImage::ItemBarPicture) {
        clock.advanceBy(SimpleBannerImage::kHoverMs);
        QCOMPARE(banner.hoverMachine()->overlayOpacity(), 0.2);
    }
    mouse(&banner, QEvent::MouseButtonPress, QPoint(20, 20));
    QCOMPARE(banner.rippleOverlay()->ripples().size(), clickable ? 1 : 0);
    mouse(&banner, QEvent::MouseButtonRelease, QPoint(banner.width() + 1, 20));
    QVERIFY(log.lines.isEmpty());
    mouse(&banner, QEvent::MouseButtonRelease, QPoint(banner.width(), banner.height()));
    QCOMPARE(log.lines, done);
    hover(&banner, false);
    QCOMPARE(banner.cursor().shape(), Qt::ArrowCursor);
    if (mode == SimpleBannerImage::ItemBarPicture) {
        clock.advanceBy(SimpleBannerImage::kHoverMs);
        QCOMPARE(banner.hoverMachine()->overlayOpacity(), 0.0);
    }
}

// An item bar of h percent of 800 pixels holds pictures that high less 2 x 5, each its
// width factor times as wide: h 10 and w 2 give 70 x 140 in a bar 80 high.
void tst_MarketRows::itemBarSizesItsPictures_data()
{
    QTest::addColumn<int>("heightPercent");
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<int>("itemHeight");
    QTest::newRow("h 10") << 10 << 80 << 70;
    QTest::newRow("h 25") << 25 << 200 << 190;
    QTest::newRow("h 0 held to 1") << 0 << 8 << 0;
    QTest::newRow("h 900 held to 200") << 900 << 1600 << 1590;
}

void tst_MarketRows::itemBarSizesItsPictures()
{
    QFETCH(int, heightPercent);
    QFETCH(int, barHeight);
    QFETCH(int, itemHeight);
    ItembarWidget bar;
    bar.setHeightPercent(heightPercent);
    auto *wide = new SimpleBannerImage(url("/market/never.png"), 2, SimpleBannerImage::ItemBarPicture);
    auto *square = new SimpleBannerImage(url("/market/never.png"), 1, SimpleBannerImage::ItemBarPicture);
    bar.addItem(wide);
    bar.addItem(square);
    bar.setFixedHeight(bar.barHeight());
    QCOMPARE(bar.barHeight(), barHeight);
    bar.resize(600, barHeight);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTRY_COMPARE(wide->size(), QSize(2 * itemHeight, itemHeight));
    QCOMPARE(square->size(), QSize(itemHeight, itemHeight));
}

namespace {

// A suggestion board or an item bar of `count` fixed-size entries, with its arrows.
struct ScrolledRow {
    explicit ScrolledRow(bool board, int count)
    {
        if (board) {
            auto *suggestions = new ChannelSuggestionBoard;
            for (int i = 0; i < count; ++i)
                suggestions->addChannel(new ChannelSuggestionWidget);
            suggestions->fixHeight();
            widget.reset(suggestions);
            view = suggestions->view();
            arrows = suggestions->arrows();
        } else {
            auto *bar = new ItembarWidget;
            bar->setHeightPercent(10);
            for (int i = 0; i < count; ++i)
                bar->addItem(new SimpleBannerImage(QString(), 1, SimpleBannerImage::ItemBarPicture));
            bar->setFixedHeight(bar->barHeight());
            widget.reset(bar);
            view = bar->view();
            arrows = bar->arrows();
        }
    }
    bool arrowsShown() const { return arrows->rightArrow()->isVisible() && arrows->leftArrow()->isVisible(); }
    bool arrowsHidden() const { return arrows->rightArrow()->isHidden() && arrows->leftArrow()->isHidden(); }

    std::unique_ptr<QWidget> widget;
    CustomScrollArea *view = nullptr;
    MarketRowArrows *arrows = nullptr;
};

} // namespace

// Rows whose entries fit never show arrows; a row that overflows shows both on enter and
// hides them on leave, and a resize that makes it overflow shows them at once. The arrows
// sit half outside the row's edges, vertically centred.
void tst_MarketRows::rowArrowsShowOnlyWhenTheRowOverflows_data()
{
    QTest::addColumn<bool>("board");
    QTest::newRow("suggestion board") << true;
    QTest::newRow("item bar") << false;
}

void tst_MarketRows::rowArrowsShowOnlyWhenTheRowOverflows()
{
    QFETCH(bool, board);
    ScrolledRow row(board, 6);
    // As the market page gives every row its width.
    row.widget->setFixedWidth(700);
    row.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(row.widget.get()));
    QTRY_COMPARE(row.view->horizontalScrollBar()->maximum(), 0);
    hover(row.widget.get(), true);
    QVERIFY(row.arrowsHidden());
    hover(row.widget.get(), false);

    row.widget->setFixedWidth(300);
    QTRY_VERIFY(row.view->horizontalScrollBar()->maximum() > 0);
    QVERIFY(row.arrowsShown());
    hover(row.widget.get(), false);
    QVERIFY(row.arrowsHidden());
    hover(row.widget.get(), true);
    QVERIFY(row.arrowsShown());
    const QtMaterialIconButton *right = row.arrows->rightArrow();
    QCOMPARE(right->pos(), QPoint(300 - 16, (row.widget->height() - 32) / 2));
    QCOMPARE(row.arrows->leftArrow()->pos(), QPoint(-16, (row.widget->height() - 32) / 2));
}

// The right arrow moves 300 pixels towards the end of English writing and towards the
// start of Persian writing; the left arrow the other way.
void tst_MarketRows::rowArrowsScrollAlongTheWriting_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("rightStep");
    QTest::newRow("board, English") << true << LanguageManager::kEnglishWord << 300;
    QTest::newRow("board, Persian") << true << LanguageManager::kDefaultWord << -300;
    QTest::newRow("item bar, English") << false << LanguageManager::kEnglishWord << 300;
    QTest::newRow("item bar, Persian") << false << LanguageManager::kDefaultWord << -300;
}

void tst_MarketRows::rowArrowsScrollAlongTheWriting()
{
    QFETCH(bool, board);
    QFETCH(QString, language);
    QFETCH(int, rightStep);
    useLanguage(language);
    ScrolledRow row(board, 20);
    row.widget->setFixedWidth(300);
    row.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(row.widget.get()));
    QTRY_VERIFY(row.view->horizontalScrollBar()->maximum() > 1000);
    row.view->horizontalScrollBar()->setValue(700);
    row.arrows->rightArrow()->click();
    QCOMPARE(row.arrows->scroller()->finalPosition().x(), 700.0 + rightStep);
    row.arrows->scroller()->stop();
    row.view->horizontalScrollBar()->setValue(700);
    row.arrows->leftArrow()->click();
    QCOMPARE(row.arrows->scroller()->finalPosition().x(), 700.0 - rightStep);
}

// A tile shows the server's name trimmed with inner runs of white space as one blank, and
// the second line as it stands; neither is read as markup.
void tst_MarketRows::tileShowsServerTextsAsPlainText()
{
    ChannelSuggestionWidget tile;
    tile.setTitle(QStringLiteral("  News   of\tthe  day "));
    tile.setSubtitle(QStringLiteral(" 12  members "));
    QCOMPARE(tile.titleLabel()->fullText(), QStringLiteral("News of the day"));
    QCOMPARE(tile.subtitleLabel()->fullText(), QStringLiteral(" 12  members "));
    tile.titleLabel()->setFixedWidth(400);
    tile.setTitle(QStringLiteral("<b>Bold</b>"));
    QCOMPARE(tile.titleLabel()->shownText(), QStringLiteral("<b>Bold</b>"));
}

// The tile's sign turns until its avatar settles: a downloaded picture or a failed one
// stops it, and a tile without an address stops it at once with the generated channel
// picture instead of turning for ever.
void tst_MarketRows::tileSignStopsWhenTheAvatarSettles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("downloaded") << "/market/avatar.png" << false;
    QTest::newRow("failed") << "/market/missing.png" << false;
    QTest::newRow("no address") << "" << true;
}

void tst_MarketRows::tileSignStopsWhenTheAvatarSettles()
{
    QFETCH(QString, path);
    QFETCH(bool, atOnce);
    files->addFile("/market/avatar.png", WidgetPixels::png(WidgetPixels::solid(QSize(64, 64), Qt::darkRed)), "avatar.png");
    ChannelSuggestionWidget tile;
    QVERIFY(tile.loadingSign()->isSpinning());
    tile.setAvatarUrl(path.isEmpty() ? QString() : url(path.toLatin1()));
    QCOMPARE(tile.loadingSign()->isSpinning(), !atOnce);
    QTRY_VERIFY_WITH_TIMEOUT(!tile.loadingSign()->isSpinning(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!tile.avatar()->avatarPixmap().isNull(), 10000);
    QCOMPARE(tile.avatar()->size(), QSize(40, 40));
}

// A refresh gives a tile the address it shows again: a downloaded picture stays and
// nothing is asked, a failed one is asked for again under the sign.
void tst_MarketRows::tileAsksAgainOnlyForAFailedPicture_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("again");
    QTest::newRow("downloaded") << QByteArray("/market/avatar.png") << false;
    QTest::newRow("failed") << QByteArray("/market/missing.png") << true;
}

void tst_MarketRows::tileAsksAgainOnlyForAFailedPicture()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, again);
    files->addFile("/market/avatar.png", WidgetPixels::png(WidgetPixels::solid(QSize(64, 64), Qt::darkRed)), "avatar.png");
    ChannelSuggestionWidget tile;
    tile.setAvatarUrl(url(path));
    QTRY_VERIFY_WITH_TIMEOUT(!tile.isLoadingSignTurning(), 10000);
    const int asked = server->requestsTo(path).size();
    QVERIFY(asked > 0);
    tile.setAvatarUrl(url(path));
    QCOMPARE(tile.isLoadingSignTurning(), again);
    QTRY_VERIFY_WITH_TIMEOUT(!tile.isLoadingSignTurning(), 10000);
    if (again)
        QTRY_VERIFY(server->requestsTo(path).size() > asked);
    else
        QCOMPARE(server->requestsTo(path).size(), asked);
}

// A tile fades its rounded hover ground in to 0.2 within 150 ms and out on leave, shows the
// hand, ripples on press and runs its action on a release inside only.
void tst_MarketRows::tileHoverAndClick()
{
    ManualAnimationClock clock;
    ActionLog log;
    ChannelSuggestionWidget tile;
    tile.setAction(QStringLiteral("J"), QStringLiteral("@news"));
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    QCOMPARE(tile.size(), QSize(80, 100));
    const QColor hoverColor = ThemeHandler::instance()->getColor(QStringLiteral("recycler_item_hover"));

    hover(&tile, true);
    QCOMPARE(tile.cursor().shape(), Qt::PointingHandCursor);
    clock.advanceBy(ChannelSuggestionWidget::kHoverMs / 2);
    const double halfway = tile.hoverMachine()->overlayOpacity();
    QVERIFY(halfway > 0.0 && halfway < 0.2);
    clock.advanceBy(ChannelSuggestionWidget::kHoverMs);
    QCOMPARE(tile.hoverMachine()->overlayOpacity(), 0.2);
    QColor opaque = hoverColor;
    opaque.setAlpha(255);
    QVERIFY(WidgetPixels::near(WidgetPixels::render(tile).pixelColor(40, 2), WidgetPixels::atOpacity(opaque, 0.2)));
    hover(&tile, false);
    clock.advanceBy(ChannelSuggestionWidget::kHoverMs);
    QCOMPARE(tile.hoverMachine()->overlayOpacity(), 0.0);
    QCOMPARE(tile.cursor().shape(), Qt::ArrowCursor);

    mouse(&tile, QEvent::MouseButtonPress, QPoint(40, 50));
    QCOMPARE(tile.rippleOverlay()->ripples().size(), 1);
    mouse(&tile, QEvent::MouseButtonRelease, QPoint(81, 50));
    QVERIFY(log.lines.isEmpty());
    mouse(&tile, QEvent::MouseButtonRelease, QPoint(80, 100));
    QCOMPARE(log.lines, QStringList{"CMD_Lookup @news"});
}

// A board is its tile row and edges high under its title (30 + 100 + 4); its title is
// plain text; its see-all button shows only with an action, and runs it.
void tst_MarketRows::boardHeightAndSeeAll()
{
    ActionLog log;
    ChannelSuggestionBoard board;
    board.setTitle(QStringLiteral("<i>Suggested</i>"));
    board.titleLabel()->setFixedHeight(30);
    board.addChannel(new ChannelSuggestionWidget);
    board.fixHeight();
    QCOMPARE(board.height(), 134);
    QCOMPARE(board.minimumHeight(), 134);
    // Shown as markup, the title would be as wide as its words alone.
    QLabel words(QStringLiteral("Suggested"));
    words.setFont(board.titleLabel()->font());
    QVERIFY(board.titleLabel()->sizeHint().width() > words.sizeHint().width());

    QVERIFY(board.seeAllButton()->isHidden());
    board.setSeeAllAction(QStringLiteral("OC"), QStringLiteral("12"));
    QVERIFY(!board.seeAllButton()->isHidden());
    board.seeAllButton()->click();
    QCOMPARE(log.lines, (QStringList{"sign", "CMD_GetCategoryItems 12"}));
}

// The category picture is as wide as the page and 0.4 of that high, follows resizes, and
// goes with the tiles when the page is cleared; a category without picture shows none.
void tst_MarketRows::categoryPageBannerFollowsItsWidth()
{
    CategoryPageWidget page;
    page.resize(500, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.setTitle(QStringLiteral("<b>Sport</b>"));
    QLabel words(QStringLiteral("Sport"));
    words.setFont(page.titleLabel()->font());
    QVERIFY(page.titleLabel()->sizeHint().width() > words.sizeHint().width());
    page.setImage(url("/market/never.png"));
    QCOMPARE(page.banner()->size(), QSize(500, 200));
    page.resize(800, 700);
    QTRY_COMPARE(page.banner()->size(), QSize(800, 320));
    for (int i = 0; i < 30; ++i)
        page.addItem(new ChannelSuggestionWidget);
    QCOMPARE(page.tileLayout()->count(), 30);
    page.resize(300, 400);
    QTRY_VERIFY(page.view()->verticalScrollBar()->maximum() > 0);
    page.view()->verticalScrollBar()->setValue(page.view()->verticalScrollBar()->maximum());

    page.clear();
    QCOMPARE(page.tileLayout()->count(), 0);
    QVERIFY(page.banner() == nullptr);
    QVERIFY(page.findChildren<BannerImage *>().isEmpty());
    QVERIFY(page.findChildren<ChannelSuggestionWidget *>().isEmpty());
    QCOMPARE(page.view()->verticalScrollBar()->value(), 0);

    page.setImage(QString());
    QVERIFY(page.banner()->isHidden());
}

QTEST_MAIN(tst_MarketRows)
#include "tst_marketrows.moc"
