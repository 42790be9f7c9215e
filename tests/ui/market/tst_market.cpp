#include "files/DownloadManager.h"
#include "files/StaticFile.h"
#include "kit/ThemeHandler.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "market/BannerImage.h"
#include "market/ImageViewSlider.h"
#include "market/MarketActionHandler.h"
#include "MarketTestSupport.h"
#include "network/ServiceEndpoints.h"
#include "support/LogCapture.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QScroller>
#include <QtTest>

namespace {

QByteArray png(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Left half red, right half blue.
QImage halves(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    }
    return image;
}

} // namespace

using MarketTest::ActionLog;
using MarketTest::hover;
using MarketTest::mouse;

// Stands in for the desktop's browser: every address the market opens lands here.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

class tst_Market : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void actionsReachTheCoreOrTheDesktop_data();
    void actionsReachTheCoreOrTheDesktop();
    void loadingSignHasTheMarketLook();
    void roundedPictureKeepsItsOwnSize();
    void downloadedPictureReplacesTheSign();
    void oversizedPictureIsNeverDecoded();
    void bannerWithoutUrlStaysHiddenAndAsksNothing();
    void clicksRunTheBannersAction_data();
    void clicksRunTheBannersAction();
    void sliderSizesFollowItsWidth();
    void slideShowGoesBackAndForth();
    void singleSlideNeverMoves();

private:
    QString url(const QByteArray &path) const { return server->baseUrl() + path.mid(1); }

    UrlSink sink;
    TestHttpServer *server = nullptr;
    FileDownloadTestService *files = nullptr;
};

void tst_Market::initTestCase()
{
    // Failed pictures fail at once: a banner keeps its sign either way.
    DownloadTiming quick;
    quick.retryMs = 10;
    quick.maxRetries = 0;
    DownloadManager::avatarThumbnailInstance()->setTiming(quick);
    ThemeHandler::instance();
    for (const char *scheme : {"http", "https", "file", "smb", "javascript", "market"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "open");
}

void tst_Market::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "file", "smb", "javascript", "market"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void tst_Market::init()
{
    // The test server plays the web API, whose landing pages name their pictures on it.
    qputenv(ServiceEndpoints::kWebApiUrlVariable, "http://127.0.0.1/");
    server = new TestHttpServer(this);
    QVERIFY(server->startPlain());
    files = new FileDownloadTestService(server);
    sink.opened.clear();
}

void tst_Market::cleanup()
{
    delete files;
    delete server;
}

// Each code does its one thing: page requests put the loading sign up first, lookups go
// to the core, web addresses open in the desktop's browser only for http and https (any
// other scheme the server may send opens nothing and leaves a warning), codes match
// exactly and "NONE" or an unknown code does nothing.
void tst_Market::actionsReachTheCoreOrTheDesktop_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("refused");
    const QStringList none;
    QTest::newRow("OC asks for the category") << "OC" << "12" << QStringList{"sign", "CMD_GetCategoryItems 12"} << none << false;
    QTest::newRow("OL asks for the landing") << "OL" << "3" << QStringList{"sign", "CMD_GetLanding 3"} << none << false;
    QTest::newRow("L previews") << "L" << "@k" << QStringList{"CMD_LookupForPreview @k"} << none << false;
    QTest::newRow("J looks up") << "J" << "@k" << QStringList{"CMD_Lookup @k"} << none << false;
    QTest::newRow("lower-case oc does nothing") << "oc" << "12" << none << none << false;
    QTest::newRow("empty code does nothing") << "" << "12" << none << none << false;
    QTest::newRow("NONE does nothing") << "NONE" << "12" << none << none << false;
    QTest::newRow("https opens") << "OU" << "https://example.org/a?b=1" << none
                                 << QStringList{"https://example.org/a?b=1"} << false;
    QTest::newRow("http in capitals opens") << "OU" << "HTTP://Example.org/" << none
                                            << QStringList{"http://example.org/"} << false;
    QTest::newRow("file opens nothing") << "OU" << "file:///etc/passwd" << none << none << true;
    QTest::newRow("smb opens nothing") << "OU" << "smb://host/share" << none << none << true;
    QTest::newRow("javascript opens nothing") << "OU" << "javascript:alert(1)" << none << none << true;
    QTest::newRow("custom scheme opens nothing") << "OU" << "market://x" << none << none << true;
    QTest::newRow("empty address opens nothing") << "OU" << "" << none << none << true;
}

