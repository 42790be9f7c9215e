#include "files/DownloadManager.h"
#include "files/FileAnswerRouter.h"
#include "files/FileManager.h"
#include "files/FileReader.h"
#include "files/StaticFile.h"
#include "model/file/FileServerHostTable.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"
#include "network/ServiceEndpoints.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestPki.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString kAuthority = QStringLiteral("files-ca");
const QString kUser = QStringLiteral("u_files");
const QString kToken = QStringLiteral("T0k3n-for-files");

// A picture of one-pixel black and white squares: a blur turns it grey all over.
QImage checkerboard(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileMessage message(int type, const QString &fileId, const QString &fileUrl,
                    const QString &thumbnailUrl = QString(), const QString &name = QString())
{
    FileMessage fMsg;
    fMsg.setFileType(type);
    fMsg.setFileId(fileId);
    fMsg.setFileUrl(fileUrl);
    fMsg.setThumbnailUrl(thumbnailUrl);
    fMsg.setFileName(name);
    return fMsg;
}

} // namespace

class tst_StaticFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void twoRequestersShareOneDownload();
    void messageThumbnailIsDeliveredBlurred();
    void authenticatedDownloadOverTls();
    void credentialsStayHome_data();
    void credentialsStayHome();
    void givenUpDownloadIsReportedCanceled();
    void downloadThatCannotBeStoredIsAnError();
    void cancelIsQuiet();
    void deliveryByStorageKind_data();
    void deliveryByStorageKind();
    void oversizedPictureIsNotDecoded();
    void readerReadsEachPathOnce();
    void questionsAboutAFileMessage();
    void laterRequestReplacesTheEarlier();
    void pictureMessageIsDeliveredAsBytes();
    void answersReachOnlyTheirAskers();
    void downloadsAndReadsReachOnlyTheirAskers();
    void fileBringsNoMoreThanItsMessageSays_data();
    void fileBringsNoMoreThanItsMessageSays();
    void onlyTheUserFetchesFromOtherHosts_data();
    void onlyTheUserFetchesFromOtherHosts();

private:
    QString url(const QByteArray &path) const { return server->baseUrl() + path.mid(1); }

    TestHttpServer *server = nullptr;
    FileDownloadTestService *files = nullptr;
    int counter = 0;
};

