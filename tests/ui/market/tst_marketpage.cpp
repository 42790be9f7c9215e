#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/FlowLayout.h"
#include "kit/LanguageManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "managers/landing/LandingManager.h"
#include "market/BannerImage.h"
#include "market/CategoryPageWidget.h"
#include "market/ChannelSuggestionBoard.h"
#include "market/ChannelSuggestionWidget.h"
#include "market/ImageViewSlider.h"
#include "market/ItembarWidget.h"
#include "market/LandingSlideShowWidget.h"
#include "market/MarketWidget.h"
#include "market/SimpleBannerImage.h"
#include "media/AvatarViewer.h"
#include "model/command/CommandMetaTypes.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"
#include "support/ManualAnimationClock.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WebApiServerRig.h"
#include "support/WidgetPixels.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/LandingTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/WebApiMetaTypes.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kLanding = QStringLiteral("landing-every-row.json");
const QString kCategory = QStringLiteral("category-12.json");
const char kScreenshotVariable[] = "KELVANI_MARKET_SCREENSHOTS";
// The rows the fixture landing builds, top to bottom: its board of id 7 and its
// DORVA_CHANNELS row build nothing.
const QStringList kRowKinds{"ImageViewSlider",        "ChannelSuggestionBoard", "LandingSlideShowWidget",
                            "SimpleBannerImage",      "ItembarWidget",          "ChannelSuggestionBoard"};
// The button row, then each row with the room after it.
const int kLayoutItems = 1 + 2 * kRowKinds.size();

using Inputs = QHash<QString, QJsonValue>;

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    // The language picks the fonts.
    Fonts::deleteInstance();
}

// The server's texts of the fixture landing as a Persian landing sends them.
const QList<QPair<QByteArray, QByteArray>> kPersianTexts{
    {"Suggested channels", "کانال‌های پیشنهادی"}, {"New channels", "کانال‌های تازه"},
    {"Daily News", "خبر روز"},   {"Politics", "سیاست"},   {"Cooking", "آشپزی"},   {"Recipes", "دستور پخت"},
    {"Football", "فوتبال"},      {"Sport", "ورزش"},       {"Poetry", "شعر"},      {"Culture", "فرهنگ"},
    {"Travel", "سفر"},           {"Trips", "گردش"},       {"Cinema", "سینما"},    {"Films", "فیلم"},
    {"Sport channels", "کانال‌های ورزشی"}, {"Channel 1", "کانال ۱"}, {"Channel 2", "کانال ۲"},
    {"Channel 3", "کانال ۳"},    {"Channel 4", "کانال ۴"}, {"Channel 5", "کانال ۵"}};

