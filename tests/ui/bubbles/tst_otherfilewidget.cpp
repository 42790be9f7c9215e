#include "FileBodyServers.h"
#include "bubbles/OtherFileWidget.h"
#include "bubbles/ProgressCircle.h"
#include "files/UploadManager.h"
#include "kit/DoubleStateLabel.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/MusicPlayer.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/MediaFixtures.h"
#include "support/ThemeFiles.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

void click(QWidget *widget)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

FileMessage sizedMessage(qint64 size, const QString &name = QStringLiteral("report.pdf"))
{
    FileMessage message;
    message.setFileType(MessageFileType::Other);
    message.setFileSize(size);
    message.setFileName(name);
    return message;
}

// Stands in for the desktop: every file, folder or web address handed out lands here.
class DesktopStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void openUrl(const QUrl &url) { opened << url; }
};

} // namespace

class tst_OtherFileWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sizeTexts_data();
    void sizeTexts();
    void progressTexts_data();
    void progressTexts();
    void fileNameIsPlainAndElided();
    void circleColoursFollowDirectionAndTheme();

    void clickDownloadsThenOpens();
    void storedFileOpensAtOnce();
    void downloadedFileTakesItsKind_data();
    void downloadedFileTakesItsKind();
    void musicFollowsThePlayer();
    void themeFileAsksBeforeApplying_data();
    void themeFileAsksBeforeApplying();
    void autoDownloadFollowsTheSettings_data();
    void autoDownloadFollowsTheSettings();
    void cancelledDownloadGoesIdle();
    void locationOpensTheWebMap();

    void uploadEndsInSendMessage();
    void failedUploadRetriesOnClick();
    void cancelledUploadStopsListening();

private:
    // A message of a file the test server serves under a fresh path.
    FileMessage servedMessage(const QByteArray &content, const QByteArray &fileName);
    QString localFile(const QString &name, const QByteArray &content);

    QTemporaryDir dir;
    FileBodyServers servers;
    DesktopStandIn desktop;
    QWidget *window = nullptr;
    MediaFixtures media;
    int counter = 0;
};

void tst_OtherFileWidget::initTestCase()
{
    QVERIFY(servers.startUploads());
    for (const QString &scheme : {QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("http")})
        QDesktopServices::setUrlHandler(scheme, &desktop, "openUrl");
    media.useNullOutput();
}

void tst_OtherFileWidget::init()
{
    QVERIFY(servers.startFiles());
    desktop.opened.clear();
    Globals::mainSettingsInstance()->setAutoDownloadFiles(false);
    // The warning popup shows over this window.
    window = new QWidget;
    window->resize(800, 600);
    window->show();
    PopupManager::setMainWindow(window);
}

void tst_OtherFileWidget::cleanup()
{
    servers.stopFiles();
    PopUpWarning::deleteInstance();
    PopupManager::deleteInstance();
    ToastMessage::deleteInstance();
    MusicPlayer::deleteInstance();
    delete window;
}

void tst_OtherFileWidget::cleanupTestCase()
{
    for (const QString &scheme : {QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("http")})
        QDesktopServices::unsetUrlHandler(scheme);
    servers.stopUploads();
}

FileMessage tst_OtherFileWidget::servedMessage(const QByteArray &content, const QByteArray &fileName)
{
    const QByteArray n = QByteArray::number(++counter);
    const int dot = fileName.lastIndexOf('.');
    const QByteArray extension = dot >= 0 ? fileName.mid(dot) : QByteArray(".bin");
    const QByteArray filePath = "/files/o" + n + extension;
    servers.files->addFile(filePath, content, fileName);
    FileMessage message = sizedMessage(content.size(), QString::fromUtf8(fileName));
    message.setFileId(QString::fromLatin1(filePath.mid(7)));
    message.setFileUrl(servers.url(filePath));
    return message;
}

QString tst_OtherFileWidget::localFile(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    return writeFile(path, content) ? path : QString();
}