void tst_StaticFile::initTestCase()
{
    // The test's servers play the service's file server: its host is the service's own.
    qputenv(ServiceEndpoints::kFileServerUrlVariable, "http://127.0.0.1/");
    DownloadTiming timing;
    timing.inactivityMs = 2000;
    timing.retryMs = 20;
    timing.networkRetryMs = 500;
    for (int kind = 0; kind <= 5; ++kind)
        DownloadManager::forStorageKind(kind)->setTiming(timing);
    const TestPki::Identity identity = TestPki::instance().server(QStringLiteral("files"), kAuthority);
    QVERIFY2(!identity.isNull(), qPrintable(TestPki::instance().lastError()));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(TestPki::instance().authority(kAuthority).certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
    Globals::setUserName(kUser);
    Globals::setToken(kToken);
    Globals::setHashMethod(QStringLiteral("SHA256"));
}

void tst_StaticFile::init()
{
    server = new TestHttpServer(this);
    QVERIFY(server->startPlain());
    files = new FileDownloadTestService(server);
    files->setCredentials(kUser, kToken);
}

void tst_StaticFile::cleanup()
{
    delete files;
    delete server;
    FileServerHostTable::resetToDefaults();
}

void tst_StaticFile::cleanupTestCase()
{
    FileServerHostTable::resetToDefaults();
}

// Pins the shared road: two widgets asking for one picture cause one GET, one record in
// the avatar cache, and the picture delivered to both; a later ask is served from disk.
void tst_StaticFile::twoRequestersShareOneDownload()
{
    const QImage picture = checkerboard(32);
    files->addFile("/avatars/a1.png", encoded(picture, "PNG"), "a1.png");
    StaticFile first;
    StaticFile second;
    QSignalSpy firstImage(&first, &StaticFile::imageReady);
    QSignalSpy secondImage(&second, &StaticFile::imageReady);
    first.requestFile(url("/avatars/a1.png"), 1, FileNamingPattern::AvatarThumbnails, false);
    second.requestFile(url("/avatars/a1.png"), 1, FileNamingPattern::AvatarThumbnails, false);
    QTRY_COMPARE(firstImage.size(), 1);
    QTRY_COMPARE(secondImage.size(), 1);
    QCOMPARE(firstImage.at(0).at(0).value<QImage>().convertToFormat(QImage::Format_RGB32), picture);
    QCOMPARE(secondImage.at(0).at(0).value<QImage>().convertToFormat(QImage::Format_RGB32), picture);
    QCOMPARE(server->requestsTo("/avatars/a1.png").size(), 1);
    QCOMPARE(first.filePath(), second.filePath());
    QCOMPARE(QFileInfo(first.filePath()).absolutePath(),
             FileNamingPattern::storageFolder(FileNamingPattern::AvatarThumbnails).absolutePath());

    StaticFile later;
    QSignalSpy laterImage(&later, &StaticFile::imageReady);
    later.requestFile(url("/avatars/a1.png"), 1, FileNamingPattern::AvatarThumbnails, false);
    QTRY_COMPARE(laterImage.size(), 1);
    QCOMPARE(later.filePath(), first.filePath());
    QCOMPARE(server->requestsTo("/avatars/a1.png").size(), 1);
}

// Pins the message thumbnail: blurred once, rewritten as JPEG, recorded and delivered
// under its name with ".jpg" in place of the downloaded extension.
void tst_StaticFile::messageThumbnailIsDeliveredBlurred()
{
    files->addFile("/thumbs/t1.png", encoded(checkerboard(48), "PNG"), "t1.png");
    const FileMessage fMsg = message(MessageFileType::Image, "f1.png", url("/files/f1.png"),
                                     url("/thumbs/t1.png"), "photo.png");
    StaticFile first;
    StaticFile second;
    QSignalSpy image(&first, &StaticFile::imageReady);
    QSignalSpy secondImage(&second, &StaticFile::imageReady);
    first.requestFile(fMsg, 1, FileNamingPattern::MessageThumbnails, false);
    second.requestFile(fMsg, 1, FileNamingPattern::MessageThumbnails, false);
    QTRY_COMPARE(image.size(), 1);
    QTRY_COMPARE(secondImage.size(), 1);
    QCOMPARE(server->requestsTo("/thumbs/t1.png").size(), 1);

    QVERIFY(first.filePath().endsWith(".jpg"));
    QCOMPARE(QFileInfo(first.filePath()).absolutePath(),
             FileNamingPattern::storageFolder(FileNamingPattern::MessageThumbnails).absolutePath());
    QVERIFY(fileContent(first.filePath()).startsWith("\xFF\xD8"));
    const QImage delivered = image.at(0).at(0).value<QImage>();
    QCOMPARE(delivered.size(), QSize(48, 48));
    // Blurred once: the squares are grey; blurred twice they would be no different, so
    // the second requester's copy must be the very same file.
    for (const QPoint &p : {QPoint(10, 10), QPoint(24, 25), QPoint(40, 7)}) {
        const int grey = qGray(delivered.pixel(p));
        QVERIFY2(grey > 90 && grey < 165, qPrintable(QString::number(grey)));
    }
    QCOMPARE(second.filePath(), first.filePath());
    const QStringList stored = QDir(QFileInfo(first.filePath()).absolutePath()).entryList(QDir::Files);
    QCOMPARE(stored.size(), 1);
}

// Pins the authenticated download of a file named by a bare id: the digest over id, user,
// request id and token in the path, over TLS to a file-server host, and the received
// file kept under its sender's name in the user's downloads.
void tst_StaticFile::authenticatedDownloadOverTls()
{
    const TestPki::Identity identity = TestPki::instance().server(QStringLiteral("files"), kAuthority);
    TestHttpServer tlsServer;
    QVERIFY(tlsServer.startTls(identity.certificate, identity.key));
    FileDownloadTestService tlsFiles(&tlsServer);
    tlsFiles.setCredentials(kUser, kToken);
    tlsFiles.addAuthenticatedFile("/files/f123", QStringLiteral("f123"), "secret report", "report.txt");
    QVERIFY(FileServerHostTable::setPairs({{QStringLiteral("files.kelvani.test"), QStringLiteral("localhost")}}));

    const QString fileUrl = tlsServer.baseUrl() + "files/f123";
    StaticFile file;
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    QSignalSpy errors(&file, &StaticFile::downloadError);
    file.requestFile(message(MessageFileType::Other, "f123", fileUrl, QString(), "report.txt"), 1,
                     FileNamingPattern::UserDownloads, false);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 10000);
    QVERIFY(errors.isEmpty());
    QCOMPARE(ready.at(0).at(0).toByteArray(), QByteArray());
    QCOMPARE(QFileInfo(file.filePath()).fileName(), QStringLiteral("report.txt"));
    QCOMPARE(fileContent(file.filePath()), QByteArray("secret report"));
    QCOMPARE(tlsFiles.authenticatedServed(), 1);
    QCOMPARE(tlsFiles.authenticatedRefused(), 0);
    const RecordedRequest request = tlsServer.requests().at(0);
    QVERIFY(request.encrypted);
    QVERIFY(request.path.startsWith("/files/f123/" + kUser.toUtf8() + "/SHA256/"));
}