// A page of the fixtures, its pictures at `pictures`, its texts in Persian when asked.
QJsonObject fixture(const QString &name, const QString &pictures, bool persian = false)
{
    QFile file(TestSupport::dataDir() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll().replace("%PICTURES%", pictures.toUtf8());
    for (const auto &pair : kPersianTexts) {
        if (persian)
            text.replace('"' + pair.first + '"', '"' + pair.second + '"');
    }
    return QJsonDocument::fromJson(text).object();
}

template <class T>
QList<T *> rowsOf(const MarketWidget &page)
{
    QList<T *> rows;
    for (QWidget *row : page.rowWidgets()) {
        if (auto *typed = qobject_cast<T *>(row))
            rows << typed;
    }
    return rows;
}

QStringList rowKinds(const MarketWidget &page)
{
    QStringList kinds;
    for (const QWidget *row : page.rowWidgets())
        kinds << QString::fromLatin1(row->metaObject()->className());
    return kinds;
}

// The market page wired to the landing manager as the side panel and the core wire them,
// against the local test server, which serves the fixture pages and their pictures.
struct MarketRig {
    explicit MarketRig(bool persianTexts = false)
    {
        web.seedSession();
        QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &AbstractManager::result);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &AbstractManager::processReply);
        page = std::make_unique<MarketWidget>();
        recorder = std::make_unique<CommandRecorder>(page.get());
        QObject::connect(page.get(), qOverload<Command, QVariant>(&MarketWidget::command), &manager,
                         &CommandReceiver::processCommand);
        QObject::connect(&manager, &CommandReceiver::commandResponse, page.get(),
                         qOverload<Command, QVariant>(&MarketWidget::processResponse));

        const QString pictures = web.server.baseUrl() + QStringLiteral("market/");
        QJsonObject landing = fixture(kLanding, pictures, persianTexts);
        landing.insert(QStringLiteral("LandingPageId"), 5);
        this->landing.setLanding(QStringLiteral("5"), landing);
        landing.insert(QStringLiteral("LandingPageId"), 0);
        this->landing.setLanding(QStringLiteral("0"), landing);
        this->landing.setCategory(QStringLiteral("12"), fixture(kCategory, pictures, persianTexts));
        for (const auto &picture : colours) {
            const QByteArray name = picture.first + ".png";
            files.addFile("/market/" + name, WidgetPixels::png(WidgetPixels::solid(QSize(320, 160), picture.second)),
                          name);
        }
    }

    // Shows the page 500 wide, asks for the landing and waits until it is built.
    bool showLanding(const QString &id)
    {
        if (!web.isReady())
            return false;
        page->resize(500, 800);
        page->show();
        return QTest::qWaitForWindowExposed(page.get()) && open(id);
    }
    // Asks for the landing and waits until it is built.
    bool open(const QString &id)
    {
        page->requestLanding(id);
        return QTest::qWaitFor([this] { return !page->loadingSign()->isSpinning(); }, 10000)
            && !page->rowWidgets().isEmpty();
    }
    // What is still missing before every picture of the page shows (empty once all do): a
    // turning sign, or a tile without the circle of its downloaded picture (a tile's sign
    // stops on a failed download too).
    QString missingPictures() const
    {
        QStringList missing;
        for (const WaitingSpinnerWidget *sign : page->findChildren<WaitingSpinnerWidget *>()) {
            if (sign->isSpinning())
                missing << QStringLiteral("the sign of a %1").arg(sign->parentWidget()->metaObject()->className());
        }
        QSet<QRgb> tileColours;
        for (const auto &picture : colours)
            tileColours.insert(picture.second.rgb());
        for (const ChannelSuggestionWidget *tile : page->findChildren<ChannelSuggestionWidget *>()) {
            const QImage circle = tile->avatar()->avatarPixmap().toImage();
            if (circle.isNull() || !tileColours.contains(circle.pixel(circle.rect().center())))
                missing << QStringLiteral("the picture of tile ") + tile->titleLabel()->fullText();
        }
        return missing.join(QLatin1String(", "));
    }

    // The solid pictures the server holds, by name.
    const QList<QPair<QByteArray, QColor>> colours{
            {"slide1", QColor(70, 110, 170)}, {"slide2", QColor(200, 120, 40)}, {"pair1", QColor(90, 160, 90)},
            {"pair2", QColor(160, 80, 140)},  {"banner", QColor(60, 60, 90)},   {"item1", QColor(220, 180, 60)},
            {"item2", QColor(40, 150, 160)},  {"tile1", QColor(200, 70, 70)},   {"tile2", QColor(70, 150, 90)},
            {"tile3", QColor(80, 90, 200)},   {"header", QColor(150, 110, 80)}};

    WebApiServerRig web;
    LandingTestService landing{&web.server, &web.service};
    FileDownloadTestService files{&web.server};
    KelvaniWebApi api;
    LandingManager manager;
    std::unique_ptr<MarketWidget> page;
    std::unique_ptr<CommandRecorder> recorder;
};

} // namespace

// The market page built from the landing and category pages the core answers.
class tst_MarketPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void everyRowKindBuildsInThePage();
    void rowsFollowThePagesWidth();
    void seeAllOpensTheCategoryAndBackSlidesHome();
    void backWithoutLandingAsksForTheDefault();
    void defaultLandingButtonStandsClearOfTheEdge_data();
    void defaultLandingButtonStandsClearOfTheEdge();
    void defaultLandingReplacesTheRows();
    void refreshOfTheShownLandingKeepsWhatItCan();
    void quickCategoryAnswersFillThePageOnce();
    void landingMatchesReferences();
};

void tst_MarketPage::initTestCase()
{
    registerCommandMetaTypes();
    registerWebApiMetaTypes();
    qRegisterMetaType<Inputs>("QHash<QString,QJsonValue>");
    TestSupport::useQuickAvatarDownloads();
    ThemeHandler::instance();
}

void tst_MarketPage::init()
{
    useLanguage(LanguageManager::kEnglishWord);
}