void tst_OtherFileWidget::sizeTexts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("1024 stays in bytes") << qint64(1024) << "1024 B";
    QTest::newRow("1025 is a kilobyte") << qint64(1025) << "1.0 KB";
    QTest::newRow("a mebibyte stays in kilobytes") << qint64(1048576) << "1024.0 KB";
    QTest::newRow("a gibibyte stays in megabytes") << qint64(1073741824) << "1024.0 MB";
    QTest::newRow("just over 3 MB") << qint64(3 * 1048576 + 1) << "3.0 MB";
    QTest::newRow("empty file") << qint64(0) << "0 B";
}

// Pins the size shown before any transfer: the unit is the largest the size exceeds.
void tst_OtherFileWidget::sizeTexts()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(sizedMessage(size), false);
    QCOMPARE(body.sizeLabel()->text(), text);
    QVERIFY(body.progressLabel()->isHidden());
}

void tst_OtherFileWidget::progressTexts_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("value");
    QTest::newRow("1.2 of 3.4 MB") << qint64(1258291) << qint64(3565158) << "1.2" << "/ 3.4 MB" << 35;
    QTest::newRow("nothing yet shows 1") << qint64(0) << qint64(3565158) << "0.0" << "/ 3.4 MB" << 1;
    QTest::newRow("negative total takes the file size") << qint64(1782579) << qint64(-1) << "1.7" << "/ 3.4 MB" << 50;
    QTest::newRow("no total keeps 1") << qint64(10) << qint64(0) << "10" << "/ 0 B" << 1;
}

// Pins a running transfer: the amount in the total's unit, the total after "/ ", the whole
// percentage on the circle (never 0 while running), and the progress text as wide as the
// widest text of its total so the row does not jitter.
void tst_OtherFileWidget::progressTexts()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, progress);
    QFETCH(QString, size);
    QFETCH(int, value);
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(sizedMessage(3565158), false);
    body.downloadProgress(done, total);
    QVERIFY(!body.progressLabel()->isHidden());
    QCOMPARE(body.progressLabel()->text(), progress);
    QCOMPARE(body.sizeLabel()->text(), size);
    QCOMPARE(body.progressCircle()->value(), value);
    // Another amount of as many characters keeps the width, however narrow its glyphs.
    const int width = body.progressLabel()->width();
    body.downloadProgress(total > 1048576 ? 104857 : done, total);
    QCOMPARE(body.progressLabel()->width(), width);
}

// Pins peer text: a file name is shown as it is, never read as markup, in the order it
// reads (a right-to-left override made "\u202Egnp.exe" show as "exe.png"), and a long one is
// cut in its middle so both ends stay readable.
void tst_OtherFileWidget::fileNameIsPlainAndElided()
{
    OtherFileWidget body(nullptr, 0, UploadRequest());
    const QString markup = QStringLiteral("<b>bold</b><img src=x>.pdf");
    body.setFileMessage(sizedMessage(10, markup), false);
    QCOMPARE(body.nameLabel()->text(), markup);
    QCOMPARE(body.nameLabel()->textFormat(), Qt::PlainText);
    body.setFileMessage(sizedMessage(10, QString::fromUtf8("\u202Egnp.exe")), false);
    QCOMPARE(body.nameLabel()->text(), QStringLiteral("_gnp.exe"));

    const QString longName = QStringLiteral("beginning-") + QString(200, QLatin1Char('x')) + QStringLiteral("-ending.pdf");
    OtherFileWidget other(nullptr, 0, UploadRequest());
    other.setFileMessage(sizedMessage(10, longName), false);
    const QString shown = other.nameLabel()->text();
    QVERIFY(shown.startsWith(QStringLiteral("beginning-")));
    QVERIFY(shown.endsWith(QStringLiteral("-ending.pdf")));
    // The ellipsis is the font's own, or three dots where it has none.
    QVERIFY2(shown.contains(QChar(0x2026)) || shown.contains(QStringLiteral("...")), qPrintable(shown));
    QVERIFY(shown.size() < longName.size());
    QVERIFY(QFontMetrics(other.nameLabel()->font()).horizontalAdvance(shown) <= 390 - 40 - 25);
}