void tst_Market::actionsReachTheCoreOrTheDesktop()
{
    QFETCH(QString, action);
    QFETCH(QString, argument);
    QFETCH(QStringList, done);
    QFETCH(QStringList, opened);
    QFETCH(bool, refused);
    ActionLog log;
    LogCapture capture(Logger::Warning);
    MarketActionHandler::instance()->doAction(action, argument);
    QCOMPARE(log.lines, done);
    QCOMPARE(sink.opened, opened);
    QCOMPARE(capture.linesWith(QStringLiteral("not a web address")).size(), refused ? 1 : 0);
}

// Every market widget shows the same sign: the kit's spinner with the market's settings,
// which neither centres itself nor disables its owner, and hides when stopped.
void tst_Market::loadingSignHasTheMarketLook()
{
    BannerImage banner(url("/market/never.png"), QSize(200, 100), nullptr, 10, 3);
    WaitingSpinnerWidget *sign = banner.loadingSign();
    QCOMPARE(sign->roundness(), 100.0);
    QCOMPARE(sign->minimumTrailOpacity(), 15.0);
    QCOMPARE(sign->trailFadePercentage(), 70.0);
    QCOMPARE(sign->numberOfLines(), 12);
    QCOMPARE(sign->lineLength(), 6);
    QCOMPARE(sign->lineWidth(), 6);
    QCOMPARE(sign->innerRadius(), 12);
    QCOMPARE(sign->revolutionsPerSecond(), 3.0);
    QCOMPARE(sign->color(), ThemeHandler::instance()->getColor(QStringLiteral("primary_color")));
    QCOMPARE(sign->size(), QSize(36, 36));
    QVERIFY(sign->isSpinning());
    QCOMPARE(sign->pos(), QPoint(100 - 18, 50 - 18));
    QVERIFY(banner.isEnabled());
    banner.setBannerSize(QSize(300, 120));
    QCOMPARE(sign->pos(), QPoint(150 - 18, 60 - 18));
    banner.hideLoadingSign();
    QVERIFY(!sign->isSpinning());
    QVERIFY(sign->isHidden());
}

// A 1000 x 500 picture with inset 3 and radius 10 becomes a canvas of its own size with a
// rounded rectangle of 994 x 494 at (3, 3), filled from the picture scaled to 997 x 497,
// and the whole picture fills it at a fractional screen ratio too; the banner shows it
// rescaled to its size.
void tst_Market::roundedPictureKeepsItsOwnSize()
{
    const QImage canvas = BannerImage::roundedCanvas(halves(QSize(1000, 500)), 3, 10, 1.0).toImage();
    QCOMPARE(canvas.size(), QSize(1000, 500));
    const auto alpha = [&canvas](int x, int y) { return qAlpha(canvas.pixel(x, y)); };
    QCOMPARE(alpha(2, 250), 0);
    QCOMPARE(alpha(3, 250), 255);
    QCOMPARE(alpha(996, 250), 255);
    QCOMPARE(alpha(997, 250), 0);
    QCOMPARE(alpha(250, 2), 0);
    QCOMPARE(alpha(250, 3), 255);
    QCOMPARE(alpha(250, 496), 255);
    QCOMPARE(alpha(250, 497), 0);
    QCOMPARE(alpha(4, 4), 0);        // the rounded corner
    QCOMPARE(alpha(13, 13), 255);
    QCOMPARE(canvas.pixelColor(497, 250), QColor(Qt::red));   // unscaled, 499 would still be red
    QCOMPARE(canvas.pixelColor(499, 250), QColor(Qt::blue));

    // At a screen ratio of 1.5 the texture has 1.5 times the pixels but the same extent:
    // the halves still meet in the middle and the whole picture fills the rectangle.
    const QImage scaled = BannerImage::roundedCanvas(halves(QSize(1000, 500)), 3, 10, 1.5).toImage();
    QCOMPARE(scaled.size(), QSize(1000, 500));
    QCOMPARE(scaled.pixelColor(490, 250), QColor(Qt::red));
    QCOMPARE(scaled.pixelColor(510, 250), QColor(Qt::blue));
    QCOMPARE(scaled.pixelColor(990, 250), QColor(Qt::blue));

    BannerImage banner(url("/market/never.png"), QSize(250, 125), nullptr, 10, 3);
    banner.imageReady(halves(QSize(1000, 500)));
    QCOMPARE(banner.preparedPicture().size(), QSize(1000, 500));
    QCOMPARE(banner.pixmap(Qt::ReturnByValue).size(), QSize(250, 125));
    banner.setBannerSize(QSize(400, 200));
    QCOMPARE(banner.size(), QSize(400, 200));
    QCOMPARE(banner.pixmap(Qt::ReturnByValue).size(), QSize(400, 200));
    QCOMPARE(banner.preparedPicture().size(), QSize(1000, 500));
}