// Pins where the user's digest may go: only over https to a file-server host, and only
// with credentials; otherwise nothing reaches the wire and the widget hears why.
void tst_StaticFile::credentialsStayHome_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("error");

    QTest::newRow("plain http to a file-server host") << "127.0.0.1" << false << true << StaticFile::kUnknownFileServer;
    QTest::newRow("https to another host") << "localhost" << true << true << StaticFile::kUnknownFileServer;
    QTest::newRow("no credentials") << "127.0.0.1" << false << false << StaticFile::kMissingCredentials;
}

void tst_StaticFile::credentialsStayHome()
{
    QFETCH(QString, host);
    QFETCH(bool, tls);
    QFETCH(bool, signedIn);
    QFETCH(QString, error);
    // The table names 127.0.0.1 as a file server; only "localhost" serves TLS here.
    QVERIFY(FileServerHostTable::setPairs({{QStringLiteral("files.kelvani.test"), QStringLiteral("127.0.0.1")}}));
    if (!signedIn)
        Globals::setToken(QString());
    const QString fileUrl = QStringLiteral("%1://%2:%3/files/f9").arg(tls ? "https" : "http", host)
                                    .arg(server->serverPort());
    StaticFile file;
    QSignalSpy errors(&file, &StaticFile::downloadError);
    file.requestFile(message(MessageFileType::Other, "f9", fileUrl), 1, FileNamingPattern::Others, false);
    QTRY_COMPARE(errors.size(), 1);
    Globals::setToken(kToken);
    QCOMPARE(errors.at(0).at(0).toString(), error);
    QTest::qWait(50);
    QCOMPARE(server->requests().size(), 0);
}

// Pins that a download the queue gives up on reaches the widget as downloadCanceled.
void tst_StaticFile::givenUpDownloadIsReportedCanceled()
{
    server->setRoute("/files/gone.bin", ScriptedReply::raw("gone", 404));
    StaticFile file;
    QSignalSpy canceled(&file, &StaticFile::downloadCanceled);
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    file.requestFile(url("/files/gone.bin"), 1, FileNamingPattern::Others, false);
    QTRY_COMPARE_WITH_TIMEOUT(canceled.size(), 1, 5000);
    QCOMPARE(server->requestsTo("/files/gone.bin").size(), 6);
    QVERIFY(ready.isEmpty());
}

// Pins a download whose place was taken while it came (another program wrote there): the
// file there stays as it was, and the widget hears the error instead of waiting for ever.
void tst_StaticFile::downloadThatCannotBeStoredIsAnError()
{
    server->setRoute("/files/taken.bin", ScriptedReply::file("new bytes", "taken.bin").delayed(300));
    StaticFile file;
    QSignalSpy errors(&file, &StaticFile::downloadError);
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    file.requestFile(url("/files/taken.bin"), 1, FileNamingPattern::Others, false);
    QVERIFY(server->waitForRequests(1));
    QVERIFY(!file.filePath().isEmpty());
    QFile taken(file.filePath());
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("earlier");
    taken.close();
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 5000);
    QCOMPARE(errors.at(0).at(0).toString(), StaticFile::kNotStored);
    QVERIFY(ready.isEmpty());
    QCOMPARE(fileContent(file.filePath()), QByteArray("earlier"));
}