// Pins the circle's colours by direction, read again when the theme changes.
void tst_OtherFileWidget::circleColoursFollowDirectionAndTheme()
{
    ThemeHandler *theme = ThemeHandler::instance();
    OtherFileWidget own(nullptr, 0, UploadRequest());
    own.setFileMessage(sizedMessage(10), true);
    OtherFileWidget other(nullptr, 0, UploadRequest());
    other.setFileMessage(sizedMessage(10), false);
    theme->activateNightMode();
    QCOMPARE(own.progressCircle()->backgroundColor(), theme->getColor(QStringLiteral("progress_circle_background_color_other")));
    QCOMPARE(own.progressCircle()->color(), theme->getColor(QStringLiteral("progress_circle_color_me")));
    QCOMPARE(other.progressCircle()->backgroundColor(), theme->getColor(QStringLiteral("progress_circle_background_color_me")));
    QCOMPARE(other.progressCircle()->color(), theme->getColor(QStringLiteral("progress_circle_color_other")));
    QCOMPARE(own.nameLabel()->state(), DoubleState::kTrue);
    QCOMPARE(other.sizeLabel()->state(), DoubleState::kFalse);
    theme->leaveNightMode();
    QCOMPARE(own.progressCircle()->backgroundColor(), theme->getColor(QStringLiteral("progress_circle_background_color_other")));
}

// Pins the road of a received file against the file server: idle with the start icon, a
// click fetches it into the downloads folder with the progress shown, and the next click
// hands it to the desktop; the local path reaches the bubble once.
void tst_OtherFileWidget::clickDownloadsThenOpens()
{
    const QByteArray content(300000, 'p');
    const FileMessage message = servedMessage(content, "big.pdf");
    OtherFileWidget body(nullptr, 0, UploadRequest());
    QSignalSpy pathSet(&body, &OtherFileWidget::setFilePath);
    body.setFileMessage(message, false);
    QVERIFY(!body.isDownloaded());
    QCOMPARE(servers.requestsTo(message.getFileUrl()), 0);

    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 1);
    QTRY_VERIFY(body.isDownloaded());
    QCOMPARE(body.progressCircle()->value(), 100);
    QVERIFY(body.progressLabel()->isHidden());
    QCOMPARE(body.sizeLabel()->text(), QStringLiteral("293.0 KB"));
    QCOMPARE(pathSet.size(), 1);
    const QString local = pathSet.at(0).at(0).value<FileMessage>().getFilePath();
    QCOMPARE(contentOf(local), content);
    QCOMPARE(body.downloadStatus().filePath(), local);
    QVERIFY(desktop.opened.isEmpty());

    click(body.progressCircle());
    QTRY_COMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened.at(0), QUrl::fromLocalFile(local));
}

// Pins a file already on disk: the body is complete from the start and a click opens it
// without asking the server; a copy changed on disk since is fetched again, then opened.
void tst_OtherFileWidget::storedFileOpensAtOnce()
{
    const QByteArray content("%PDF-1.4\n%%EOF\n");
    const FileMessage message = servedMessage(content, "kept.pdf");
    OtherFileWidget first(nullptr, 0, UploadRequest());
    first.setFileMessage(message, false);
    click(first.progressCircle());
    QTRY_VERIFY(first.isDownloaded());

    OtherFileWidget again(nullptr, 0, UploadRequest());
    again.setFileMessage(message, true);
    QTRY_VERIFY(again.isDownloaded());
    QCOMPARE(again.progressCircle()->value(), 100);
    click(again.progressCircle());
    QTRY_COMPARE(desktop.opened.size(), 1);
    QCOMPARE(servers.requestsTo(message.getFileUrl()), 1);

    const QString local = again.downloadStatus().filePath();
    QVERIFY(writeFile(local, "changed"));
    click(again.progressCircle());
    QTRY_COMPARE(desktop.opened.size(), 2);
    QCOMPARE(servers.requestsTo(message.getFileUrl()), 2);
    QCOMPARE(contentOf(desktop.opened.at(1).toLocalFile()), content);
}