// A banner turns its sign until the picture arrives through the file facade, then shows the
// rounded picture and carries the local file's path as its id.
void tst_Market::downloadedPictureReplacesTheSign()
{
    files->addFile("/market/slide.png", png(halves(QSize(300, 150))), "slide.png");
    BannerImage banner(url("/market/slide.png"), QSize(120, 60), nullptr, 10, 3);
    QVERIFY(banner.loadingSign()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(!banner.preparedPicture().isNull(), 10000);
    QVERIFY(!banner.loadingSign()->isSpinning());
    QCOMPARE(banner.preparedPicture().size(), QSize(300, 150));
    QVERIFY(QFileInfo::exists(banner.id()));
    QCOMPARE(banner.size(), QSize(120, 60));
}

// A picture whose header names more pixels than the facade allows is refused before any
// pixel memory is taken; the banner keeps waiting with its sign.
void tst_Market::oversizedPictureIsNeverDecoded()
{
    QImage huge(8000, 7000, QImage::Format_Mono);
    huge.fill(0);
    files->addFile("/market/huge.png", png(huge), "huge.png");
    huge = QImage();
    LogCapture capture(Logger::Warning);
    BannerImage banner(url("/market/huge.png"), QSize(120, 60), nullptr, 10, 3);
    QTRY_COMPARE_WITH_TIMEOUT(capture.linesWith(QStringLiteral("8000 x 7000 pixels")).size(), 1, 10000);
    QCoreApplication::processEvents();
    QVERIFY(banner.preparedPicture().isNull());
    QVERIFY(banner.loadingSign()->isSpinning());
}

// A banner without an address is never shown and asks the server for nothing.
void tst_Market::bannerWithoutUrlStaysHiddenAndAsksNothing()
{
    QWidget page;
    BannerImage banner(QString(), QSize(120, 60), &page, 10, 3);
    page.show();
    QTest::qWait(100);
    QVERIFY(banner.isHidden());
    QVERIFY(!banner.isVisible());
    QVERIFY(server->requests().isEmpty());
    QVERIFY(banner.findChild<StaticFile *>() == nullptr);
}

// A clickable banner shows the hand and a ripple; a release inside runs the action (also
// "NONE", which the handler ignores), a release outside runs nothing.
void tst_Market::clicksRunTheBannersAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("OC") << "OC" << true << QStringList{"sign", "CMD_GetCategoryItems 12"};
    QTest::newRow("NONE") << "NONE" << false << QStringList();
    QTest::newRow("empty") << "" << false << QStringList();
}