// Pins the widget's own cancel: the download stops and the widget hears nothing.
void tst_StaticFile::cancelIsQuiet()
{
    server->setRoute("/files/slow.bin", ScriptedReply::silence());
    StaticFile file;
    QSignalSpy canceled(&file, &StaticFile::downloadCanceled);
    file.requestFile(url("/files/slow.bin"), 1, FileNamingPattern::Others, false);
    QVERIFY(server->waitForRequests(1));
    file.cancelDownload();
    QTRY_COMPARE(DownloadManager::mainInstance()->pendingCount(), 0);
    QTest::qWait(50);
    QVERIFY(canceled.isEmpty());
}

// Pins how each storage kind delivers: as an image, as bytes, or as the path alone.
void tst_StaticFile::deliveryByStorageKind_data()
{
    QTest::addColumn<int>("storageKind");
    QTest::addColumn<bool>("readAsImage");
    QTest::addColumn<QString>("delivery");

    QTest::newRow("sticker is always an image") << int(FileNamingPattern::Stickers) << false << "image";
    QTest::newRow("others as image when asked") << int(FileNamingPattern::Others) << true << "image";
    QTest::newRow("others as the path") << int(FileNamingPattern::Others) << false << "path";
    QTest::newRow("push to talk never an image") << int(FileNamingPattern::PushToTalk) << true << "path";
    QTest::newRow("unknown kind is others, no image") << 9 << true << "path";
}

void tst_StaticFile::deliveryByStorageKind()
{
    QFETCH(int, storageKind);
    QFETCH(bool, readAsImage);
    QFETCH(QString, delivery);
    const QByteArray path = "/kinds/k" + QByteArray::number(++counter) + ".png";
    files->addFile(path, encoded(checkerboard(8), "PNG"), "k.png");
    StaticFile file;
    QSignalSpy image(&file, &StaticFile::imageReady);
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    file.requestFile(url(path), 1, storageKind, readAsImage);
    QTRY_COMPARE(image.size() + ready.size(), 1);
    QCOMPARE(image.size(), delivery == "image" ? 1 : 0);
    if (delivery == "path") {
        QCOMPARE(ready.at(0).at(0).toByteArray(), QByteArray());
        QCOMPARE(fileContent(file.filePath()), encoded(checkerboard(8), "PNG"));
    }
    const auto expectedFolder = FileNamingPattern::storageFolder(FileNamingPattern::toStoragePath(storageKind));
    QCOMPARE(QFileInfo(file.filePath()).absolutePath(), expectedFolder.absolutePath());
}

// Pins the pixel limit: a picture that says it has more than 50 megapixels is never
// decoded, while a normal one read after it is.
void tst_StaticFile::oversizedPictureIsNotDecoded()
{
    QImage huge(8000, 7000, QImage::Format_Mono);
    huge.fill(0);
    const QString hugePath = QDir::tempPath() + "/huge.png";
    QVERIFY(huge.save(hugePath, "PNG"));
    const QString smallPath = QDir::tempPath() + "/small.png";
    QVERIFY(checkerboard(4).save(smallPath, "PNG"));

    StaticFile big;
    StaticFile small;
    QSignalSpy bigImage(&big, &StaticFile::imageReady);
    QSignalSpy smallImage(&small, &StaticFile::imageReady);
    QVERIFY(big.readLocalFile(hugePath, true));
    QVERIFY(small.readLocalFile(smallPath, true));
    QVERIFY(!small.readLocalFile(smallPath + ".missing", true));
    QTRY_COMPARE(smallImage.size(), 1);
    QCOMPARE(bigImage.size(), 0);
}

// Pins the reader's queue: one read per path however often it is asked for while waiting,
// results in the order asked, an unreadable file announced as empty content.
void tst_StaticFile::readerReadsEachPathOnce()
{
    const QString a = QDir::tempPath() + "/read-a.bin";
    const QString b = QDir::tempPath() + "/read-b.bin";
    for (const QString &path : {a, b}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    }
    FileReader *reader = FileReader::instance();
    QSignalSpy read(reader, &FileReader::fileContentReady);
    reader->readFile(a);
    reader->readFile(b);
    reader->readFile(a);
    reader->readFile(b);
    reader->readFile(a + ".missing");
    QTRY_COMPARE(read.size(), 3);
    QTest::qWait(50);
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(0), (QList<QVariant>{a, a.toUtf8()}));
    QCOMPARE(read.at(1), (QList<QVariant>{b, b.toUtf8()}));
    QCOMPARE(read.at(2), (QList<QVariant>{a + ".missing", QByteArray()}));
}

