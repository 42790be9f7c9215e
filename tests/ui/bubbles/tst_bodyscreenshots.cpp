/*
 * Draws grids of bubble bodies in known states and compares a grab of the window with a stored
 * picture. A test method first runs without its environment variable: it starts itself again as a
 * child and passes on the child's failure text. The child finds the variable set, builds the
 * bodies and hands them thumbnails, progress and results by calling their methods directly instead
 * of waiting for a download. Before the grab it waits for icons and thread pools and moves the
 * held animation clock past the value animation, since an earlier grab could catch an arc halfway.
 */
#include "bubbles/OtherFileWidget.h"
#include "bubbles/PTTWidget.h"
#include "bubbles/Thumbnail.h"
#include "bubbles/TransparentFrame.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "media/IconCreator.h"
#include "media/PicturePool.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "support/ScreenshotReference.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QPainter>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server, to the device pixel ratio;
// set KELVANI_BODY_SCREENSHOTS_UPDATE=1 as well when running that child by hand to write
// the references anew.
const char kScreenshotVariable[] = "KELVANI_BODY_SCREENSHOTS";
// Only its presence counts, so an empty value switches to writing as well. It serves the picture,
// video and GIF test; the other test takes "update" from its own variable.
const char kUpdateVariable[] = "KELVANI_BODY_SCREENSHOTS_UPDATE";
// The file, music, theme, location, voice and sticker bodies: "compare" or "update".
const char kFileScreenshotVariable[] = "KELVANI_FILE_BODY_SCREENSHOTS";

// Takes the settings' word ("english" or "default"), not a language code. The setting is written
// before initLanguage, which gets no argument, and the shared fonts are dropped last so that they
// are not carried over from the language before.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// The type is the same for a document, a song and a theme file; only the name's ending tells these
// bodies apart.
FileMessage namedFile(const QString &name, qint64 size)
{
    FileMessage message;
    message.setFileType(MessageFileType::Other);
    message.setFileSize(size);
    message.setFileName(name);
    return message;
}

// The callers pass paths under /nowhere, which the test never creates, so the done look has to
// come from the status alone.
FileMessageDownloadStatus downloadedAt(const QString &path)
{
    FileMessageDownloadStatus status;
    status.setFileStatus(1);
    status.setFilePath(path);
    return status;
}

// A thumbnail with a diagonal gradient in the kind's colour, so scaling shows.
QImage thumbnailPicture(const QColor &color)
{
    QImage image(100, 50, QImage::Format_RGB32);
    // A factor of 100 leaves a colour unchanged: the top left pixel has the full colour, and the
    // bottom right one gets 100 + 99 + 49 = 248, its brightness divided by 2.48.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, color.darker(100 + x + y));
    return image;
}

// Polled until the cache holds all three icons. A lookup names the path, the colour and the scaled
// size, so these requests have to stay equal to those the bodies make.
bool iconsReady()
{
    const QColor color = ThemeHandler::instance()->getColor(QStringLiteral("progress_circle_icon_color"));
    QImage icon;
    return IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/downloadStop.png"), color, scale(QSize(18, 18))), icon)
        && IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/downloadStart.png"), color, scale(QSize(18, 18))), icon)
        && IconCreator::cachedIcon(IconCreateRequest(QStringLiteral(":/Images/ic_play.png"), color, scale(QSize(32, 32))), icon);
}

// The values double as grid rows, so their order is the order from top to bottom in the reference
// picture.
enum State { Idle, Running, Done };

} // namespace

class tst_BodyScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void bodiesMatchReferences_data();
    void bodiesMatchReferences();
    void fileAndVoiceBodiesMatchReferences();
};

