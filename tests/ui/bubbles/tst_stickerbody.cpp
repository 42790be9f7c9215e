#include "bubbles/ProgressCircle.h"
#include "bubbles/Thumbnail.h"
#include "files/DownloadManager.h"
#include "kit/GlobalSizes.h"
#include "managers/stickers/StickerManager.h"
#include "model/sticker/StickerMetaTypes.h"
#include "stickers/StickerApi.h"
#include "support/StickerServerRig.h"
#include "support/WidgetPixels.h"
#include "testserver/FileDownloadTestService.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QByteArray png(const QColor &color)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(color);
    return WidgetPixels::encoded(image);
}

MessageStickerInfo sticker(const QString &package, const QString &id)
{
    MessageStickerInfo info;
    info.setStickerPackageId(package);
    info.setStickerId(id);
    info.setStickerVersion(QStringLiteral("1"));
    return info;
}

QColor centreOf(const QLabel *label)
{
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class tst_StickerBody : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void stickerComesInItsBestResolution();
    void installedStickerIsReadFromDisk();
    void selectedStickerShowsThroughItsVeil();
    void unsafeIdsLeaveTheBodyEmpty_data();
    void unsafeIdsLeaveTheBodyEmpty();
    void failedCachedAddressIsAskedForAgainOnce();
    void stickerWithoutPictureOffersARetry();
    void retryCircleAsksAgain();
    void keptCopyThatIsNoPictureIsFetchedAgain_data();
    void keptCopyThatIsNoPictureIsFetchedAgain();
    void unreachablePictureOffersARetry();
};

std::unique_ptr<StickerServerRig> rig;
std::unique_ptr<FileDownloadTestService> images;

void tst_StickerBody::initTestCase()
{
    registerStickerMetaTypes();
    rig = std::make_unique<StickerServerRig>();
    QVERIFY(rig->isReady());
    images = std::make_unique<FileDownloadTestService>(&rig->server);
    images->addFile("/images/p1/2_xxhdpi.png", png(Qt::blue), "2_xxhdpi.png");
    images->addFile("/images/p1/2_hdpi.png", png(Qt::red), "2_hdpi.png");
    DownloadTiming timing;
    timing.retryMs = 50;
    DownloadManager::stickerInstance()->setTiming(timing);
}

void tst_StickerBody::cleanupTestCase()
{
    StickerManager::deleteInstance();
    images.reset();
    rig.reset();
}

// Pins the sticker road: a sticker whose address is unknown waits for the manager's
// announcement, ignores those for other stickers, and shows the highest resolution at the
// sticker size; a later body of the same sticker takes the picture from the sticker store
// without downloading it again; a click names the package.
void tst_StickerBody::stickerComesInItsBestResolution()
{
    const MessageStickerInfo info = sticker(QStringLiteral("p1"), QStringLiteral("2"));
    StickerUrl answer(info);
    answer.setUrl(StickerResolution::Hdpi, rig->server.baseUrl() + QStringLiteral("images/p1/2_hdpi.png"));
    answer.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/p1/2_xxhdpi.png"));
    StickerUrl other(sticker(QStringLiteral("p1"), QStringLiteral("3")));
    other.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/p1/3_xxhdpi.png"));

    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(info);
    QVERIFY(body.progressCircle()->isHidden());
    StickerManager *manager = StickerManager::instance();
    emit manager->stickerUrlReady(other);
    emit manager->stickerUrlReady(answer);
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::blue));
    QCOMPARE(body.imageLabel()->pixmap(Qt::ReturnByValue).size(), STICKER_MESSAGE_SIZE * body.devicePixelRatio());
    QCOMPARE(rig->server.requestsTo("/images/p1/3_xxhdpi.png").size(), 0);
    QCOMPARE(rig->server.requestsTo("/images/p1/2_hdpi.png").size(), 0);
    QCOMPARE(rig->server.requestsTo("/images/p1/2_xxhdpi.png").size(), 1);

    Thumbnail again(nullptr, 0, UploadRequest());
    again.setFixedSize(STICKER_MESSAGE_SIZE);
    again.setStickerMessage(info);
    emit manager->stickerUrlReady(answer);
    QTRY_COMPARE(centreOf(again.imageLabel()), QColor(Qt::blue));
    QCOMPARE(rig->server.requestsTo("/images/p1/2_xxhdpi.png").size(), 1);

    QSignalSpy clicked(&again, &Thumbnail::stickerClicked);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&again, &release);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("p1"));
}

// Pins the installed road: a sticker whose package is on disk is read from there at the
// sticker size; a file that is not there leaves the body at its placeholder and says so.
void tst_StickerBody::installedStickerIsReadFromDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("7.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png(Qt::darkGreen));
    file.close();
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(sticker(QStringLiteral("p9"), QStringLiteral("7")));
    QVERIFY(body.stickerLocalUrlReady(path));
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::darkGreen));
    QCOMPARE(body.imageLabel()->pixmap(Qt::ReturnByValue).size(), STICKER_MESSAGE_SIZE * body.devicePixelRatio());

    Thumbnail missing(nullptr, 0, UploadRequest());
    missing.setStickerMessage(sticker(QStringLiteral("p9"), QStringLiteral("8")));
    QVERIFY(!missing.stickerLocalUrlReady(dir.filePath(QStringLiteral("8.png"))));
    QTest::qWait(50);
    const QColor placeholder = centreOf(missing.imageLabel());
    QVERIFY(placeholder != QColor(Qt::darkGreen));
    QVERIFY(placeholder.alpha() < 255);
}

