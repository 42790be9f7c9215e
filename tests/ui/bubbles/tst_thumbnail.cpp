#include "FileBodyServers.h"
#include "bubbles/Thumbnail.h"
#include "bubbles/TransparentFrame.h"
#include "media/Viewer.h"
#include "files/DownloadManager.h"
#include "files/FileManager.h"
#include "files/UploadManager.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "media/VideoPlayer.h"
#include "media/VideoPlayerWidget.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "media/GifPlayer.h"
#include "media/PicturePool.h"
#include "support/HeldThreadPool.h"
#include "support/ManualServerClock.h"
#include "support/MediaFixtures.h"
#include "support/WebApiServerRig.h"
#include "support/WidgetPixels.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/FileUploadTestService.h"
#include "testserver/TestHttpServer.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

// The video window's panel state while a video plays.
constexpr int kPanelPlaying = 0;

QByteArray png(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return WidgetPixels::encoded(image);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileMessage fileMessage(int type, qint64 size, int durationMs = 0, QSize picture = QSize(-1, -1))
{
    FileMessage message;
    message.setFileType(type);
    message.setFileSize(size);
    message.setVideoDuration(durationMs);
    message.setImageWidth(picture.width());
    message.setImageHeight(picture.height());
    return message;
}

void release(QWidget *widget)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

QColor centreOf(const QLabel *label)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return QColor();
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void setAutoDownload(bool images, bool videos)
{
    Globals::mainSettingsInstance()->setAutoDownloadImages(images);
    Globals::mainSettingsInstance()->setAutoDownloadVideos(videos);
}

// Stands in for the desktop: every local file or folder the body hands out lands here.
class DesktopStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void openUrl(const QUrl &url) { opened << url; }
};

} // namespace

class tst_Thumbnail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void tagDigitsFollowTheLanguage_data();
    void tagDigitsFollowTheLanguage();

    void bodySizes_data();
    void bodySizes();
    void tagTexts_data();
    void tagTexts();
    void progressReports_data();
    void progressReports();
    void tagShowsAndHides();
    void selectionOverlayCoversTheBody();
    void circleColoursFollowDirectionAndTheme_data();
    void circleColoursFollowDirectionAndTheme();

    void pictureRoadEndsInTheViewer();
    void alteredFileIsFetchedAgainThenOpened_data();
    void alteredFileIsFetchedAgainThenOpened();
    void downloadedFileOpensByKind_data();
    void downloadedFileOpensByKind();
    void receivedVideoPlaysInTheProgram_data();
    void receivedVideoPlaysInTheProgram();
    void autoDownloadFollowsTheSettings_data();
    void autoDownloadFollowsTheSettings();
    void clickWhileDownloadingCancels();
    void stalledDownloadSaysSo();
    void silentVideoPlaysInPlace_data();
    void silentVideoPlaysInPlace();
    void pausedSilentVideoResumesOrStartsOver_data();
    void pausedSilentVideoResumesOrStartsOver();
    void lastScalingTaskWins();
    void hugePictureIsRefused();

    void uploadEndsInSendMessage();
    void avatarBodyReachesTheViewer();
    void uploadReportsOfOthersAreIgnored();

private:
    QString url(const QByteArray &path) const { return servers.url(path); }
    // A served picture message: its thumbnail and its file under fresh paths.
    FileMessage servedMessage(int type, const QByteArray &thumbnail, const QByteArray &content,
                              const QByteArray &fileName);

    QTemporaryDir dir;
    FileBodyServers servers;
    DesktopStandIn desktop;
    int counter = 0;
};

void tst_Thumbnail::initTestCase()
{
    QVERIFY(servers.startUploads());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "openUrl");
}

void tst_Thumbnail::init()
{
    QVERIFY(servers.startFiles());
    desktop.opened.clear();
    setAutoDownload(false, false);
}

void tst_Thumbnail::cleanup()
{
    servers.stopFiles();
    Viewer::deleteInstance();
}

void tst_Thumbnail::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    servers.stopUploads();
}

FileMessage tst_Thumbnail::servedMessage(int type, const QByteArray &thumbnail, const QByteArray &content,
                                         const QByteArray &fileName)
{
    const QByteArray n = QByteArray::number(++counter);
    const int dot = fileName.lastIndexOf('.');
    // A file id with an extension is fetched from its plain address.
    const QByteArray extension = dot >= 0 ? fileName.mid(dot) : QByteArray(".bin");
    const QByteArray filePath = "/files/f" + n + extension;
    servers.files->addFile(filePath, content, fileName);
    FileMessage message = fileMessage(type, content.size());
    message.setFileId(QString::fromLatin1(filePath.mid(7)));
    message.setFileUrl(url(filePath));
    message.setFileName(QString::fromLatin1(fileName));
    if (!thumbnail.isEmpty()) {
        const QByteArray thumbnailPath = "/thumbs/t" + n + ".png";
        servers.files->addFile(thumbnailPath, thumbnail, "t.png");
        message.setThumbnailUrl(url(thumbnailPath));
    }
    return message;
}