void tst_OtherFileWidget::downloadedFileTakesItsKind_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("opens");
    QTest::newRow("music in capitals") << QByteArray("song.MP3") << QByteArray("ID3") << int(ProgressCircle::PlayPause)
                                       << "player";
    QTest::newRow("theme file") << QByteArray("night.KDTheme") << QByteArray("version=1\n")
                                << int(ProgressCircle::ThemeFile) << "question";
    QTest::newRow("theme suffix in lower case is a file")
        << QByteArray("night.kdtheme") << QByteArray("version=1\n") << int(ProgressCircle::File) << "file";
    QTest::newRow("document") << QByteArray("notes.txt") << QByteArray("hello\n") << int(ProgressCircle::File) << "file";
    QTest::newRow("script shows its folder")
        << QByteArray("run.sh") << QByteArray("#!/bin/sh\necho hi\n") << int(ProgressCircle::File) << "folder";
    QTest::newRow("desktop entry shows its folder")
        << QByteArray("app.desktop") << QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c true\n")
        << int(ProgressCircle::File) << "folder";
}

// Pins what a downloaded file becomes: ".mp3" in any case a music toggle for the player,
// ".KDTheme" in exact case a theme offer, anything else a file for the desktop, except one
// that could run as a program, whose folder is shown instead.
void tst_OtherFileWidget::downloadedFileTakesItsKind()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    QFETCH(QString, opens);
    const FileMessage message = servedMessage(content, fileName);
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(message, false);
    click(body.progressCircle());
    QTRY_VERIFY(body.isDownloaded());
    QCOMPARE(int(body.progressCircle()->iconKind()), kind);
    const QString local = body.downloadStatus().filePath();

    QSignalSpy player(MusicPlayer::instance(), &MusicPlayer::stopOtherVoices);
    click(body.progressCircle());
    if (opens == QLatin1String("player")) {
        QTRY_VERIFY(!player.isEmpty());
    } else if (opens == QLatin1String("question")) {
        QTRY_COMPARE(PopUpWarning::instance()->applicator(), OtherFileWidget::kThemeApplicator);
        QCOMPARE(PopUpWarning::instance()->text(), QStringLiteral("_ApplyTheme?"));
    } else {
        QTRY_COMPARE(desktop.opened.size(), 1);
        const QString expected = opens == QLatin1String("folder") ? QFileInfo(local).absolutePath() : local;
        QCOMPARE(desktop.opened.at(0), QUrl::fromLocalFile(expected));
    }
    if (opens != QLatin1String("player"))
        QVERIFY(player.isEmpty());
}

// Pins the music toggle: the player's states move the icon, the same state twice changes
// nothing, and the circle's pause click reaches the player as the body's pause.
void tst_OtherFileWidget::musicFollowsThePlayer()
{
    const QString song = media.tone(QStringLiteral("song.mp3"), 3);
    QVERIFY(!song.isEmpty());
    const FileMessage message = servedMessage(contentOf(song), "song.mp3");
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(message, false);
    click(body.progressCircle());
    QTRY_VERIFY(body.isDownloaded());
    QVERIFY(!body.progressCircle()->isPlaying());

    QSignalSpy paused(&body, &OtherFileWidget::pause);
    click(body.progressCircle());
    QVERIFY(body.progressCircle()->isPlaying());
    QTRY_COMPARE(body.musicState(), MusicPlayerWidget::Playing);
    QVERIFY(body.progressCircle()->isPlaying());
    click(body.progressCircle());
    QCOMPARE(paused.size(), 1);
    QCOMPARE(body.musicState(), MusicPlayerWidget::Paused);
    QVERIFY(!body.progressCircle()->isPlaying());

    body.updateState(MusicPlayerWidget::Playing);
    QVERIFY(body.progressCircle()->isPlaying());
    body.updateState(MusicPlayerWidget::Stopped);
    QVERIFY(!body.progressCircle()->isPlaying());
    QCOMPARE(body.musicState(), MusicPlayerWidget::Stopped);
    MusicPlayer::instance()->close();
}

