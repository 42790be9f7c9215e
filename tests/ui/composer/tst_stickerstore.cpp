#include "ComposerTestSupport.h"

#include "bubbles/ProgressCircle.h"
#include "composer/BannerLoaderWidget.h"
#include "composer/BannersWidget.h"
#include "composer/StickerEmojiPopUp.h"
#include "stickershop/StickerMarketPackageList.h"
#include "stickershop/StickerMarketStickerPackageItem.h"
#include "stickershop/StickerMarketWidget.h"
#include "stickershop/StickerPackageInfoContentWidget.h"
#include "stickershop/StickerPackageInfoPage.h"
#include "stickershop/StickerPackageInfoTitleWidget.h"
#include "stickershop/StickerThumbnailViewer.h"
#include "stickershop/StickerPackageInfoHeaderWidget.h"
#include "composer/StickersWidget.h"
#include "files/DownloadManager.h"
#include "kit/PopUpWarning.h"
#include "kit/ThemeHandler.h"
#include "kit/WaitingSpinnerWidget.h"
#include "managers/stickers/StickerManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/sticker/StickerMetaTypes.h"
#include "support/ManualAnimationClock.h"
#include "support/ScreenshotReference.h"
#include "support/StickerServerRig.h"
#include "support/StickerZip.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "text/EmojiManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server; set it to "update" when running
// that child by hand to write the references anew.
const char kScreenshotVariable[] = "KELVANI_STICKERSTORE_SCREENSHOTS";
constexpr int kShotSettleMs = 5000;
constexpr int kServerWaitMs = 20000;
const QString kSecondBanner = QStringLiteral("banners/b2.png");

// The catalogue's pictures, one colour per package so that rows tell apart.
QColor colourOf(int number)
{
    return QColor::fromHsv((number * 47) % 360, 160, 220);
}

QByteArray picture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), colour.darker(160));
    painter.end();
    return WidgetPixels::encoded(image);
}

bool hasPicture(const QLabel *label)
{
    return !label->pixmap(Qt::ReturnByValue).isNull();
}

} // namespace

// The sticker market and the package page on the real sticker manager and the local sticker
// server, answers routed as the main window routes them: the lists fill from the catalogue,
// a package downloads with progress, installs into the picker and is removed again; and
// their looks in both languages against committed screenshots.
class tst_StickerStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void packageGoesFromMarketIntoPickerAndOut();
    void screenshotsMatchReferences();

private:
    // The market, the page and the picker made anew and wired to the sticker manager.
    void makeStore();
    void route(Command command, const QVariant &answer);
    void showMarket();
    // Opens the market and waits until both first pages and the banner are drawn.
    void openAndWaitForPictures();
    void openPackage(int row);

    std::unique_ptr<StickerServerRig> m_rig;
    std::unique_ptr<ManualAnimationClock> m_clock;
    StickerManager *m_manager = nullptr;
    StickerMarketWidget *m_market = nullptr;
    StickerPackageInfoPage *m_page = nullptr;
    StickerEmojiPopUp *m_picker = nullptr;
    // The button's value after each progress report.
    QList<int> m_progressShown;
};

void tst_StickerStore::initTestCase()
{
    registerCommandMetaTypes();
    registerStickerMetaTypes();
    EmojiManager::instance()->initTable();
    m_rig = std::make_unique<StickerServerRig>();
    QVERIFY(m_rig->isReady());
    for (int n = 1; n <= StickerTestService::kPackageCount; ++n) {
        const QByteArray id = "p" + QByteArray::number(n);
        m_rig->server.setRoute("/thumbnails/" + id, ScriptedReply::file(picture(QSize(64, 64), colourOf(n)), id + ".png"));
        m_rig->server.setRoute("/sheets/" + id + ".png",
                               ScriptedReply::file(picture(QSize(400, 300), colourOf(n).lighter(130)), id + ".png"));
    }
    m_rig->server.setRoute("/banners/b1.png", ScriptedReply::file(picture(QSize(600, 200), QColor(0x42, 0x85, 0xf4)), "b1.png"));
    m_rig->server.setRoute("/" + kSecondBanner.toUtf8(),
                           ScriptedReply::file(picture(QSize(600, 200), QColor(0xf4, 0xb4, 0x00)), "b2.png"));
    for (int n = 1; n <= 3; ++n)
        m_rig->service.setArchive(QStringLiteral("p%1").arg(n), StickerZip::package(QStringLiteral("p%1").arg(n), 4, 2048));
    DownloadTiming timing;
    timing.retryMs = 50;
    DownloadManager::stickerInstance()->setTiming(timing);
    m_manager = StickerManager::instance();
    connect(m_manager, &CommandReceiver::commandResponse, this, &tst_StickerStore::route, Qt::QueuedConnection);
}