void tst_Thumbnail::bodySizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("body");
    QTest::newRow("wide is enlarged to the full width") << QSize(100, 50) << QSize(286, 143);
    QTest::newRow("tall is bound by the height") << QSize(500, 5000) << QSize(78, 786);
    QTest::newRow("unknown size") << QSize(-1, -1) << QSize(286, 286);
    QTest::newRow("one side unknown") << QSize(300, -1) << QSize(286, 286);
}

// Pins the body's size rule at scale 1 (tst_bodyscreenshots checks ratio 2).
void tst_Thumbnail::bodySizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, body);
    Thumbnail thumbnail(nullptr, 0, UploadRequest());
    thumbnail.setFileMessage(fileMessage(MessageFileType::Image, 1000, 0, picture));
    QCOMPARE(thumbnail.size(), body);
    QCOMPARE(thumbnail.displaySize(), body);
    const QSize circle = thumbnail.progressCircle()->size();
    QCOMPARE(thumbnail.progressCircle()->pos(),
             QPoint((body.width() - circle.width()) / 2, (body.height() - circle.height()) / 2));
}

void tst_Thumbnail::tagTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("text");
    QTest::newRow("picture") << int(MessageFileType::Image) << qint64(3565158) << 0 << "3.4 MB";
    QTest::newRow("GIF") << int(MessageFileType::Gif) << qint64(3565158) << 0 << "GIF , 3.4 MB";
    QTest::newRow("video") << int(MessageFileType::Video) << qint64(3565158) << 65000 << "01:05 , 3.4 MB";
    QTest::newRow("video without duration") << int(MessageFileType::Video) << qint64(3565158) << 0 << "3.4 MB";
    QTest::newRow("small file in bytes") << int(MessageFileType::Image) << qint64(900) << 0 << "900 B";
    QTest::newRow("empty file hides the tag") << int(MessageFileType::Image) << qint64(0) << 0 << "";
}

// Pins the texts of the tag before any transfer.
void tst_Thumbnail::tagTexts()
{
    QFETCH(int, type);
    QFETCH(qint64, size);
    QFETCH(int, duration);
    QFETCH(QString, text);
    Thumbnail thumbnail(nullptr, 0, UploadRequest());
    thumbnail.setFileMessage(fileMessage(type, size, duration));
    QCOMPARE(thumbnail.infoTag()->text(), text);
    QCOMPARE(thumbnail.infoTag()->isHidden(), text.isEmpty());
}

void tst_Thumbnail::progressReports_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("a megabyte of 3.4") << qint64(3565158) << qint64(1048576) << qint64(3565158) << 29 << "1.0 / 3.4 MB";
    QTest::newRow("nothing yet shows 1") << qint64(3565158) << qint64(0) << qint64(3565158) << 1 << "0.0 / 3.4 MB";
    QTest::newRow("all of it clears the tag") << qint64(3565158) << qint64(3565158) << qint64(3565158) << 100 << "";
    QTest::newRow("no total keeps 1") << qint64(3565158) << qint64(10) << qint64(0) << 1 << "3.4 MB";
    QTest::newRow("negative total takes the file size")
        << qint64(2000) << qint64(1000) << qint64(-1) << 50 << "1.0 / 2.0 KB";
}

// Pins what a progress report shows: the whole percentage, 1 for a transfer that has not
// moved yet, and the done and total sizes in the total's unit.
void tst_Thumbnail::progressReports()
{
    QFETCH(qint64, fileSize);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, value);
    QFETCH(QString, text);
    Thumbnail thumbnail(nullptr, 0, UploadRequest());
    thumbnail.setFileMessage(fileMessage(MessageFileType::Image, fileSize));
    thumbnail.downloadProgress(done, total);
    QCOMPARE(thumbnail.progressCircle()->value(), value);
    QCOMPARE(thumbnail.infoTag()->text(), text);
}

void tst_Thumbnail::tagDigitsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("persianDigits");
    QTest::newRow("Persian: Persian digits") << QStringLiteral("default") << true;
    QTest::newRow("English: Latin digits") << QStringLiteral("english") << false;
}

// A video's tag ("00:03 , 102.9 KB") writes its numbers in the interface's digits, as the
// rest of the bubble does.
void tst_Thumbnail::tagDigitsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, persianDigits);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    TransparentFrame tag(nullptr);
    QCOMPARE(WidgetPixels::drawsPersianDigits(tag.font()), persianDigits);
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
}