void tst_Market::clicksRunTheBannersAction()
{
    QFETCH(QString, action);
    QFETCH(bool, clickable);
    QFETCH(QStringList, done);
    ActionLog log;
    BannerImage banner(url("/market/never.png"), QSize(200, 100), nullptr, 10, 3);
    banner.setAction(action, QStringLiteral("12"));
    QSignalSpy clicks(&banner, &BannerImage::onClick);
    QCOMPARE(banner.isClickable(), clickable);

    hover(&banner, true);
    QCOMPARE(banner.cursor().shape(), clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    mouse(&banner, QEvent::MouseButtonPress, QPoint(50, 50));
    QCOMPARE(banner.rippleOverlay()->ripples().size(), clickable ? 1 : 0);
    mouse(&banner, QEvent::MouseButtonRelease, QPoint(250, 50));
    QCOMPARE(clicks.size(), 0);
    QVERIFY(log.lines.isEmpty());

    mouse(&banner, QEvent::MouseButtonPress, QPoint(50, 50));
    mouse(&banner, QEvent::MouseButtonRelease, QPoint(200, 100));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(log.lines, done);
    hover(&banner, false);
    QCOMPARE(banner.cursor().shape(), Qt::ArrowCursor);
}

// A slider 600 wide is 600 x 300 with slides of 588 x 288; the third slide lies at 1176.
void tst_Market::sliderSizesFollowItsWidth()
{
    ImageViewSlider slider;
    for (int i = 0; i < 3; ++i)
        slider.addSlide(url("/market/never.png"), QStringLiteral("OC"), QStringLiteral("12"));
    slider.resize(600, 100);   // the slider takes its own height
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QCOMPARE(slider.size(), QSize(600, 300));
    QCOMPARE(slider.slideSize(), QSize(588, 288));
    QCOMPARE(slider.slide(2)->size(), QSize(588, 288));
    slider.goToSlide(2);
    QCOMPARE(slider.scroller()->finalPosition(), QPointF(1176, 0));
    QCOMPARE(slider.indicator(2)->property("state").toString(), QStringLiteral("Active"));
    QCOMPARE(slider.indicator(0)->property("state").toString(), QStringLiteral("Deactive"));
}

// Three slides at 4000 ms go 0, 1, 2, 1, 0, 1; a click on the third indicator jumps there
// and the next step comes a full interval after the click.
void tst_Market::slideShowGoesBackAndForth()
{
    ImageViewSlider slider;
    slider.setInterval(4000);
    for (int i = 0; i < 3; ++i)
        slider.addSlide(url("/market/never.png"), QStringLiteral("OC"), QStringLiteral("12"));
    slider.resize(600, 300);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QVERIFY(slider.slideTimer().isActive());
    QCOMPARE(slider.slideTimer().interval(), 4000);
    QList<int> shown{slider.currentIndex()};
    for (int step = 0; step < 5; ++step) {
        QMetaObject::invokeMethod(&slider, "timerTimeOut");
        shown << slider.currentIndex();
    }
    QCOMPARE(shown, (QList<int>{0, 1, 2, 1, 0, 1}));

    slider.goToSlide(0);
    // The timer is a coarse one, up to 5 % off: the margins allow for it.
    QTest::qWait(800);
    QVERIFY(slider.slideTimer().remainingTime() < 3500);
    mouse(slider.indicator(2), QEvent::MouseButtonRelease, QPoint(1, 1));
    QCOMPARE(slider.currentIndex(), 2);
    QVERIFY(slider.slideTimer().remainingTime() > 3700);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(slider.indicator(i)->property("state").toString(), QString::fromLatin1(i == 2 ? "Active" : "Deactive"));
}

// One slide: no show, arrows on hover that keep it where it is.
void tst_Market::singleSlideNeverMoves()
{
    ImageViewSlider slider;
    slider.addSlide(url("/market/never.png"), QStringLiteral("OC"), QStringLiteral("12"));
    slider.resize(600, 300);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QVERIFY(!slider.slideTimer().isActive());
    QVERIFY(slider.leftArrow()->isHidden());
    hover(&slider, true);
    QVERIFY(slider.leftArrow()->isVisible());
    QVERIFY(slider.rightArrow()->isVisible());
    slider.leftArrow()->click();
    QCOMPARE(slider.currentIndex(), 0);
    slider.rightArrow()->click();
    QCOMPARE(slider.currentIndex(), 0);
    hover(&slider, false);
    QVERIFY(slider.rightArrow()->isHidden());
}

QTEST_MAIN(tst_Market)
#include "tst_market.moc"