void tst_StickerStore::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_StickerStore::cleanup()
{
    PopUpWarning::deleteInstance();
    StickerMarketWidget::deleteInstance();
    StickerPackageInfoPage::deleteInstance();
    delete m_picker;
    m_market = nullptr;
    m_page = nullptr;
    m_picker = nullptr;
    m_clock.reset();
}

void tst_StickerStore::cleanupTestCase()
{
    StickerManager::deleteInstance();
    m_rig.reset();
}

void tst_StickerStore::makeStore()
{
    m_market = StickerMarketWidget::instance();
    m_page = StickerPackageInfoPage::instance();
    m_picker = StickerEmojiPopUp::instance();
    const QString styleSheet = ThemeHandler::instance()->styleSheet();
    m_market->setStyleSheet(styleSheet);
    m_page->setStyleSheet(styleSheet);
    connect(m_market, &StickerMarketWidget::command, m_manager, &StickerManager::processCommand);
    connect(m_page, &StickerPackageInfoPage::download, m_manager,
            [this](const QString &id) { m_manager->processCommand(CMD_StickerPackageDownload, id); });
    connect(m_page, &StickerPackageInfoPage::cancel, m_manager,
            [this](const QString &id) { m_manager->processCommand(CMD_StickerCancelDownload, id); });
    connect(m_page, &StickerPackageInfoPage::uninstall, m_manager,
            [this](const QString &id) { m_manager->processCommand(CMD_StickerUninstall, id); });
}

// The rows of the main window's answer dispatch that reach the sticker pages and the picker.
void tst_StickerStore::route(Command command, const QVariant &answer)
{
    if (!m_market)
        return;
    switch (command) {
    case CMD_StickerBanners:
    case CMD_StickerPackages:
        m_market->commandResponse(command, answer);
        break;
    case CMD_StickerPackageInfo:
        m_page->setPackageInfo(answer.value<StickerPackageInfoAndInstallationData>());
        break;
    case CMD_StickerDownloadProgress: {
        const auto pair = answer.value<StickerPackageDownloadPair>();
        m_page->setDownloadProgress(pair.packageId(), pair.total(), pair.downloaded());
        m_progressShown << m_page->content()->downloadButton()->value();
        break;
    }
    case CMD_StickerInstalled:
        m_page->installCompleted(answer.toString());
        break;
    case CMD_StickerPackageAdded:
        m_picker->addPackage(answer.value<StickerGroup>());
        break;
    case CMD_StickerUninstall:
        m_picker->removePackage(answer.toString());
        break;
    default:
        break;
    }
}

void tst_StickerStore::showMarket()
{
    m_market->resize(StickerMarketWidget::kBaseWidth, StickerMarketWidget::kBaseHeight);
    m_market->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_market));
}