// Pins the tag widget: an empty text hides it, a later one shows it again, and a longer
// text widens the painted tag without resizing the widget.
void tst_Thumbnail::tagShowsAndHides()
{
    QWidget parent;
    parent.resize(300, 100);
    auto *tag = new TransparentFrame(&parent);
    tag->resize(250, 40);
    tag->setText(QStringLiteral("1 MB"));
    QVERIFY(!tag->isHidden());
    const auto paintedWidth = [tag] {
        const QImage image = WidgetPixels::render(*tag);
        int right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, 2).alpha() > 100)
                right = x;
        return right + 1;
    };
    const int shortWidth = paintedWidth();
    QCOMPARE(shortWidth, tag->tagSize().width());
    tag->setText(QString());
    QVERIFY(tag->isHidden());
    tag->setText(QStringLiteral("100.0 / 200.0 MB"));
    QVERIFY(!tag->isHidden());
    QVERIFY(paintedWidth() > shortWidth);
    QCOMPARE(tag->size(), QSize(250, 40));
    QVERIFY(tag->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Pins the selection look: the theme's hover colour over the whole body while selected,
// nothing once deselected.
void tst_Thumbnail::selectionOverlayCoversTheBody()
{
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(fileMessage(MessageFileType::Image, 0, 0, QSize(100, 50)));
    const QColor hover = ThemeHandler::instance()->getColor(QStringLiteral("message_item_hover"));
    QVERIFY(hover.alpha() > 0);
    body.setSelected(true);
    const QImage selected = WidgetPixels::render(body);
    for (const QPoint &corner : {QPoint(1, 1), QPoint(284, 141)})
        QVERIFY2(WidgetPixels::near(selected.pixelColor(corner), hover),
                 qPrintable(WidgetPixels::argb(selected.pixelColor(corner))));
    body.setSelected(false);
    QCOMPARE(WidgetPixels::render(body).pixelColor(1, 1).alpha(), 0);
}

void tst_Thumbnail::circleColoursFollowDirectionAndTheme_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("arc");
    QTest::newRow("own message") << true << "progress_circle_background_color_other" << "progress_circle_color_me";
    QTest::newRow("another's message") << false << "progress_circle_background_color_me" << "progress_circle_color_other";
}

// Pins the circle's colours: the disc takes the other side's variable and the arc its own
// side's, read again when the theme changes.
void tst_Thumbnail::circleColoursFollowDirectionAndTheme()
{
    QFETCH(bool, own);
    QFETCH(QString, disc);
    QFETCH(QString, arc);
    ThemeHandler *theme = ThemeHandler::instance();
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(fileMessage(MessageFileType::Video, 100));
    body.setOwnMessage(own);
    theme->activateNightMode();
    QVERIFY(theme->getColor(QStringLiteral("progress_circle_background_color_me"))
            != theme->getColor(QStringLiteral("progress_circle_background_color_other")));
    QCOMPARE(body.progressCircle()->backgroundColor(), theme->getColor(disc));
    QCOMPARE(body.progressCircle()->color(), theme->getColor(arc));
    theme->leaveNightMode();
    QCOMPARE(body.progressCircle()->backgroundColor(), theme->getColor(disc));
}

// Pins the road of a received picture against the file server: the thumbnail first, the
// file on a click, the viewer on the next click; a second body of the same message finds
// the file on disk and asks the server for nothing.
void tst_Thumbnail::pictureRoadEndsInTheViewer()
{
    const QByteArray picture = png(QSize(200, 100), Qt::blue);
    FileMessage message = servedMessage(MessageFileType::Image, png(QSize(64, 32), Qt::red), picture, "photo.png");
    message.setImageWidth(200);
    message.setImageHeight(100);
    const QByteArray filePath = QUrl(message.getFileUrl()).path().toUtf8();

    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    QTRY_VERIFY(centreOf(body.imageLabel()).isValid());
    QCOMPARE(body.imageLabel()->pixmap(Qt::ReturnByValue).size(), body.displaySize());
    QVERIFY(centreOf(body.imageLabel()).red() > 150);
    QCOMPARE(servers.server->requestsTo(filePath).size(), 0);
    QCOMPARE(body.progressCircle()->value(), 0);

    release(&body);
    QTRY_VERIFY(body.isFileReady());
    QTRY_VERIFY(centreOf(body.imageLabel()).blue() > 200);
    QVERIFY(body.progressCircle()->isHidden());
    QVERIFY(body.infoTag()->isHidden());
    QCOMPARE(servers.server->requestsTo(filePath).size(), 1);

    QSignalSpy viewer(&body, &Thumbnail::showOnViewer);
    release(&body);
    QTRY_COMPARE(viewer.size(), 1);
    const QString local = viewer.at(0).at(0).toString();
    QCOMPARE(contentOf(local), picture);
    Viewer::instance()->resize(1920, 1080);
    Viewer::instance()->showImage(local);
    QCOMPARE(Viewer::instance()->imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(200, 100));

    Thumbnail again(nullptr, 0, UploadRequest());
    again.setFileMessage(message);
    QTRY_VERIFY(again.isFileReady());
    QCOMPARE(again.filePath(), local);
    QCOMPARE(servers.server->requestsTo(filePath).size(), 1);
}