// The fixture holding every row kind builds a slider, a board with its see-all, a banner
// pair, a wide centred banner, an item bar and a board without see-all; the board of id 7
// is skipped, the default-landing button shows above the rows of landing 5.
void tst_MarketPage::everyRowKindBuildsInThePage()
{
    MarketRig rig;
    QVERIFY(rig.showLanding(QStringLiteral("5")));
    QCOMPARE(rig.recorder->payloads(CMD_GetLanding), QList<QVariant>{QStringLiteral("5")});
    QCOMPARE(rowKinds(*rig.page), kRowKinds);
    QCOMPARE(rig.page->rowLayout()->count(), kLayoutItems);
    QVERIFY(rig.page->defaultLandingButton()->isVisible());
    QCOMPARE(rig.page->pageStack()->currentIndex(), int(MarketWidget::LandingPage));

    const ImageViewSlider *slider = rowsOf<ImageViewSlider>(*rig.page).value(0);
    QCOMPARE(slider->slideCount(), 2);
    QCOMPARE(slider->slideTimer().interval(), 600 * 1000);

    const QList<ChannelSuggestionBoard *> boards = rowsOf<ChannelSuggestionBoard>(*rig.page);
    QCOMPARE(boards.at(0)->titleLabel()->text(), QStringLiteral("Suggested channels"));
    QCOMPARE(boards.at(0)->tileCount(), 6);
    QVERIFY(!boards.at(0)->seeAllButton()->isHidden());
    QCOMPARE(boards.at(1)->titleLabel()->text(), QStringLiteral("New channels"));
    QVERIFY(boards.at(1)->seeAllButton()->isHidden());
    auto *firstTile = boards.at(0)->findChild<ChannelSuggestionWidget *>();
    QCOMPARE(firstTile->subtitleLabel()->fullText(), QStringLiteral("Politics"));

    const LandingSlideShowWidget *pair = rowsOf<LandingSlideShowWidget>(*rig.page).value(0);
    QCOMPARE(pair->bannerCount(), 2);
    QTRY_COMPARE(pair->banner(0)->size(), QSize(242, 121));
    QCOMPARE(pair->banner(1)->size(), QSize(242, 121));
    QCOMPARE(pair->height(), 131);

    const int bannerRow = kRowKinds.indexOf(QStringLiteral("SimpleBannerImage")) * 2 + 1;
    QCOMPARE(rig.page->rowLayout()->itemAt(bannerRow)->alignment(), Qt::AlignCenter);

    const ItembarWidget *bar = rowsOf<ItembarWidget>(*rig.page).value(0);
    QCOMPARE(bar->height(), 80);
    const QList<SimpleBannerImage *> pictures = bar->findChildren<SimpleBannerImage *>();
    QCOMPARE(pictures.size(), 2);
    QTRY_COMPARE(pictures.at(0)->size(), QSize(140, 70));
    QCOMPARE(pictures.at(1)->size(), QSize(70, 70));

    // A click on a tile of the board runs the tile's own action.
    rig.recorder->clear();
    QTest::mouseClick(firstTile, Qt::LeftButton);
    QCOMPARE(rig.recorder->payloads(CMD_Lookup), QList<QVariant>{QStringLiteral("@channel0")});
}

// Every row is as wide as the page, and follows it: the wide banner of 40 % at 600 sizes
// its picture to 590 x 236 in a row of 600 x 246.
void tst_MarketPage::rowsFollowThePagesWidth()
{
    MarketRig rig;
    QVERIFY(rig.showLanding(QStringLiteral("5")));
    for (const QWidget *row : rig.page->rowWidgets())
        QCOMPARE(row->width(), 500);
    rig.page->resize(600, 800);
    const SimpleBannerImage *banner = rowsOf<SimpleBannerImage>(*rig.page).value(0);
    QTRY_COMPARE(banner->size(), QSize(600, 246));
    QCOMPARE(banner->targetSize(), QSize(590, 236));
    for (const QWidget *row : rig.page->rowWidgets())
        QCOMPARE(row->width(), 600);
}