// A selected sticker lies under the theme's half-dark veil: its own colour still shows,
// darkened, and the transparent corners around it are only tinted; never a black square.
void tst_StickerBody::selectedStickerShowsThroughItsVeil()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("5.png"));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 16; y < 48; ++y) {
        for (int x = 16; x < 48; ++x)
            picture.setPixelColor(x, y, QColor(Qt::yellow));
    }
    QVERIFY(picture.save(path));
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(sticker(QStringLiteral("p9"), QStringLiteral("5")));
    QVERIFY(body.stickerLocalUrlReady(path));
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::yellow));
    body.setSelected(true);
    QImage shown(body.size(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    body.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    const QColor corner = shown.pixelColor(2, 2);
    QVERIFY2(centre.red() > 100 && centre.green() > 100 && centre.blue() < 60, qPrintable(centre.name()));
    QVERIFY2(corner.lightness() > 100 && corner.lightness() < 200, qPrintable(corner.name()));
    body.setSelected(false);
    shown.fill(Qt::white);
    body.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(shown.pixelColor(2, 2), QColor(Qt::white));
}

void tst_StickerBody::unsafeIdsLeaveTheBodyEmpty_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("version");
    QTest::newRow("parent folder as sticker id") << "p1" << "../../secret" << "1";
    QTest::newRow("slash in the package id") << "p1/x" << "2" << "1";
    QTest::newRow("backslash in the sticker id") << "p1" << "a\\b" << "1";
    QTest::newRow("dots as package id") << ".." << "2" << "1";
    QTest::newRow("slash in the version") << "p1" << "2" << "1/2";
}

// Pins the ids a peer sends: one that could name a file outside the sticker folder leaves
// the body empty and takes no announcement for it.
void tst_StickerBody::unsafeIdsLeaveTheBodyEmpty()
{
    QFETCH(QString, package);
    QFETCH(QString, id);
    QFETCH(QString, version);
    MessageStickerInfo info = sticker(package, id);
    info.setStickerVersion(version);
    StickerUrl answer(info);
    answer.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/p1/2_xxhdpi.png"));
    const int before = rig->server.requestsTo("/images/p1/2_xxhdpi.png").size();
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(info);
    emit StickerManager::instance()->stickerUrlReady(answer);
    QTest::qWait(100);
    QVERIFY(!centreOf(body.imageLabel()).isValid());
    QCOMPARE(rig->server.requestsTo("/images/p1/2_xxhdpi.png").size(), before);
}

// A kept address whose download fails is dropped and the sticker server asked once more;
// when that fails too the body offers a retry, whose answer brings the picture, and the
// dead address is not tried again.
void tst_StickerBody::failedCachedAddressIsAskedForAgainOnce()
{
    const MessageStickerInfo info = sticker(QStringLiteral("p1"), QStringLiteral("2"));
    StickerManager *manager = StickerManager::instance();
    StickerUrl dead(info);
    dead.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/gone/2_xxhdpi.png"));
    emit manager->api()->urlReady(dead);
    StickerUrl kept;
    QString local;
    QTRY_VERIFY(manager->getStickerUrl(info, kept, local) && kept.bestUrl() == dead.bestUrl());
    const int asked = rig->server.requestsTo("/stickers/download/").size();

    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(info);
    // Meanwhile the sticker's place is kept, with nothing to retry yet.
    QVERIFY(body.imageLabel()->pixmap(Qt::ReturnByValue).size().isValid());
    QVERIFY(!body.offersStickerRetry());
    // The rig's sticker server refuses the unsigned question: the body offers a retry.
    QTRY_VERIFY_WITH_TIMEOUT(body.offersStickerRetry(), 20000);
    // The download queue's own retries were spent on the dead address.
    const int deadTries = rig->server.requestsTo("/images/gone/2_xxhdpi.png").size();
    QVERIFY(deadTries > 0);
    QCOMPARE(rig->server.requestsTo("/stickers/download/").size(), asked + 1);
    QVERIFY(!manager->getStickerUrl(info, kept, local));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&body, &release);
    StickerUrl renewed(info);
    renewed.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/p1/2_xxhdpi.png"));
    emit manager->stickerUrlReady(renewed);
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::blue));
    QVERIFY(!body.offersStickerRetry());
    QCOMPARE(rig->server.requestsTo("/images/gone/2_xxhdpi.png").size(), deadTries);
}