void tst_Thumbnail::alteredFileIsFetchedAgainThenOpened_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("changed on disk") << false;
    QTest::newRow("gone from disk") << true;
}

// Pins the opening of a picture whose copy was changed or removed since it arrived: it is
// downloaded again and opened once it is back, never shown from the altered file.
void tst_Thumbnail::alteredFileIsFetchedAgainThenOpened()
{
    QFETCH(bool, removed);
    const QByteArray picture = png(QSize(60, 30), Qt::yellow);
    const FileMessage message = servedMessage(MessageFileType::Image, QByteArray(), picture, "kept.png");
    const QByteArray filePath = QUrl(message.getFileUrl()).path().toUtf8();
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    release(&body);
    QTRY_VERIFY(body.isFileReady());
    const QString local = body.filePath();
    QCOMPARE(contentOf(local), picture);
    if (removed) {
        QVERIFY(QFile::remove(local));
    } else {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(QSize(60, 30), Qt::black));
    }

    QSignalSpy viewer(&body, &Thumbnail::showOnViewer);
    release(&body);
    QTRY_COMPARE(viewer.size(), 1);
    QCOMPARE(servers.server->requestsTo(filePath).size(), 2);
    QCOMPARE(contentOf(viewer.at(0).at(0).toString()), picture);
}

void tst_Thumbnail::downloadedFileOpensByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("toPlayer");
    QTest::addColumn<bool>("folderShown");
    QTest::newRow("video goes to the player")
        << int(MessageFileType::Video) << QByteArray("clip.mp4") << QByteArray("not a real video") << true << false;
    QTest::newRow("document goes to the desktop")
        << int(MessageFileType::Other) << QByteArray("report.pdf") << QByteArray("%PDF-1.4\n%%EOF\n") << false << false;
    QTest::newRow("script is shown in its folder")
        << int(MessageFileType::Other) << QByteArray("run.sh") << QByteArray("#!/bin/sh\necho hi\n") << false << true;
    QTest::newRow("desktop entry is shown in its folder")
        << int(MessageFileType::Other) << QByteArray("app.desktop")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c true\n") << false << true;
    QTest::newRow("executable is shown in its folder")
        << int(MessageFileType::Other) << QByteArray("tool")
        << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20) << false << true;
}

// Pins where an opened download goes: a video to the player, any other file to the
// desktop, except a file that could run as a program, whose folder is shown instead.
void tst_Thumbnail::downloadedFileOpensByKind()
{
    QFETCH(int, type);
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, toPlayer);
    QFETCH(bool, folderShown);
    const FileMessage message = servedMessage(type, QByteArray(), content, fileName);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    release(&body);
    QTRY_COMPARE(body.progressCircle()->value(), 100);
    QTRY_VERIFY(body.isFileDownloaded());
    QCOMPARE(contentOf(body.filePath()), content);

    QSignalSpy player(VideoPlayer::instance(), &VideoPlayer::stopOtherVoices);
    release(&body);
    if (toPlayer) {
        QTRY_COMPARE(player.size(), 1);
        QVERIFY(desktop.opened.isEmpty());
        VideoPlayer::instance()->close();
        return;
    }
    QTRY_COMPARE(desktop.opened.size(), 1);
    const QString expected = folderShown ? QFileInfo(body.filePath()).absolutePath() : body.filePath();
    QCOMPARE(desktop.opened.at(0), QUrl::fromLocalFile(expected));
    QVERIFY(player.isEmpty());
}

void tst_Thumbnail::receivedVideoPlaysInTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codecs");
    QTest::newRow("MPEG transport stream") << "clip.ts" << QStringList{"-c:v", "mpeg2video", "-c:a", "mp2"};
    QTest::newRow("Windows Media") << "clip.wmv" << QStringList{"-c:v", "wmv2", "-c:a", "wmav2"};
    QTest::newRow("Flash video") << "clip.flv" << QStringList{"-c:v", "flv", "-c:a", "aac"};
    QTest::newRow("MPEG program stream") << "clip.mpg" << QStringList{"-c:v", "mpeg1video", "-c:a", "mp2"};
}