// The see-all button asks for its category ("OC" with the row's id) under the loading
// sign; the category page slides in with its picture 0.4 of the width high, the tiles come
// 350 ms after the answer, and only then does the sign stop. Back slides home without a
// request, since a landing was built.
void tst_MarketPage::seeAllOpensTheCategoryAndBackSlidesHome()
{
    MarketRig rig;
    QVERIFY(rig.showLanding(QStringLiteral("5")));
    rig.recorder->clear();

    QElapsedTimer sinceAnswer;
    int tilesAtAnswer = -1;
    bool spinningAtAnswer = false;
    QObject::connect(&rig.manager, &CommandReceiver::commandResponse, rig.page.get(), [&](Command command) {
        if (command != CMD_GetCategoryItems)
            return;
        sinceAnswer.start();
        tilesAtAnswer = rig.page->categoryPage()->tileLayout()->count();
        spinningAtAnswer = rig.page->loadingSign()->isSpinning();
    });
    rowsOf<ChannelSuggestionBoard>(*rig.page).value(0)->seeAllButton()->click();
    QCOMPARE(rig.recorder->payloads(CMD_GetCategoryItems), QList<QVariant>{QStringLiteral("12")});
    QVERIFY(rig.page->loadingSign()->isSpinning());

    CategoryPageWidget *category = rig.page->categoryPage();
    QTRY_COMPARE_WITH_TIMEOUT(category->tileLayout()->count(), 5, 10000);
    const qint64 waited = sinceAnswer.elapsed();
    QCOMPARE(tilesAtAnswer, 0);
    QVERIFY(spinningAtAnswer);
    // The timer is a coarse one, up to 5 % early.
    QVERIFY2(waited >= 332, qPrintable(QString::number(waited)));
    QVERIFY(!rig.page->loadingSign()->isSpinning());
    QTRY_COMPARE(rig.page->pageStack()->currentIndex(), int(MarketWidget::CategoryPage));
    QCOMPARE(category->titleLabel()->text(), QStringLiteral("Sport channels"));
    QCOMPARE(category->banner()->size(), QSize(500, 200));

    QTRY_VERIFY(!rig.page->pageStack()->isSliding());
    category->backButton()->click();
    QTRY_COMPARE(rig.page->pageStack()->currentIndex(), int(MarketWidget::LandingPage));
    QCOMPARE(rig.recorder->count(CMD_GetLanding), 0);
    QCOMPARE(category->tileLayout()->count(), 5);
}

// A category opened before any landing row was built (from a link, or after an answer
// without rows) has nothing to go back to: back asks for the default landing under the
// sign instead.
void tst_MarketPage::backWithoutLandingAsksForTheDefault()
{
    MarketWidget page;
    CommandRecorder recorder(&page);
    ManualAnimationClock clock;
    // An answer without a landing leaves only the default-landing button, shown.
    page.processResponse(CMD_GetLanding);
    QVERIFY(!page.defaultLandingButton()->isHidden());
    QCOMPARE(page.rowLayout()->count(), 1);
    CategoryData category;
    QVERIFY(category.fromJson(fixture(kCategory, QStringLiteral("http://127.0.0.1:1/"))));
    page.processResponse(CMD_GetCategoryItems, QVariant::fromValue(category));
    clock.advanceBy(MarketWidget::kSlideMs);
    QCOMPARE(page.pageStack()->currentIndex(), int(MarketWidget::CategoryPage));
    page.categoryPage()->backButton()->click();
    QCOMPARE(recorder.payloads(CMD_GetLanding), QList<QVariant>{QStringLiteral("0")});
    QVERIFY(page.loadingSign()->isSpinning());
}

// The default-landing button asks for landing 0; its answer replaces every row of landing
// 5 (rows and their room alike, so the layout does not grow) and hides the button. Asking
// again for the stored landing only stops the sign.
void tst_MarketPage::defaultLandingButtonStandsClearOfTheEdge_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Persian: at the right edge") << LanguageManager::kDefaultWord;
    QTest::newRow("English: at the left edge") << LanguageManager::kEnglishWord;
}

