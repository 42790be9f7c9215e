#include "appearance/ThemeHandler.h"
#include "bubbles/Thumbnail.h"
#include "bubbles/TransparentFrame.h"
#include "kit/UiScale.h"
#include "media/IconCreator.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "support/ScreenshotReference.h"

#include <QGridLayout>
#include <QLabel>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server, to the device pixel ratio;
// set KELVANI_BODY_SCREENSHOTS_UPDATE=1 as well when running that child by hand to write
// the references anew.
const char kScreenshotVariable[] = "KELVANI_BODY_SCREENSHOTS";
const char kUpdateVariable[] = "KELVANI_BODY_SCREENSHOTS_UPDATE";

// A thumbnail with a diagonal gradient in the kind's colour, so scaling shows.
QImage thumbnailPicture(const QColor &color)
{
    QImage image(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, color.darker(100 + x + y));
    return image;
}

bool iconsReady()
{
    const QColor color = ThemeHandler::instance()->getColor(QStringLiteral("progress_circle_icon_color"));
    QImage icon;
    return IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/downloadStop.png"), color, scale(QSize(18, 18))), icon)
        && IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/downloadStart.png"), color, scale(QSize(18, 18))), icon)
        && IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/ic_play.png"), color, scale(QSize(32, 32))), icon);
}

enum State { Idle, Running, Done };

} // namespace

class tst_BodyScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void bodiesMatchReferences_data();
    void bodiesMatchReferences();
};

void tst_BodyScreenshots::bodiesMatchReferences_data()
{
    QTest::addColumn<int>("ratio");
    QTest::newRow("ratio 1") << 1;
    QTest::newRow("ratio 2") << 2;
}

// Under a real X server the picture, video and GIF bodies, idle, running and done, of the
// user's own message and of another's, look as the committed references at device pixel
// ratio 1 and 2, their pictures made at twice the body's size at ratio 2. The pictures are taken in a child run under xvfb-run with the animation
// clock held, so the turning arc stands at a known angle.
void tst_BodyScreenshots::bodiesMatchReferences()
{
    QFETCH(int, ratio);
    const QByteArray mode = qgetenv(kScreenshotVariable);
    if (mode.isEmpty()) {
        QProcessEnvironment scaled;
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        const QString failure = ScreenshotReference::runChild(
            kScreenshotVariable, QStringLiteral("bodiesMatchReferences:ratio %1").arg(ratio),
            QStringLiteral("-screen 0 1920x1080x24 -dpi 96"), QString::number(ratio), scaled);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    if (mode.toInt() != ratio)
        QSKIP("another ratio's run");

    // Idle bodies stay idle.
    Globals::mainSettingsInstance()->setAutoDownloadImages(false);
    Globals::mainSettingsInstance()->setAutoDownloadVideos(false);
    ManualAnimationClock clock;
    QWidget window;
    window.setObjectName(QStringLiteral("bodyGrid"));
    window.setStyleSheet(QStringLiteral("QWidget#bodyGrid { background: #dddddd; }"));
    auto *grid = new QGridLayout(&window);
    grid->setSpacing(4);
    struct Kind {
        int type;
        QColor color;
    };
    const Kind kinds[] = {{MessageFileType::Image, QColor(200, 60, 60)},
                          {MessageFileType::Video, QColor(60, 160, 60)},
                          {MessageFileType::Gif, QColor(60, 80, 200)}};
    std::vector<Thumbnail *> bodies;
    for (int k = 0; k < 3; ++k) {
        for (const bool own : {true, false}) {
            for (const State state : {Idle, Running, Done}) {
                auto *body = new Thumbnail(&window, 0, UploadRequest());
                FileMessage message;
                message.setFileType(kinds[k].type);
                message.setFileSize(3565158);
                message.setVideoDuration(kinds[k].type == MessageFileType::Video ? 65000 : 0);
                message.setImageWidth(100);
                message.setImageHeight(50);
                body->setFileMessage(message);
                // The bubble colours picture and video bodies only; a GIF keeps the other side's.
                if (kinds[k].type != MessageFileType::Gif)
                    body->setOwnMessage(own);
                body->downloadFinishedThumbnail(thumbnailPicture(kinds[k].color));
                if (state == Running)
                    body->downloadProgress(1048576, 3565158);
                if (state == Done)
                    body->downloadFinishedFile(kinds[k].type == MessageFileType::Image
                                                   ? WidgetPixels::encoded(thumbnailPicture(kinds[k].color.lighter(130)))
                                                   : QByteArray());
                grid->addWidget(body, int(state), k * 2 + (own ? 0 : 1));
                bodies.push_back(body);
            }
        }
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), ratio);
    // Pictures are made for the device's pixels and shown at the body's size.
    for (Thumbnail *body : bodies) {
        QCOMPARE(body->size(), QSize(286, 143));
        QCOMPARE(body->displaySize(), QSize(286, 143) * ratio);
        QCOMPARE(body->imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(286, 143) * ratio);
    }
    QTRY_VERIFY(iconsReady());
    // The done picture is scaled on the thread pool.
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QTest::qWait(100);
    clock.advanceBy(ProgressCircle::kValueAnimationMs + 50);

    const QString name = QStringLiteral("bodies-%1").arg(ratio);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QVERIFY2(ScreenshotReference::matches(window.grab().toImage(), references, name,
                                          qEnvironmentVariableIsSet(kUpdateVariable)),
             qPrintable(QStringLiteral("%1 differs from its reference (shot in %2)").arg(name, QDir::tempPath())));
}

QTEST_MAIN(tst_BodyScreenshots)
#include "tst_bodyscreenshots.moc"