// A sticker whose addresses the server cannot give keeps a placeholder that offers a
// retry; a click asks again instead of opening the package, and the answer shows it.
void tst_StickerBody::stickerWithoutPictureOffersARetry()
{
    const MessageStickerInfo info = sticker(QStringLiteral("p1"), QStringLiteral("5"));
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(info);
    StickerManager *manager = StickerManager::instance();
    emit manager->stickerUrlFailed(sticker(QStringLiteral("p1"), QStringLiteral("6")));
    QVERIFY(!body.offersStickerRetry());
    emit manager->stickerUrlFailed(info);
    QVERIFY(body.offersStickerRetry());
    QVERIFY(!body.progressCircle()->isHidden());
    QVERIFY(body.imageLabel()->pixmap(Qt::ReturnByValue).size().isValid());

    QSignalSpy clicked(&body, &Thumbnail::stickerClicked);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&body, &release);
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!body.offersStickerRetry());
    QVERIFY(body.progressCircle()->isHidden());
    StickerUrl answer(info);
    answer.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/p1/2_xxhdpi.png"));
    emit manager->stickerUrlReady(answer);
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::blue));
}

// The retry circle itself, where a user clicks, asks again too; before, it turned into a
// spinning cancel circle and nothing was asked.
void tst_StickerBody::retryCircleAsksAgain()
{
    const MessageStickerInfo info = sticker(QStringLiteral("p1"), QStringLiteral("7"));
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(info);
    StickerManager *manager = StickerManager::instance();
    emit manager->stickerUrlFailed(info);
    QVERIFY(body.offersStickerRetry());

    QSignalSpy clicked(&body, &Thumbnail::stickerClicked);
    ProgressCircle *circle = body.progressCircle();
    const QPointF centre(circle->width() / 2.0, circle->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(circle, &release);
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!body.offersStickerRetry());
    QVERIFY(circle->isHidden());
    StickerUrl answer(info);
    answer.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QStringLiteral("images/p1/2_xxhdpi.png"));
    emit manager->stickerUrlReady(answer);
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::blue));
}

void tst_StickerBody::keptCopyThatIsNoPictureIsFetchedAgain_data()
{
    QTest::addColumn<QString>("stickerId");
    QTest::addColumn<QByteArray>("content");
    const QByteArray whole = png(Qt::green);
    QTest::newRow("cut short") << "8" << whole.left(whole.size() / 2);
    QTest::newRow("no picture at all") << "9" << QByteArray("<html>busy</html>");
}

// A copy that came whole from the server's point of view but is no picture (cut short, or
// another answer) is never taken for the sticker: the body ends with its retry, and a later
// body of the sticker (as after a restart, on the same kept stores) does not find that copy
// again but asks for the picture anew, and ends with its retry too instead of waiting.
void tst_StickerBody::keptCopyThatIsNoPictureIsFetchedAgain()
{
    QFETCH(QString, stickerId);
    QFETCH(QByteArray, content);
    const MessageStickerInfo info = sticker(QStringLiteral("p1"), stickerId);
    const QByteArray path = "/images/p1/" + stickerId.toUtf8() + "_xxhdpi.png";
    images->addFile(path, content, stickerId.toUtf8() + "_xxhdpi.png");
    StickerUrl answer(info);
    answer.setUrl(StickerResolution::Xxhdpi, rig->server.baseUrl() + QString::fromUtf8(path.mid(1)));
    StickerManager *manager = StickerManager::instance();

    for (int start = 1; start <= 2; ++start) {
        const int fetched = rig->server.requestsTo(path).size();
        Thumbnail body(nullptr, 0, UploadRequest());
        body.setFixedSize(STICKER_MESSAGE_SIZE);
        body.setStickerMessage(info);
        emit manager->stickerUrlReady(answer);
        // The rig's sticker server refuses the question asked again: the body offers a retry.
        QTRY_VERIFY2_WITH_TIMEOUT(body.offersStickerRetry(), qPrintable(QStringLiteral("start %1").arg(start)), 20000);
        QVERIFY(!body.progressCircle()->isHidden());
        QVERIFY(centreOf(body.imageLabel()) != QColor(Qt::green));
        QCOMPARE(rig->server.requestsTo(path).size(), fetched + 1);
    }
}

// A picture whose server cannot be reached waits for its queue's next round, long after the
// download's own tries; meanwhile the body offers its retry instead of waiting without one.
void tst_StickerBody::unreachablePictureOffersARetry()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    QUrl unreachable(rig->server.baseUrl() + QStringLiteral("images/p1/2_xxhdpi.png"));
    unreachable.setPort(closed.serverPort());
    closed.close();
    const MessageStickerInfo info = sticker(QStringLiteral("p1"), QStringLiteral("10"));
    StickerUrl answer(info);
    answer.setUrl(StickerResolution::Xxhdpi, unreachable.toString());

    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFixedSize(STICKER_MESSAGE_SIZE);
    body.setStickerMessage(info);
    emit StickerManager::instance()->stickerUrlReady(answer);
    QTRY_VERIFY_WITH_TIMEOUT(body.offersStickerRetry(), 10000);
    QVERIFY(!body.progressCircle()->isHidden());
}

QTEST_MAIN(tst_StickerBody)
#include "tst_stickerbody.moc"