// The default-landing button stands at the page's leading edge, where the side panel ends;
// its text keeps clear of that edge, so no letter loses its stroke there.
void tst_MarketPage::defaultLandingButtonStandsClearOfTheEdge()
{
    QFETCH(QString, language);
    useLanguage(language);
    MarketWidget page;
    page.resize(500, 300);
    page.processResponse(CMD_GetLanding);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QtMaterialFlatButton *button = page.defaultLandingButton();
    QVERIFY(button->isVisible());
    const QImage drawn = WidgetPixels::render(page);
    const QRect area(button->mapTo(&page, QPoint(0, 0)), button->size());
    const bool rightEdge = language == LanguageManager::kDefaultWord;
    QCOMPARE(rightEdge ? area.right() : area.left(), rightEdge ? page.width() - 1 : 0);
    // The page's own ground, far from the button.
    const QColor ground = drawn.pixelColor(page.width() / 2, page.height() - 2);
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (drawn.pixelColor(x, y) == ground)
                continue;
            ++inked;
            const int fromEdge = rightEdge ? page.width() - 1 - x : x;
            QVERIFY2(fromEdge >= 5, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(inked > 0);
    useLanguage(LanguageManager::kEnglishWord);
}

void tst_MarketPage::defaultLandingReplacesTheRows()
{
    MarketRig rig;
    QVERIFY(rig.showLanding(QStringLiteral("5")));
    QList<QPointer<QWidget>> first;
    for (QWidget *row : rig.page->rowWidgets())
        first << row;

    rig.page->defaultLandingButton()->click();
    QCOMPARE(rig.recorder->payloads(CMD_GetLanding).last(), QVariant(QStringLiteral("0")));
    QVERIFY(rig.page->loadingSign()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(rig.page->defaultLandingButton()->isHidden(), 10000);
    QVERIFY(!rig.page->loadingSign()->isSpinning());
    QCOMPARE(rowKinds(*rig.page), kRowKinds);
    QCOMPARE(rig.page->rowLayout()->count(), kLayoutItems);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget> &row : qAsConst(first))
        QVERIFY(row.isNull());

    const QList<QWidget *> second = rig.page->rowWidgets();
    rig.page->showDefaultLanding();
    QCOMPARE(rig.recorder->count(CMD_GetLanding), 3);
    QVERIFY(!rig.page->loadingSign()->isSpinning());
    QCOMPARE(rig.page->rowWidgets(), second);
}

// The hourly refresh of the shown landing keeps every row read again unchanged and the
// board with its tiles, changing only what changed; a row of new content is built anew,
// a row no longer sent goes, and the layout holds each row with its room as a first build.
void tst_MarketPage::refreshOfTheShownLandingKeepsWhatItCan()
{
    MarketWidget page;
    page.resize(500, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QJsonObject json = fixture(kLanding, QStringLiteral("http://127.0.0.1:1/"));
    LandingData first;
    QVERIFY(first.fromJson(json));
    page.processResponse(CMD_GetLanding, QVariant::fromValue(first));
    const QList<QWidget *> before = page.rowWidgets();
    auto *board = rowsOf<ChannelSuggestionBoard>(page).value(0);
    QList<QWidget *> tiles;
    for (int i = 0; i < board->tileCount(); ++i)
        tiles << board->tileAt(i);
    QCOMPARE(tiles.size(), 6);

    // The first board loses its see-all and its last tile and renames its second; the wide
    // banner shows another picture; the item bar is no longer sent.
    QJsonArray rows = json.value(QStringLiteral("Rows")).toArray();
    QJsonObject boardRow = rows.at(1).toObject();
    QJsonArray items = boardRow.value(QStringLiteral("Items")).toArray();
    items.removeLast();
    QJsonObject renamed = items.at(1).toObject();
    renamed.insert(QStringLiteral("ti"), QStringLiteral("  Baking  "));
    items.replace(1, renamed);
    boardRow.insert(QStringLiteral("Items"), items);
    boardRow.insert(QStringLiteral("hm"), 0);
    rows.replace(1, boardRow);
    QJsonObject bannerRow = rows.at(4).toObject();
    const QJsonObject otherPicture{{QStringLiteral("im"), QStringLiteral("http://127.0.0.1:1/other.png")}};
    bannerRow.insert(QStringLiteral("Items"), QJsonArray{otherPicture});
    rows.replace(4, bannerRow);
    rows.removeAt(5);
    json.insert(QStringLiteral("Rows"), rows);
    LandingData refreshed;
    QVERIFY(refreshed.fromJson(json));
    QPointer<QWidget> oldBanner = before.at(3);
    QPointer<QWidget> oldBar = before.at(4);
    QPointer<QWidget> lastTile = tiles.last();
    page.processResponse(CMD_GetLanding, QVariant::fromValue(refreshed));

    QStringList kinds = kRowKinds;
    kinds.removeAt(4);
    QCOMPARE(rowKinds(page), kinds);
    QCOMPARE(page.rowLayout()->count(), 1 + 2 * kinds.size());
    const QList<QWidget *> after = page.rowWidgets();
    QCOMPARE(after.at(0), before.at(0));
    QCOMPARE(after.at(1), before.at(1));
    QCOMPARE(after.at(2), before.at(2));
    QVERIFY(after.at(3) != before.at(3));
    QCOMPARE(page.rowLayout()->itemAt(7)->alignment(), Qt::AlignCenter);
    QCOMPARE(after.at(4), before.at(5));
    QCOMPARE(board->tileCount(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(board->tileAt(i), tiles.at(i));
    QCOMPARE(static_cast<ChannelSuggestionWidget *>(board->tileAt(1))->titleLabel()->fullText(),
             QStringLiteral("Baking"));
    QVERIFY(board->seeAllButton()->isHidden());
    for (QWidget *row : after)
        QCOMPARE(row->width(), 500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldBanner.isNull());
    QVERIFY(oldBar.isNull());
    QVERIFY(lastTile.isNull());
}

// A second category answer within the tiles' delay replaces the first: its tiles are added
// once, never on top of the first's.
void tst_MarketPage::quickCategoryAnswersFillThePageOnce()
{
    MarketWidget page;
    CategoryData category;
    QVERIFY(category.fromJson(fixture(kCategory, QStringLiteral("http://127.0.0.1:1/"))));
    page.processResponse(CMD_GetCategoryItems, QVariant::fromValue(category));
    page.processResponse(CMD_GetCategoryItems, QVariant::fromValue(category));
    QTRY_COMPARE_WITH_TIMEOUT(page.categoryPage()->tileLayout()->count(), 5, 5000);
    QTest::qWait(MarketWidget::kCategoryTilesDelayMs);
    QCOMPARE(page.categoryPage()->tileLayout()->count(), 5);
    QCOMPARE(page.categoryPage()->findChildren<BannerImage *>().size(), 1);
}

// Under a real X server the fixture landing and its first board's category page, every
// picture arrived and nothing moving, look as the committed references, in English and in
// Persian (mirrored). Taken in a child;
// KELVANI_MARKET_SCREENSHOTS=update writes them anew.
void tst_MarketPage::landingMatchesReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        // The child's databases in a data folder of its own: this process holds the locks of
        // its own (settings, file records) for as long as it runs.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QProcessEnvironment variables;
        variables.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        variables.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x1600x24 -dpi 96"),
                                                              QStringLiteral("compare"), variables);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    const QList<QPair<QString, QString>> languages{{LanguageManager::kEnglishWord, QStringLiteral("en")},
                                                    {LanguageManager::kDefaultWord, QStringLiteral("fa")}};
    for (const auto &language : languages) {
        useLanguage(language.first);
        // Hover veils, the slider's scrolling and the stack's slide move only on this clock,
        // and the pointer stays off the page.
        ManualAnimationClock clock;
        QCursor::setPos(1279, 1599);
        MarketRig rig(language.second == QLatin1String("fa"));
        rig.page->setStyleSheet(ThemeHandler::instance()->styleSheet());
        rig.page->move(0, 0);
        QVERIFY(rig.showLanding(QStringLiteral("5")));
        // Ten minutes a slide: the first one shows.
        QCOMPARE(rowsOf<ImageViewSlider>(*rig.page).value(0)->slideTimer().interval(), 600 * 1000);
        QVERIFY2(QTest::qWaitFor([&rig] { return rig.missingPictures().isEmpty(); }, 10000),
                 qPrintable(rig.missingPictures()));
        rig.page->resize(500, rig.page->rowLayout()->parentWidget()->sizeHint().height());
        clock.advanceBy(1000);
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("landing-%1").arg(language.second);
        if (!ScreenshotReference::matches(rig.page->grab().toImage(), references, name, mode == "update"))
            mismatches << name;

        // The first board's category, slid in: its header picture over its tiles.
        rig.page->resize(500, 400);
        rowsOf<ChannelSuggestionBoard>(*rig.page).value(0)->seeAllButton()->click();
        CategoryPageWidget *category = rig.page->categoryPage();
        QVERIFY(QTest::qWaitFor([category] { return category->tileLayout()->count() == 5; }, 10000));
        clock.advanceBy(1000);
        QVERIFY2(QTest::qWaitFor([&rig] { return rig.missingPictures().isEmpty(); }, 10000),
                 qPrintable(rig.missingPictures()));
        QCOMPARE(rig.page->pageStack()->currentIndex(), int(MarketWidget::CategoryPage));
        QVERIFY(!rig.page->pageStack()->isSliding());
        QCoreApplication::processEvents();
        const QString categoryName = QStringLiteral("category-%1").arg(language.second);
        if (!ScreenshotReference::matches(rig.page->grab().toImage(), references, categoryName, mode == "update"))
            mismatches << categoryName;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_MarketPage)
#include "tst_marketpage.moc"