// Pins the containers a received video comes in besides MP4 and Matroska: opened, it plays
// in the program's own player, and nothing is handed to the desktop.
void tst_Thumbnail::receivedVideoPlaysInTheProgram()
{
    QFETCH(QString, name);
    QFETCH(QStringList, codecs);
    MediaFixtures media;
    media.useNullOutput();
    const QString clip = media.make(name, QStringList{"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=25",
                                                      "-f", "lavfi", "-i", "sine=duration=1", "-shortest"}
                                              + codecs);
    QVERIFY(!clip.isEmpty());
    FileMessage message = servedMessage(MessageFileType::Video, QByteArray(), contentOf(clip), name.toLatin1());
    message.setVideoDuration(1000);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    release(&body);
    QTRY_VERIFY(body.isFileDownloaded());
    QTRY_COMPARE(body.progressCircle()->value(), 100);
    release(&body);
    QTRY_VERIFY(VideoPlayerWidget::instance()->isVisible());
    QCOMPARE(VideoPlayerWidget::instance()->panelState(), kPanelPlaying);
    QVERIFY(desktop.opened.isEmpty());
    VideoPlayer::instance()->close();
}

void tst_Thumbnail::autoDownloadFollowsTheSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("images");
    QTest::addColumn<bool>("videos");
    QTest::addColumn<bool>("downloads");
    QTest::newRow("picture, images on") << int(MessageFileType::Image) << true << false << true;
    QTest::newRow("picture, images off") << int(MessageFileType::Image) << false << true << false;
    QTest::newRow("GIF, images on") << int(MessageFileType::Gif) << true << false << true;
    QTest::newRow("video, videos on") << int(MessageFileType::Video) << false << true << true;
    QTest::newRow("video, images only") << int(MessageFileType::Video) << true << false << false;
}

// Pins auto-download: once the thumbnail shows, a picture or GIF fetches its file when the
// image setting is on, a video when the video setting is on.
void tst_Thumbnail::autoDownloadFollowsTheSettings()
{
    QFETCH(int, type);
    QFETCH(bool, images);
    QFETCH(bool, videos);
    QFETCH(bool, downloads);
    setAutoDownload(images, videos);
    const QByteArray content = type == MessageFileType::Gif ? QByteArray("GIF89a") : png(QSize(20, 20), Qt::green);
    const FileMessage message = servedMessage(type, png(QSize(20, 20), Qt::red), content,
                                              type == MessageFileType::Video ? "v.mp4" : "p.png");
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    QTRY_VERIFY(centreOf(body.imageLabel()).isValid());
    // The start happens while the thumbnail is shown.
    QCOMPARE(body.progressCircle()->value() > 0, downloads);
    if (downloads)
        QTRY_VERIFY(body.isFileDownloaded());
    QCOMPARE(servers.server->requestsTo(QUrl(message.getFileUrl()).path().toUtf8()).size(), downloads ? 1 : 0);
}

// Pins a click during a download: the download stops, and the body is idle with its size.
void tst_Thumbnail::clickWhileDownloadingCancels()
{
    FileMessage message = fileMessage(MessageFileType::Image, 5000);
    message.setFileUrl(url("/files/silent.png"));
    message.setFileId(QStringLiteral("silent.png"));
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    release(&body);
    QCOMPARE(body.progressCircle()->value(), 1);
    release(&body);
    QCOMPARE(body.progressCircle()->value(), 0);
    QCOMPARE(body.infoTag()->text(), QStringLiteral("4.9 KB"));
}