void tst_OtherFileWidget::themeFileAsksBeforeApplying_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("validFile");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toast");
    QTest::newRow("yes applies a valid theme") << true << true << "usertheme" << "_ThemeLoadingPleaseWait";
    QTest::newRow("yes to a broken theme changes nothing") << true << false << "defaulttheme" << "_ThemeNotValid";
    QTest::newRow("no changes nothing") << false << true << "defaulttheme" << "";
}

// Pins the theme offer: the question goes through the shared warning popup, answers for
// other questions are ignored, only yes hands the file to the theme handler (which checks
// it first and says in a toast that the theme is loading, or that the file is no theme),
// and the body stops listening after its own answer.
void tst_OtherFileWidget::themeFileAsksBeforeApplying()
{
    QFETCH(bool, yes);
    QFETCH(bool, validFile);
    QFETCH(QString, state);
    QFETCH(QString, toast);
    ToastMessage::setMainWindow(window);
    ThemeHandler *theme = ThemeHandler::instance();
    theme->resetThemeToDefault();
    const QByteArray content = validFile ? ThemeFiles::userThemeFile("primary_color=#123456\n")
                                         : QByteArray("version=0.16.0\ncheckSum=00\nprimary_color=#123456\n");
    const QString path = localFile(QStringLiteral("offered.KDTheme"), content);
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(sizedMessage(content.size(), QStringLiteral("offered.KDTheme")), false);
    body.openingResult(true, path);
    PopUpWarning *popup = PopUpWarning::instance();
    QCOMPARE(popup->applicator(), OtherFileWidget::kThemeApplicator);

    emit popup->popUpresponse(PopUpWarning::Yes, QStringLiteral("SomethingElse"));
    QTest::qWait(400);
    QCOMPARE(theme->themeState(), QStringLiteral("defaulttheme"));

    // The user's press on the popup's button.
    const QString buttonKey = yes ? QStringLiteral("_YesString") : QStringLiteral("_NoString");
    QtMaterialFlatButton *button = nullptr;
    for (QtMaterialFlatButton *each : popup->findChildren<QtMaterialFlatButton *>())
        button = each->text() == buttonKey ? each : button;
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(ToastMessage::instance()->text(), toast);
    if (state == QLatin1String("usertheme"))
        QTRY_COMPARE(theme->themeState(), state);
    QTest::qWait(400);
    QCOMPARE(theme->themeState(), state);
    QCOMPARE(ToastMessage::instance()->text(), toast);
    // Deaf now: a later yes for the same question is another body's business.
    theme->resetThemeToDefault();
    emit popup->popUpresponse(PopUpWarning::Yes, OtherFileWidget::kThemeApplicator);
    QTest::qWait(400);
    QCOMPARE(theme->themeState(), QStringLiteral("defaulttheme"));
}

void tst_OtherFileWidget::autoDownloadFollowsTheSettings_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("serviceHost");
    QTest::newRow("files come on their own") << true << true;
    QTest::newRow("files wait for a click") << false << true;
    QTest::newRow("a file another host names waits for a click even so") << true << false;
}

// Pins the preference for files: on, a file not yet here is fetched as soon as its status
// is known, from the service's own hosts only (another host, named by the peer, waits for
// the user's click); asked again once the file is here, nothing is fetched twice.
void tst_OtherFileWidget::autoDownloadFollowsTheSettings()
{
    QFETCH(bool, automatic);
    QFETCH(bool, serviceHost);
    Globals::mainSettingsInstance()->setAutoDownloadFiles(automatic);
    FileMessage message = servedMessage(QByteArray("auto"), "auto.txt");
    if (!serviceHost) {
        QUrl elsewhere(message.getFileUrl());
        elsewhere.setHost(QStringLiteral("localhost"));
        message.setFileUrl(elsewhere.toString());
    }
    const bool fetched = automatic && serviceHost;
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(message, false);
    if (fetched)
        QTRY_VERIFY(body.isDownloaded());
    else
        QTest::qWait(300);
    QCOMPARE(body.isDownloaded(), fetched);
    QCOMPARE(servers.requestsTo(message.getFileUrl()), fetched ? 1 : 0);
    body.checkAutoDownload();
    QTest::qWait(100);
    QCOMPARE(servers.requestsTo(message.getFileUrl()), fetched ? 1 : 0);
    if (serviceHost)
        return;
    click(body.progressCircle());
    QTRY_VERIFY(body.isDownloaded());
    QCOMPARE(servers.requestsTo(message.getFileUrl()), 1);
}