// Pins the three questions a file message's widget asks, answered for its own URL only.
void tst_StaticFile::questionsAboutAFileMessage()
{
    files->addFile("/files/q.pdf", "pdf", "q.pdf");
    const FileMessage fMsg = message(MessageFileType::Other, "q.pdf", url("/files/q.pdf"), QString(), "q.pdf");
    StaticFile file;
    QSignalSpy opening(&file, &StaticFile::openingResult);
    QSignalSpy downloaded(&file, &StaticFile::isFileDownloadedResult);
    QSignalSpy status(&file, &StaticFile::downloadStatus);
    file.requestOpening(fMsg);
    file.requestIsDownloaded(fMsg);
    file.requestDownloadStatus(fMsg);
    QTRY_COMPARE(status.size(), 1);
    QTRY_COMPARE(opening.size(), 1);
    QCOMPARE(opening.at(0), (QList<QVariant>{false, QString()}));
    QTRY_COMPARE(downloaded.size(), 1);
    QCOMPARE(downloaded.at(0).at(0).toBool(), false);
    QCOMPARE(status.at(0).at(0).value<FileMessageDownloadStatus>().fileStatus(), 0);

    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    file.requestFile(fMsg, 1, FileNamingPattern::UserDownloads, false);
    QTRY_COMPARE(ready.size(), 1);
    StaticFile other;
    QSignalSpy otherOpening(&other, &StaticFile::openingResult);
    file.requestOpening(fMsg);
    QTRY_COMPARE(opening.size(), 2);
    QCOMPARE(opening.at(1), (QList<QVariant>{true, file.filePath()}));
    QVERIFY(otherOpening.isEmpty());
    file.requestDownloadStatus(fMsg);
    QTRY_COMPARE(status.size(), 2);
    const auto answer = status.at(1).at(0).value<FileMessageDownloadStatus>();
    QVERIFY(answer.isFileDownloaded());
    QCOMPARE(answer.filePath(), file.filePath());
}

// Pins that a new request on the same object drops the earlier one: only the later URL is
// fetched and delivered.
void tst_StaticFile::laterRequestReplacesTheEarlier()
{
    files->addFile("/files/early.bin", "early", "early.bin");
    files->addFile("/files/late.bin", "late", "late.bin");
    StaticFile file;
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    file.requestFile(url("/files/early.bin"), 1, FileNamingPattern::Others, false);
    file.requestFile(url("/files/late.bin"), 1, FileNamingPattern::Others, false);
    QTRY_COMPARE(ready.size(), 1);
    QTest::qWait(50);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(fileContent(file.filePath()), QByteArray("late"));
    QCOMPARE(server->requestsTo("/files/early.bin").size(), 0);
}

// Pins the picture of a file message in the user's downloads: delivered as its bytes, kept
// under an "image_" name in "Images".
void tst_StaticFile::pictureMessageIsDeliveredAsBytes()
{
    const QByteArray png = encoded(checkerboard(16), "PNG");
    files->addFile("/files/p.png", png, "p.png");
    StaticFile file;
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    file.requestFile(message(MessageFileType::Image, "p.png", url("/files/p.png"), QString(), "IMG_1.png"),
                     1, FileNamingPattern::UserDownloads, false);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toByteArray(), png);
    QCOMPARE(QFileInfo(file.filePath()).absolutePath(),
             FileNamingPattern::storageFolder(FileNamingPattern::UserDownloads, MessageFileType::Image).absolutePath());
    QVERIFY(QFileInfo(file.filePath()).fileName().startsWith("image_"));
    QVERIFY(file.filePath().endsWith(".png"));
}