// Pins a picture whose file server drips a byte now and then: the download is given up as
// stalled, the circle is idle again and the tag says the download stalled; a click tries
// again and the tag shows the progress again.
void tst_Thumbnail::stalledDownloadSaysSo()
{
    servers.server->setRoute("/files/drip.png", ScriptedReply::stream(5000, 100));
    FileMessage message = fileMessage(MessageFileType::Image, 5000);
    message.setFileUrl(url("/files/drip.png"));
    message.setFileId(QStringLiteral("drip.png"));
    FileBodyServers::useStallWindow(400);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(message);
    release(&body);
    QCOMPARE(body.progressCircle()->value(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(body.infoTag()->text(), ProgressCircle::stalledText(), 5000);
    QCOMPARE(body.progressCircle()->value(), 0);
    release(&body);
    QCOMPARE(body.progressCircle()->value(), 1);
    QCOMPARE(body.infoTag()->text(), QStringLiteral("0.0 / 4.9 KB"));
    release(&body);
    FileBodyServers::useTiming(FileBodyServers::quickTiming());
}

void tst_Thumbnail::silentVideoPlaysInPlace_data()
{
    QTest::addColumn<bool>("withSound");
    QTest::newRow("without sound") << false;
    QTest::newRow("with sound") << true;
}

// Pins the downloaded video without sound: it plays in the bubble, pauses when the bubble
// leaves view, frees its decoder after the stop interval and comes back on the next view;
// like a video with sound it keeps its play mark and its length, and a click opens it. A
// video with sound shows a sharp picture from the file on disk, never the blurred thumbnail
// (here the server has none at all).
void tst_Thumbnail::silentVideoPlaysInPlace()
{
    QFETCH(bool, withSound);
    MediaFixtures media;
    QStringList arguments{"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10"};
    if (withSound)
        arguments << QStringList{"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", "-shortest"};
    arguments << QStringList{"-c:v", "mpeg4"};
    const QString clip = media.make(QStringLiteral("clip.mp4"), arguments);
    QVERIFY(!clip.isEmpty());
    FileMessage message = servedMessage(MessageFileType::Video, QByteArray(), contentOf(clip), "clip.mp4");
    message.setVideoDuration(1000);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setGifStopInterval(100);
    body.setFileMessage(message);
    release(&body);
    QTRY_VERIFY(body.isFileDownloaded());
    QCOMPARE(body.isVideoGif(), !withSound);
    QSignalSpy clicked(&body, &Thumbnail::clicked);
    QTRY_COMPARE(body.progressCircle()->value(), 100);
    QVERIFY(!body.progressCircle()->isHidden());
    QCOMPARE(body.progressCircle()->iconKind(), ProgressCircle::Play);
    QCOMPARE(body.infoTag()->text(), QStringLiteral("00:01"));
    if (withSound) {
        QVERIFY(body.gifPlayer()->isHidden());
        QTRY_VERIFY(!body.imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        const QImage picture = body.imageLabel()->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(picture.size(), QSize(64, 48).scaled(body.size() * body.devicePixelRatio(), Qt::KeepAspectRatio));
        // The test pattern's bars: a sharp picture keeps their pure colours side by side.
        int saturated = 0;
        for (int x = 0; x < picture.width(); ++x)
            saturated += picture.pixelColor(x, picture.height() / 4).hsvSaturation() > 200;
        QVERIFY2(saturated > picture.width() / 3, qPrintable(QString::number(saturated)));
        release(&body);
        QCOMPARE(clicked.size(), 1);
        VideoPlayer::instance()->close();
        return;
    }
    QVERIFY(!body.gifPlayer()->isHidden());
    // Not on screen: it waits for its bubble.
    QCOMPARE(body.gifPlayer()->state(), int(GifPlayer::Stopped));
    body.continueVideoGif();
    QCOMPARE(body.gifPlayer()->state(), int(GifPlayer::Playing));
    QTRY_VERIFY(!body.gifPlayer()->pixmap(Qt::ReturnByValue).isNull());
    body.pauseGif();
    QCOMPARE(body.gifPlayer()->state(), int(GifPlayer::Paused));
    QTRY_COMPARE(body.gifPlayer()->state(), int(GifPlayer::Stopped));
    body.continueVideoGif();
    QCOMPARE(body.gifPlayer()->state(), int(GifPlayer::Playing));
    release(&body);
    QCOMPARE(clicked.size(), 1);
    VideoPlayer::instance()->close();
    body.stopGif();
}

void tst_Thumbnail::pausedSilentVideoResumesOrStartsOver_data()
{
    QTest::addColumn<int>("pausedMs");
    QTest::addColumn<bool>("startsOver");
    QTest::newRow("back within the interval resumes") << 1500 << false;
    QTest::newRow("exactly the interval still resumes") << 2000 << false;
    QTest::newRow("back after more starts over") << 2001 << true;
}

// Pins the pause rule of a silent video by the body's clock: a bubble back in view within
// 2000 ms plays on from where it was, one back later starts from the first picture, even
// when the stop timer has not run yet (a busy interface).
void tst_Thumbnail::pausedSilentVideoResumesOrStartsOver()
{
    QFETCH(int, pausedMs);
    QFETCH(bool, startsOver);
    MediaFixtures media;
    const QString clip = media.make(QStringLiteral("long.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=5:size=64x48:rate=25",
                                                                 "-c:v", "mpeg4"});
    QVERIFY(!clip.isEmpty());
    FileMessage message = servedMessage(MessageFileType::Video, QByteArray(), contentOf(clip), "long.mp4");
    message.setVideoDuration(5000);
    ManualServerClock clock(0);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setGifClock(clock.function());
    body.setFileMessage(message);
    release(&body);
    QTRY_VERIFY(body.isVideoGif());
    body.continueVideoGif();
    QTRY_VERIFY(body.gifPlayer()->framesShown() >= 3);
    body.pauseGif();
    const int pausedAt = body.gifPlayer()->framesShown();
    clock.advance(pausedMs);
    body.continueVideoGif();
    QCOMPARE(body.gifPlayer()->state(), int(GifPlayer::Playing));
    QCOMPARE(body.gifPlayer()->framesShown(), startsOver ? 0 : pausedAt);
    QTRY_VERIFY(body.gifPlayer()->framesShown() > (startsOver ? 0 : pausedAt));
    body.stopGif();
}

// Pins background scaling: the picture is decoded and scaled on the pool, and of two files
// arriving for one body only the one that came last is shown, even when the first task's
// end is already on its way when the second starts.
void tst_Thumbnail::lastScalingTaskWins()
{
    const QByteArray red = png(QSize(400, 200), Qt::red);
    const QByteArray blue = png(QSize(400, 200), Qt::blue);
    const QByteArray green = png(QSize(400, 200), Qt::green);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(fileMessage(MessageFileType::Image, red.size(), 0, QSize(400, 200)));
    {
        HeldThreadPool held(PicturePool::instance());
        body.downloadFinishedFile(red);
        body.downloadFinishedFile(blue);
        QTest::qWait(20);
        QVERIFY(!centreOf(body.imageLabel()).isValid());
    }
    QTRY_VERIFY(centreOf(body.imageLabel()).isValid());
    QCOMPARE(centreOf(body.imageLabel()), QColor(Qt::blue));
    QCOMPARE(body.imageLabel()->pixmap(Qt::ReturnByValue).size(), body.displaySize());

    // The first task ends before the second starts, its end not yet delivered.
    body.downloadFinishedFile(red);
    PicturePool::instance()->waitForDone();
    HeldThreadPool held(PicturePool::instance());
    body.downloadFinishedFile(green);
    QTest::qWait(50);
    QCOMPARE(centreOf(body.imageLabel()), QColor(Qt::blue));
    held.release();
    QTRY_COMPARE(centreOf(body.imageLabel()), QColor(Qt::green));
}

// Pins the pixel limit of a received picture: one that says it has more than 50 megapixels
// is refused before its pixels are made, and the body shows an empty picture.
void tst_Thumbnail::hugePictureIsRefused()
{
    QImage huge(8000, 7000, QImage::Format_Mono);
    huge.fill(0);
    Thumbnail body(nullptr, 0, UploadRequest());
    body.setFileMessage(fileMessage(MessageFileType::Image, 1000, 0, QSize(8000, 7000)));
    body.downloadFinishedThumbnail(QImage(QSize(80, 70), QImage::Format_RGB32));
    body.downloadFinishedFile(WidgetPixels::encoded(huge));
    PicturePool::instance()->waitForDone();
    QTest::qWait(20);
    QVERIFY(body.imageLabel()->pixmap(Qt::ReturnByValue).isNull());
}

// Pins the road of a sent file through the upload manager: the body ends in sendMessage
// with the server's id and address; a second upload of the same file finishes its own body
// and leaves the first one silent.
void tst_Thumbnail::uploadEndsInSendMessage()
{
    const QString path = dir.filePath(QStringLiteral("sent.png"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QVERIFY(picture.save(path, "PNG"));
    UploadManager *manager = UploadManager::instance();
    const UploadRequest request = manager->uploadFileMessage(path, UploadCategory::Private);
    QCOMPARE(request.fileType(), int(MessageFileType::Image));
    Thumbnail first(nullptr, 1, request);
    first.setFileMessage(request.fileMessage());
    QCOMPARE(first.progressCircle()->transferKind(), ProgressCircle::Upload);
    QSignalSpy firstSent(&first, &Thumbnail::sendMessage);
    QVERIFY(firstSent.wait(20000));
    const QByteArray hash = QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha1).toHex();
    const FileUploadTestService::StoredFile stored = servers.uploads->storedFile(hash);
    const FileMessage sent = firstSent.at(0).at(0).value<FileMessage>();
    QCOMPARE(sent.getFileId(), stored.fileId);
    QCOMPARE(sent.getFileUrl(), stored.fileUrl);
    QCOMPARE(sent.getFilePath(), path);

    const UploadRequest again = manager->uploadFileMessage(path, UploadCategory::Private);
    Thumbnail second(nullptr, 1, again);
    second.setFileMessage(again.fileMessage());
    QSignalSpy secondSent(&second, &Thumbnail::sendMessage);
    QVERIFY(secondSent.wait(20000));
    QTest::qWait(50);
    QCOMPARE(firstSent.size(), 1);
    QCOMPARE(secondSent.size(), 1);
}

// Pins the filter and the end of following: reports for another path change nothing, a
// failure leaves the body idle and deaf to later reports, and a click retries through the
// manager with the stored category and session type, which ends in sendMessage.
void tst_Thumbnail::uploadReportsOfOthersAreIgnored()
{
    const QString path = dir.filePath(QStringLiteral("retried.png"));
    QImage picture(90, 60, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    QVERIFY(picture.save(path, "PNG"));
    const UploadRequest request(path, UploadCategory::Group, UploadSessionType::Normal, MessageFileType::Image, 0);
    Thumbnail body(nullptr, 1, request);
    body.setFileMessage(request.fileMessage());
    QSignalSpy sent(&body, &Thumbnail::sendMessage);
    const int sessionsBefore = servers.uploadRig->server.requestsTo("/ru/start_session").size();
    UploadManager *manager = UploadManager::instance();
    QCOMPARE(body.progressCircle()->value(), 1);
    const QString tagBefore = body.infoTag()->text();

    const QString other = dir.filePath(QStringLiteral("other.png"));
    emit manager->uploadProgress(other, 50, 100);
    emit manager->uploadFailed(other, 500, QStringLiteral("no"));
    emit manager->uploadDone(other, QStringLiteral("id"), QStringLiteral("https://x/y"), QString());
    QCOMPARE(body.progressCircle()->value(), 1);
    QCOMPARE(body.infoTag()->text(), tagBefore);
    QVERIFY(sent.isEmpty());

    emit manager->uploadProgress(path, 50, 100);
    QCOMPARE(body.progressCircle()->value(), 50);
    QCOMPARE(body.infoTag()->text(), QStringLiteral("50 / 100 B"));
    emit manager->uploadFailed(path, 500, QStringLiteral("server error"));
    QCOMPARE(body.progressCircle()->value(), 0);
    emit manager->uploadDone(path, QStringLiteral("late"), QStringLiteral("https://x/late"), QString());
    QVERIFY(sent.isEmpty());

    release(&body);
    QVERIFY(sent.wait(20000));
    QVERIFY(!sent.at(0).at(0).value<FileMessage>().getFileId().isEmpty());
    // The file went again, with the stored category and session type.
    const QList<RecordedRequest> sessions = servers.uploadRig->server.requestsTo("/ru/start_session");
    QCOMPARE(sessions.size(), sessionsBefore + 1);
    QCOMPARE(sessions.last().json().value(QStringLiteral("category")).toString(), QStringLiteral("group"));
    QCOMPARE(sessions.last().json().value(QStringLiteral("Type")).toString(), QStringLiteral("normal"));
}

// Pins the avatar road of the profile pages: the viewer shows the body with its turning
// circle, then its own label with the small picture and then the full one; a later body of
// the same avatar ends with the full picture from the avatar store, fetching nothing.
void tst_Thumbnail::avatarBodyReachesTheViewer()
{
    const QByteArray n = QByteArray::number(++counter);
    servers.files->addFile("/avatars/small" + n + ".png", png(QSize(40, 40), Qt::red), "small" + n + ".png");
    servers.files->addFile("/avatars/full" + n + ".png", png(QSize(3000, 1500), Qt::blue), "full" + n + ".png");
    const QString small = url("/avatars/small" + n + ".png");
    const QString full = url("/avatars/full" + n + ".png");
    Viewer *viewer = Viewer::instance();
    viewer->resize(1920, 1080);
    QWidget page;
    auto *body = new Thumbnail(&page, 0, UploadRequest());
    QSignalSpy resized(body, &Thumbnail::resized);
    body->setAvatarUrls(small, full);
    QCOMPARE(body->progressCircle()->iconKind(), ProgressCircle::Hidden);
    QCOMPARE(body->progressCircle()->value(), 1);
    viewer->showWidget(body);
    QCOMPARE(viewer->centralWidget(), body);
    QTRY_COMPARE(resized.size(), 2);
    QCOMPARE(resized.at(0).at(0).value<QImage>().size(), QSize(40, 40));
    QCOMPARE(resized.at(1).at(0).value<QImage>().size(), QSize(3000, 1500));
    QCOMPARE(viewer->centralWidget(), viewer->imageLabel());
    QCOMPARE(viewer->imageLabel()->pixmap(Qt::ReturnByValue).size(), viewer->fitSize(QSize(3000, 1500)));
    QVERIFY(viewer->fitSize(QSize(3000, 1500)).width() < 3000);
    QVERIFY(body->progressCircle()->isHidden());

    Thumbnail again(nullptr, 0, UploadRequest());
    QSignalSpy againResized(&again, &Thumbnail::resized);
    again.setAvatarUrls(small, full);
    QTRY_VERIFY(!againResized.isEmpty()
                && againResized.last().at(0).value<QImage>().size() == QSize(3000, 1500));
    QCOMPARE(servers.server->requestsTo("/avatars/small" + n + ".png").size(), 1);
    QCOMPARE(servers.server->requestsTo("/avatars/full" + n + ".png").size(), 1);
    body->setParent(nullptr);
    delete body;
}

QTEST_MAIN(tst_Thumbnail)
#include "tst_thumbnail.moc"