void tst_StickerStore::openAndWaitForPictures()
{
    m_market->openMarket();
    StickerMarketPackageList *lists[] = {m_market->newList(), m_market->bestList()};
    for (StickerMarketPackageList *list : lists)
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), StickerMarketPackageList::kPageSize, kServerWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_market->banners()->banners().size(), 1, kServerWaitMs);
    const auto drawn = [this] {
        const auto rows = m_market->newList()->rows();
        return hasPicture(m_market->banners()->banners().first())
            && std::all_of(rows.cbegin(), rows.cend(),
                           [](const StickerMarketStickerPackageItem *row) { return hasPicture(row->thumbnailLabel()); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawn(), kServerWaitMs);
    QVERIFY(!m_market->loadingSign()->isSpinning());
}

void tst_StickerStore::openPackage(int row)
{
    QTest::mouseClick(m_market->newList()->rows().at(row), Qt::LeftButton);
    QVERIFY(m_page->isVisible());
    const QString title = QStringLiteral("Package %1").arg(row + 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->titleWidget()->title()->text(), title, kServerWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(hasPicture(m_page->content()->sheetLabel())
                                     && hasPicture(m_page->content()->header()->thumbnail()),
                             kServerWaitMs);
}

// The market lists the server's catalogue, newest and most downloaded, and pages the best
// list to its end (30 packages: a full page, then a short one). A package opened from a row
// downloads with progress between 1 and 98, installs (full circle) and shows in the
// picker's sticker panel; removing it, once confirmed, takes it out of the panel again.
void tst_StickerStore::packageGoesFromMarketIntoPickerAndOut()
{
    makeStore();
    showMarket();
    openAndWaitForPictures();
    QCOMPARE(m_market->newList()->rows().first()->titleLabel()->text(), QStringLiteral("Package 1"));

    m_market->bestStickersClicked();
    QScrollBar *bar = m_market->bestList()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTRY_COMPARE_WITH_TIMEOUT(m_market->bestList()->rowCount(), StickerTestService::kPackageCount, kServerWaitMs);
    QVERIFY(m_market->bestList()->hasEnded());
    m_market->newStickersClicked();

    openPackage(1);
    ProgressCircle *button = m_page->content()->downloadButton();
    QCOMPARE(button->value(), 0);
    m_progressShown.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(button->value(), 100, kServerWaitMs);
    QVERIFY(!m_progressShown.isEmpty());
    QVERIFY(std::all_of(m_progressShown.cbegin(), m_progressShown.cend(), [](int v) { return v >= 1 && v <= 98; }));
    QTRY_COMPARE(m_picker->stickersWidget()->packageIds(), QList<QString>{QStringLiteral("p2")});

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_page->content()->dialogManager()->popup(), PopUpWarning::instance());
    PopUpWarning::instance()->yesButtonPressed();
    QCOMPARE(button->value(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_picker->stickersWidget()->packageIds().isEmpty(), kServerWaitMs);
    QVERIFY(m_manager->installedPackageList().isEmpty());
}

// Under a real X server the market (its lists, the switch and a banner), the carousel in the
// middle of a slide and the package page waiting, not installed, downloading and installed
// look as the committed references, in English and in Persian. The pictures are taken in a
// child; the busy sign's turning lines are covered, as they never stand still.
void tst_StickerStore::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    if (mode.isEmpty()) {
        // The child opens the same databases as this process, whose locks it cannot take:
        // it gets folders of its own.
        QTemporaryDir folders;
        QProcessEnvironment own;
        for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = folders.filePath(QLatin1String(variable));
            QDir().mkpath(folder);
            own.insert(QLatin1String(variable), folder);
        }
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"), own);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const bool update = mode == "update";
    QStringList mismatches;
    const auto check = [&](const QString &name, QWidget *widget, const QRect &area) {
        // Repaints still in flight on a busy machine settle within moments: a shot that
        // differs is taken again for a while before it counts as a mismatch.
        QElapsedTimer settling;
        settling.start();
        bool same = false;
        for (bool first = true;; first = false) {
            if (!first)
                QTest::qWait(100);
            QImage shot = widget->grab(area).toImage();
            for (const WaitingSpinnerWidget *sign : widget->findChildren<WaitingSpinnerWidget *>()) {
                if (!sign->isVisible())
                    continue;
                QPainter painter(&shot);
                painter.fillRect(QRect(sign->mapTo(widget, QPoint(0, 0)) - area.topLeft(), sign->size()), Qt::magenta);
            }
            same = ScreenshotReference::matches(shot, references, name, update);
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
        m_clock = std::make_unique<ManualAnimationClock>();
        makeStore();
        showMarket();
        openAndWaitForPictures();
        check(QStringLiteral("market-%1").arg(language.second), m_market, m_market->rect());

        StickerBanner second;
        second.setBannerId(QStringLiteral("b2"));
        second.setLocationUrl(m_rig->server.baseUrl() + kSecondBanner);
        m_market->commandResponse(CMD_StickerBanners, QVariant::fromValue(QList<StickerBanner>{second}));
        QTRY_VERIFY_WITH_TIMEOUT(hasPicture(m_market->banners()->banners().last()), kServerWaitMs);
        m_market->banners()->slideOne();
        m_clock->advanceBy(48);
        check(QStringLiteral("carousel-%1").arg(language.second), m_market, m_market->banners()->geometry());

        QTest::mouseClick(m_market->newList()->rows().at(2), Qt::LeftButton);
        check(QStringLiteral("page-%1-waiting").arg(language.second), m_market, m_market->rect());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->titleWidget()->title()->text(), QStringLiteral("Package 3"), kServerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(hasPicture(m_page->content()->sheetLabel())
                                         && hasPicture(m_page->content()->header()->thumbnail()),
                                 kServerWaitMs);
        check(QStringLiteral("page-%1-available").arg(language.second), m_market, m_market->rect());
        m_page->setDownloadProgress(QStringLiteral("p3"), 1000, 400);
        m_clock->advanceBy(ProgressCircle::kValueAnimationMs + 16);
        check(QStringLiteral("page-%1-downloading").arg(language.second), m_market, m_market->rect());
        m_page->installCompleted(QStringLiteral("p3"));
        m_clock->advanceBy(ProgressCircle::kValueAnimationMs + 16);
        check(QStringLiteral("page-%1-installed").arg(language.second), m_market, m_market->rect());
        cleanup();
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_StickerStore)
#include "tst_stickerstore.moc"