// Pins that an answer of the file database reaches only the StaticFile objects that asked
// for its URL: with many rows waiting, a broadcast would hand every answer to every row.
// Two askers of one URL both get it; one deleted while waiting is never called.
void tst_StaticFile::answersReachOnlyTheirAskers()
{
    constexpr int kFiles = 40;
    FileAnswerRouter *router = FileAnswerRouter::instance();
    std::vector<std::unique_ptr<StaticFile>> askers;
    std::vector<std::unique_ptr<QSignalSpy>> opening;
    std::vector<std::unique_ptr<QSignalSpy>> downloaded;
    for (int i = 0; i < kFiles; ++i) {
        askers.push_back(std::make_unique<StaticFile>());
        opening.push_back(std::make_unique<QSignalSpy>(askers.back().get(), &StaticFile::openingResult));
        downloaded.push_back(std::make_unique<QSignalSpy>(askers.back().get(),
                                                          &StaticFile::isFileDownloadedResult));
    }
    StaticFile twin;
    QSignalSpy twinOpening(&twin, &StaticFile::openingResult);
    auto doomed = std::make_unique<StaticFile>();
    const quint64 before = router->deliveries();

    for (int i = 0; i < kFiles; ++i) {
        const FileMessage fMsg = message(MessageFileType::Other, QStringLiteral("r%1.pdf").arg(i),
                                         url(QByteArray("/files/r") + QByteArray::number(i) + ".pdf"));
        askers[size_t(i)]->requestOpening(fMsg);
        askers[size_t(i)]->requestIsDownloaded(fMsg);
        if (i == 0) {
            twin.requestOpening(fMsg);
            doomed->requestOpening(fMsg);
        }
    }
    doomed.reset();

    // One delivery per question asked: each asker's two answers, and the twin's.
    QTRY_COMPARE(router->deliveries() - before, quint64(2 * kFiles + 1));
    QTest::qWait(50);
    QCOMPARE(router->deliveries() - before, quint64(2 * kFiles + 1));
    for (int i = 0; i < kFiles; ++i) {
        QCOMPARE(opening[size_t(i)]->size(), 1);
        QCOMPARE(downloaded[size_t(i)]->size(), 1);
    }
    QCOMPARE(twinOpening.size(), 1);
    QCOMPARE(twinOpening.at(0), (QList<QVariant>{false, QString()}));
}

// Pins that a download queue's outcomes and the reader's results reach only the StaticFile
// objects waiting for that URL or path: each emission of the queue is handed to exactly the
// askers of its URL (two for a shared picture, none for one deleted meanwhile), and each
// picture read to the askers of its path, where a broadcast would hand everything to every row.
void tst_StaticFile::downloadsAndReadsReachOnlyTheirAskers()
{
    constexpr int kFiles = 30;
    FileAnswerRouter *router = FileAnswerRouter::instance();
    DownloadManager *queue = DownloadManager::forStorageKind(FileNamingPattern::AvatarThumbnails);
    const QImage picture = checkerboard(8);
    QHash<QString, int> askersOf;
    std::vector<std::unique_ptr<StaticFile>> askers;
    std::vector<std::unique_ptr<QSignalSpy>> images;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray path = "/avatars/routed" + QByteArray::number(i) + ".png";
        files->addFile(path, encoded(picture, "PNG"), "routed.png");
        askersOf[url(path)] = i == 0 ? 2 : 1;
        askers.push_back(std::make_unique<StaticFile>());
        images.push_back(std::make_unique<QSignalSpy>(askers.back().get(), &StaticFile::imageReady));
    }
    StaticFile twin;
    QSignalSpy twinImage(&twin, &StaticFile::imageReady);
    auto doomed = std::make_unique<StaticFile>();
    QSignalSpy progress(queue, &DownloadManager::downloadProgress);
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    const quint64 downloadsBefore = router->deliveries(FileAnswerRouter::Download);
    const quint64 readsBefore = router->deliveries(FileAnswerRouter::Read);

    for (int i = 0; i < kFiles; ++i) {
        askers[size_t(i)]->requestFile(url("/avatars/routed" + QByteArray::number(i) + ".png"), 1,
                                       FileNamingPattern::AvatarThumbnails, false);
        if (i == 0)
            twin.requestFile(url("/avatars/routed0.png"), 1, FileNamingPattern::AvatarThumbnails, false);
        if (i == 1)
            doomed->requestFile(url("/avatars/routed1.png"), 1, FileNamingPattern::AvatarThumbnails, false);
    }
    doomed.reset();

    for (int i = 0; i < kFiles; ++i)
        QTRY_COMPARE(images[size_t(i)]->size(), 1);
    QTRY_COMPARE(twinImage.size(), 1);
    QTest::qWait(50);
    QCOMPARE(finished.size(), kFiles);
    quint64 expected = 0;
    for (const QSignalSpy *spy : {&progress, &finished}) {
        for (const QList<QVariant> &emission : *spy)
            expected += quint64(askersOf.value(emission.at(0).toString()));
    }
    QCOMPARE(router->deliveries(FileAnswerRouter::Download) - downloadsBefore, expected);
    QCOMPARE(router->deliveries(FileAnswerRouter::Read) - readsBefore, quint64(kFiles + 1));
    for (int i = 0; i < kFiles; ++i) {
        QCOMPARE(images[size_t(i)]->size(), 1);
        QCOMPARE(images[size_t(i)]->at(0).at(0).value<QImage>().convertToFormat(QImage::Format_RGB32),
                 picture);
    }
}