// Pins a cancel: a click while the file comes stops it, and the body is idle with its size.
void tst_OtherFileWidget::cancelledDownloadGoesIdle()
{
    FileMessage message = sizedMessage(5000, QStringLiteral("slow.bin"));
    message.setFileUrl(servers.url("/files/never-answered.bin"));
    message.setFileId(QStringLiteral("never-answered.bin"));
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setFileMessage(message, false);
    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 1);
    body.downloadProgress(0, 5000);
    QCOMPARE(body.progressLabel()->text(), QStringLiteral("0.0"));
    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 0);
    QVERIFY(body.progressLabel()->isHidden());
    QCOMPARE(body.sizeLabel()->text(), QStringLiteral("4.9 KB"));
    QVERIFY(!body.isDownloaded());
}

// Pins the location body: the word only, complete from the start, and a click opens the
// web map over https with the coordinates at six decimals; no transfer ever starts.
void tst_OtherFileWidget::locationOpensTheWebMap()
{
    LocationMessage location;
    location.setLatitude(35.6892);
    location.setLongitude(51.389);
    OtherFileWidget body(nullptr, 0, UploadRequest());
    body.setLocation(false, location);
    QCOMPARE(body.nameLabel()->text(), QStringLiteral("_location"));
    QCOMPARE(body.progressCircle()->iconKind(), ProgressCircle::Location);
    QCOMPARE(body.progressCircle()->value(), 100);
    QVERIFY(!body.sizeLabel()->text().contains(QStringLiteral("35")));
    click(body.progressCircle());
    QCOMPARE(desktop.opened.size(), 1);
    const QUrl opened = desktop.opened.at(0);
    QCOMPARE(opened.scheme(), QStringLiteral("https"));
    QCOMPARE(opened.host(), OtherFileWidget::mapHost());
    QCOMPARE(opened.path(), QStringLiteral("/maps"));
    QVERIFY2(opened.toString().endsWith(QStringLiteral("/maps?&z=17&q=35.689200,51.389000")),
             qPrintable(opened.toString()));
    click(body.progressCircle());
    QCOMPARE(desktop.opened.size(), 2);
}