void tst_BodyScreenshots::bodiesMatchReferences_data()
{
    QTest::addColumn<int>("ratio");
    // The row names are also built as "ratio %1" for the child's command line, so both places have
    // to change together.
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
        // Qt reads the scale factor when the application starts, so a ratio can't be changed
        // within one run and each row needs a child of its own.
        QProcessEnvironment scaled;
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        const QString failure = ScreenshotReference::runChild(
            kScreenshotVariable, QStringLiteral("bodiesMatchReferences:ratio %1").arg(ratio),
            QStringLiteral("-screen 0 1920x1080x24 -dpi 96"), QString::number(ratio), scaled);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    // The variable holds the ratio as text. A child started by hand for all rows with the value 2
    // skips the row for ratio 1.
    if (mode.toInt() != ratio)
        QSKIP("another ratio's run");

    // Idle bodies stay idle.
    Globals::mainSettingsInstance()->setAutoDownloadImages(false);
    Globals::mainSettingsInstance()->setAutoDownloadVideos(false);
    // Held from before the first body is made until after the grab, so animation time moves only
    // through advanceBy.
    ManualAnimationClock clock;
    QWidget window;
    window.setObjectName(QStringLiteral("bodyGrid"));
    // The rule names the window's object name, so the grey stays off the bodies, which are
    // QWidgets too.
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
    // Plain pointers for the size checks below; the window is the parent and deletes the bodies.
    std::vector<Thumbnail *> bodies;
    for (int k = 0; k < 3; ++k) {
        for (const bool own : {true, false}) {
            for (const State state : {Idle, Running, Done}) {
                auto *body = new Thumbnail(&window, 0, UploadRequest());
                FileMessage message;
                message.setFileType(kinds[k].type);
                message.setFileSize(3565158);
                message.setVideoDuration(kinds[k].type == MessageFileType::Video ? 65000 : 0);
                // Twice as wide as high, like the thumbnail and like the 286 by 143 body expected
                // below.
                message.setImageWidth(100);
                message.setImageHeight(50);
                body->setFileMessage(message);
                // The bubble colours picture and video bodies only; a GIF keeps the other side's.
                if (kinds[k].type != MessageFileType::Gif)
                    body->setOwnMessage(own);
                body->downloadFinishedThumbnail(thumbnailPicture(kinds[k].color));
                // 1048576 of 3565158 bytes is about 29 percent, which sets the length of the arc.
                if (state == Running)
                    body->downloadProgress(1048576, 3565158);
                // Only the image body gets a finished picture, in a colour 30 percent lighter than
                // its thumbnail, so a body still showing the thumbnail would differ from the
                // reference. Video and GIF get empty bytes.
                if (state == Done)
                    body->downloadFinishedFile(kinds[k].type == MessageFileType::Image
                                                   ? WidgetPixels::encoded(thumbnailPicture(kinds[k].color.lighter(130)))
                                                   : QByteArray());
                // Two columns per kind, the user's own first: another's video has k = 1 and lands
                // in column 3.
                grid->addWidget(body, int(state), k * 2 + (own ? 0 : 1));
                bodies.push_back(body);
            }
        }
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Proves that the scale factor reached this process; without it a wrong ratio would show up
    // only as a differing picture.
    QCOMPARE(window.devicePixelRatio(), ratio);
    // Pictures are made for the device's pixels and shown at the body's size.
    for (Thumbnail *body : bodies) {
        QCOMPARE(body->size(), QSize(286, 143));
        // At ratio 2 the picture is 572 by 286 device pixels while the widget stays 286 by 143.
        QCOMPARE(body->displaySize(), QSize(286, 143) * ratio);
        QCOMPARE(body->imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(286, 143) * ratio);
    }
    QTRY_VERIFY(iconsReady());
    // The done picture is scaled on the picture pool.
    QTRY_COMPARE(PicturePool::instance()->activeThreadCount(), 0);
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // An idle pool has only finished its work; the event loop still has to run to deliver queued
    // results to the widgets.
    QTest::qWait(100);
    // The 50 ms beyond the animation's length make sure that the arc has arrived at its value.
    clock.advanceBy(ProgressCircle::kValueAnimationMs + 50);

    const QString name = QStringLiteral("bodies-%1").arg(ratio);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QVERIFY2(ScreenshotReference::matches(window.grab().toImage(), references, name,
                                          qEnvironmentVariableIsSet(kUpdateVariable)),
             qPrintable(QStringLiteral("%1 differs from its reference (shot in %2)").arg(name, QDir::tempPath())));
}

// Under a real X server the file body (idle, running, done), the music, theme-file and
// location bodies, the voice body (idle, playing) and a sticker, of the user's own message
// and of another's, look as the committed references in English and in Persian. The
// pictures are taken in a child; KELVANI_FILE_BODY_SCREENSHOTS=update writes them anew.
void tst_BodyScreenshots::fileAndVoiceBodiesMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kFileScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kFileScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    Globals::mainSettingsInstance()->setAutoDownloadFiles(false);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    // Collected rather than checked at once, so that one run compares, or rewrites, both
    // languages.
    QStringList mismatches;
    // The first word goes to the settings, the second into the reference's name.
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        useLanguage(language.first);
        const bool english = language.second == QLatin1String("en");
        // Made anew for each language and declared before the window, so it outlives the bodies
        // that may use it.
        ManualAnimationClock clock;
        QWidget window;
        window.setObjectName(QStringLiteral("bodyGrid"));
        window.setStyleSheet(QStringLiteral("QWidget#bodyGrid { background: #dddddd; }"));
        LanguageManager::setLayoutDirection(&window);
        auto *grid = new QGridLayout(&window);
        grid->setSpacing(6);
        const QString document = english ? QStringLiteral("annual report.pdf") : QStringLiteral("گزارش سالانه.pdf");
        // Five entries for each side, in the order idle, running, done, song, theme. The loop
        // below steps by five and relies on this order.
        std::vector<OtherFileWidget *> files;
        std::vector<PTTWidget *> voices;
        for (const bool own : {true, false}) {
            const int column = own ? 0 : 1;
            int row = 0;
            for (int state = 0; state < 3; ++state) {
                auto *body = new OtherFileWidget(&window, 0, UploadRequest());
                body->setFileMessage(namedFile(document, 3565158), own);
                grid->addWidget(body, row++, column);
                files.push_back(body);
            }
            const QStringList completeNames{QStringLiteral("song.mp3"), QStringLiteral("night.KDTheme")};
            for (const QString &name : completeNames) {
                auto *body = new OtherFileWidget(&window, 0, UploadRequest());
                body->setFileMessage(namedFile(name, 48000), own);
                grid->addWidget(body, row++, column);
                files.push_back(body);
            }
            // Kept out of the files list, whose steps of five it would shift.
            auto *location = new OtherFileWidget(&window, 0, UploadRequest());
            LocationMessage place;
            place.setLatitude(35.6892);
            place.setLongitude(51.389);
            location->setLocation(own, place);
            grid->addWidget(location, row++, column);
            for (int state = 0; state < 2; ++state) {
                auto *voice = new PTTWidget(&window, UploadRequest());
                FileMessage message;
                message.setFileType(MessageFileType::PushToTalk);
                // The same length as the 65.5 given to timeUpdate below, here in thousandths.
                message.setPushToTalkDuration(65500);
                message.setFileSize(40000);
                voice->setFileMessage(message, own, 0);
                grid->addWidget(voice, row++, column);
                voices.push_back(voice);
            }
            auto *sticker = new Thumbnail(&window, 0, UploadRequest());
            sticker->setFixedSize(STICKER_MESSAGE_SIZE);
            sticker->setStickerMessage(MessageStickerInfo());
            QImage face(STICKER_MESSAGE_SIZE, QImage::Format_ARGB32);
            face.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is handed on.
                QPainter painter(&face);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setBrush(QColor(250, 200, 40));
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(face.rect().adjusted(8, 8, -8, -8));
            }
            sticker->stickerDownloadReady(face);
            grid->addWidget(sticker, row++, column);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The file layer's status answers come first; the states shown are set after them.
        QTest::qWait(300);
        for (std::size_t i = 0; i < files.size(); i += 5) {
            // 1258291 of 3565158 bytes is about 35 percent. Index 0 starts the user's own side,
            // index 5 the other one.
            files[i + 1]->downloadProgress(1258291, 3565158);
            files[i + 2]->downloadStatus(downloadedAt(QStringLiteral("/nowhere/report.pdf")));
            files[i + 3]->downloadStatus(downloadedAt(QStringLiteral("/nowhere/song.mp3")));
            files[i + 4]->downloadStatus(downloadedAt(QStringLiteral("/nowhere/night.KDTheme")));
        }
        // Voices come in pairs, so i + 1 is the playing one; the first of each pair stays idle.
        for (std::size_t i = 0; i < voices.size(); i += 2) {
            // No sound is played: the finished download, the circle's play sign, the slider and
            // the times are set by hand to make up the playing look.
            voices[i + 1]->downloadFinished(QByteArray());
            voices[i + 1]->progressCircle()->setPlay();
            voices[i + 1]->slider()->setEnabled(true);
            voices[i + 1]->timeUpdate(65.5, 20.2);
        }
        QTRY_VERIFY(iconsReady());
        // The pools finish first, then the wait runs the event loop so that their results reach
        // the widgets before the grab.
        QThreadPool::globalInstance()->waitForDone();
        PicturePool::instance()->waitForDone();
        QTest::qWait(100);
        clock.advanceBy(ProgressCircle::kValueAnimationMs + 50);
        const QString name = QStringLiteral("file-bodies-%1").arg(language.second);
        if (!ScreenshotReference::matches(window.grab().toImage(), references, name, mode == "update"))
            mismatches << name;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_BodyScreenshots)
#include "tst_bodyscreenshots.moc"