// A message's file may bring the size the message gives and a small margin, never more
// than the client takes at all: past that the download is given up, nothing is recorded or
// left where the file would go, and the body hears that it was canceled.
void tst_StaticFile::fileBringsNoMoreThanItsMessageSays_data()
{
    QTest::addColumn<qint64>("declaredSize");
    QTest::addColumn<int>("servedBytes");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("as large as it says") << qint64(150000) << 150000 << true;
    QTest::newRow("within the margin") << qint64(150000) << 150000 + 1000 << true;
    QTest::newRow("far past what it says") << qint64(1000) << 300000 << false;
    QTest::newRow("no size given") << qint64(0) << 300000 << false;
    QTest::newRow("a size past the client's limit") << qint64(3) * 1024 * 1024 * 1024 << 2000 << true;
}

void tst_StaticFile::fileBringsNoMoreThanItsMessageSays()
{
    QFETCH(qint64, declaredSize);
    QFETCH(int, servedBytes);
    QFETCH(bool, delivered);
    const QString name = QStringLiteral("sized%1.bin").arg(++counter);
    files->addFile("/files/" + name.toUtf8(), QByteArray(servedBytes, 's'), name.toUtf8());
    FileMessage fMsg = message(MessageFileType::Other, name, url("/files/" + name.toUtf8()), QString(), name);
    fMsg.setFileSize(declaredSize);
    StaticFile file;
    QSignalSpy ready(&file, &StaticFile::fileContentReady);
    QSignalSpy canceled(&file, &StaticFile::downloadCanceled);
    file.requestFile(fMsg, 1, FileNamingPattern::UserDownloads, false);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size() + canceled.size(), 1, 5000);
    QCOMPARE(ready.size(), delivered ? 1 : 0);
    QCOMPARE(QFileInfo(file.filePath()).size(), delivered ? qint64(servedBytes) : qint64(0));
    QCOMPARE(server->requestsTo("/files/" + name.toUtf8()).size(), 1);
}

// A picture that comes into sight is fetched only from the service's own hosts; one another
// host names only at the user's click.
void tst_StaticFile::onlyTheUserFetchesFromOtherHosts_data()
{
    QTest::addColumn<bool>("askedByUser");
    QTest::newRow("unasked") << false;
    QTest::newRow("at the user's click") << true;
}

void tst_StaticFile::onlyTheUserFetchesFromOtherHosts()
{
    QFETCH(bool, askedByUser);
    const QString name = QStringLiteral("elsewhere%1.png").arg(++counter);
    files->addFile("/files/" + name.toUtf8(), encoded(checkerboard(8), "PNG"), name.toUtf8());
    QUrl elsewhere(url("/files/" + name.toUtf8()));
    elsewhere.setHost(QStringLiteral("localhost"));
    StaticFile file;
    file.setAskedByUser(askedByUser);
    QSignalSpy image(&file, &StaticFile::imageReady);
    QSignalSpy canceled(&file, &StaticFile::downloadCanceled);
    file.requestFile(elsewhere.toString(), 1, FileNamingPattern::AvatarThumbnails, false);
    QTRY_COMPARE_WITH_TIMEOUT(image.size() + canceled.size(), 1, 5000);
    QCOMPARE(image.size(), askedByUser ? 1 : 0);
    QCOMPARE(server->requestsTo("/files/" + name.toUtf8()).size(), askedByUser ? 1 : 0);
}

QTEST_MAIN(tst_StaticFile)
#include "tst_staticfile.moc"