// Pins the road of a sent file through the upload manager against the server: the body
// ends in sendMessage with the server's id and address and no thumbnail address, is
// complete, and hears nothing of a later upload of the same file.
void tst_OtherFileWidget::uploadEndsInSendMessage()
{
    const QString path = localFile(QStringLiteral("sent.txt"), QByteArray(250000, 's'));
    UploadManager *manager = UploadManager::instance();
    const UploadRequest request = manager->uploadFileMessage(path, UploadCategory::Private);
    QCOMPARE(request.fileType(), int(MessageFileType::Other));
    OtherFileWidget body(nullptr, 1, request);
    body.setFileMessage(request.fileMessage(), true);
    QVERIFY(body.isUploading());
    QCOMPARE(body.progressCircle()->transferKind(), ProgressCircle::Upload);
    QCOMPARE(body.progressCircle()->value(), 1);
    QSignalSpy sent(&body, &OtherFileWidget::sendMessage);
    QVERIFY(sent.wait(20000));
    const QByteArray hash = QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha1).toHex();
    const FileUploadTestService::StoredFile stored = servers.uploads->storedFile(hash);
    const FileMessage message = sent.at(0).at(0).value<FileMessage>();
    QCOMPARE(message.getFileId(), stored.fileId);
    QCOMPARE(message.getFileUrl(), stored.fileUrl);
    QVERIFY(message.getThumbnailUrl().isEmpty());
    QCOMPARE(message.getFilePath(), path);
    QCOMPARE(body.progressCircle()->value(), 100);
    QCOMPARE(body.sizeLabel()->text(), QStringLiteral("244.1 KB"));

    emit manager->uploadDone(path, QStringLiteral("again"), QStringLiteral("https://x/again"), QString());
    emit manager->uploadFailed(path, 500, QStringLiteral("late"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(body.progressCircle()->value(), 100);
}

// Pins the filter, the failure and the retry: reports for another path change nothing, a
// failure shows the retry icon and reports its code, later reports are ignored, and a click
// uploads the same file again with the stored category, ending in sendMessage.
void tst_OtherFileWidget::failedUploadRetriesOnClick()
{
    const QString path = localFile(QStringLiteral("retried.txt"), QByteArray("retry me\n"));
    const UploadRequest request(path, UploadCategory::Group, UploadSessionType::Normal, MessageFileType::Other, 0);
    OtherFileWidget body(nullptr, 1, request);
    body.setFileMessage(request.fileMessage(), true);
    QSignalSpy sent(&body, &OtherFileWidget::sendMessage);
    QSignalSpy errors(&body, &OtherFileWidget::uploadError);
    QSignalSpy downloads(body.progressCircle(), &ProgressCircle::startDownload);
    UploadManager *manager = UploadManager::instance();

    const QString other = dir.filePath(QStringLiteral("other.txt"));
    emit manager->uploadProgress(other, 5, 9);
    emit manager->uploadFailed(other, 500, QStringLiteral("no"));
    QCOMPARE(body.progressCircle()->value(), 1);
    QVERIFY(errors.isEmpty());

    emit manager->uploadProgress(path, 3, 9);
    QCOMPARE(body.progressCircle()->value(), 33);
    QCOMPARE(body.progressLabel()->text(), QStringLiteral("3"));
    emit manager->uploadFailed(path, 413, QStringLiteral("too large"));
    QCOMPARE(body.progressCircle()->value(), 0);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 413);
    emit manager->uploadDone(path, QStringLiteral("late"), QStringLiteral("https://x/late"), QString());
    QVERIFY(sent.isEmpty());

    click(body.progressCircle());
    QVERIFY(downloads.isEmpty());
    QCOMPARE(body.progressCircle()->value(), 1);
    QVERIFY(sent.wait(20000));
    QVERIFY(!sent.at(0).at(0).value<FileMessage>().getFileId().isEmpty());
    QCOMPARE(sent.at(0).at(0).value<FileMessage>().getFileType(), int(MessageFileType::Other));
}

// Pins a cancel during the upload: the manager is told with the local path, the body shows
// its size idle with the retry icon, and later reports of that path reach it no more.
void tst_OtherFileWidget::cancelledUploadStopsListening()
{
    const QString path = localFile(QStringLiteral("cancelled.txt"), QByteArray("cancel me\n"));
    const UploadRequest request(path, UploadCategory::Private, UploadSessionType::Normal, MessageFileType::Other, 0);
    OtherFileWidget body(nullptr, 1, request);
    body.setFileMessage(request.fileMessage(), true);
    QSignalSpy cancelled(&body, &OtherFileWidget::cancelUpload);
    QSignalSpy sent(&body, &OtherFileWidget::sendMessage);
    UploadManager *manager = UploadManager::instance();
    emit manager->uploadProgress(path, 5, 10);
    click(body.progressCircle());
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled.at(0).at(0).toString(), path);
    QCOMPARE(body.progressCircle()->value(), 0);
    QCOMPARE(body.sizeLabel()->text(), QStringLiteral("10 B"));
    emit manager->uploadProgress(path, 8, 10);
    emit manager->uploadDone(path, QStringLiteral("id"), QStringLiteral("https://x/y"), QString());
    QCOMPARE(body.progressCircle()->value(), 0);
    QVERIFY(sent.isEmpty());
}

QTEST_MAIN(tst_OtherFileWidget)
#include "tst_otherfilewidget.moc"
