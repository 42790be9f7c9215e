#include "files/FileUploader.h"
#include "files/UploadApiHandler.h"
#include "files/UploadManager.h"
#include "files/UploadSessionHandler.h"
#include "model/file/UploadKeys.h"
#include "runtime/Globals.h"
#include "support/WebApiServerRig.h"
#include "testserver/FileUploadTestService.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

constexpr qint64 kChunk = FileUploader::kChunkBytes;
constexpr int kWaitMs = 20000;

// Short intervals: the rules, not the waiting, are under test.
UploadTiming quickTiming()
{
    UploadTiming timing;
    timing.retryMs = 30;
    return timing;
}

QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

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

// A PNG of random pixels, which does not compress: side 400 gives about half a megabyte.
QString writeNoisePicture(const QString &path, int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image.save(path, "PNG") ? path : QString();
}

QStringList threadWarnings;

void keepThreadWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("thread")))
        threadWarnings << message;
}

QList<qint64> chunkOffsets(const QList<RecordedRequest> &requests)
{
    QList<qint64> offsets;
    for (const RecordedRequest &request : requests) {
        if (request.method == "POST")
            offsets << request.header("Upload-Offset").toLongLong();
    }
    return offsets;
}

QStringList paths(const QList<RecordedRequest> &requests)
{
    QStringList list;
    for (const RecordedRequest &request : requests)
        list << QString::fromUtf8(request.method + ' ' + request.path);
    return list;
}

} // namespace

class tst_Uploads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pictureUploadsInChunks();
    void avatarUploadSkipsTheExistenceCheck();
    void hashingNotice_data();
    void hashingNotice();
    void storedFileIsFoundAndNotSentAgain();
    void aKeptFileIsServedByALaterServer_data();
    void aKeptFileIsServedByALaterServer();
    void failedChunkPosts_data();
    void failedChunkPosts();
    void forgottenSessionFailsWithTheServersCode_data();
    void forgottenSessionFailsWithTheServersCode();
    void cutOffUploadResumesFromTheServersOffset();
    void queuedUploadsRunInOrder();
    void cancelReportsNoFailure_data();
    void cancelReportsNoFailure();
    void refusedFiles_data();
    void refusedFiles();
    void fileTypes_data();
    void fileTypes();
    void thumbnailsArePrivateAndUnique();
    void staleThumbnailsAreCleanedAtStart();
    void anotherRunLeavesThisRunsThumbnails();
    void pastedPicturesGoAfterTheirUpload_data();
    void pastedPicturesGoAfterTheirUpload();
    void pastedPictureFolderIsPrivate();
    void managerMadeOnAnotherThreadWorksOnTheMainThread();
    void transferThatCannotGoOnFails_data();
    void transferThatCannotGoOnFails();
    void signedRequestTries_data();
    void signedRequestTries();

private:
    QString path(const QString &name) const { return dir->filePath(name); }
    QString stubUrl(const QByteArray &path) const { return rig->server.baseUrl() + path.mid(1); }

    QTemporaryDir *dir = nullptr;
    WebApiServerRig *rig = nullptr;
    FileUploadTestService *files = nullptr;
    UploadManager *manager = nullptr;
};

void tst_Uploads::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    rig = new WebApiServerRig;
    QVERIFY(rig->isReady());
    files = new FileUploadTestService(&rig->server, &rig->service);
    Globals::setUserName(rig->service.issuedUsername());
    Globals::setToken(rig->service.issuedToken());
    Globals::setHashMethod(QStringLiteral("SHA256"));
    manager = new UploadManager;
    manager->setTiming(quickTiming());
}

void tst_Uploads::cleanup()
{
    delete manager;
    delete files;
    delete rig;
    delete dir;
}

// Pins the whole road of a picture: hash, signed existence check, session with thumbnail,
// the thumbnail and then the file in chunks of 200000 bytes from the server's offsets,
// the closing request; the finish hands back the server's id and URLs, the server's copy
// is the file byte for byte, and the file store is asked to record it.
void tst_Uploads::pictureUploadsInChunks()
{
    const QString picture = writeNoisePicture(path("photo.png"), 400, 1);
    const QByteArray content = contentOf(picture);
    QVERIFY(content.size() > 2 * kChunk);
    QSignalSpy done(manager, &UploadManager::uploadDone);
    QSignalSpy recorded(manager, &UploadManager::addUploadedFileToFileDB);
    QSignalSpy progress(manager, &UploadManager::uploadProgress);

    const UploadRequest request = manager->uploadFileMessage(picture, UploadCategory::Private);
    QCOMPARE(request.fileType(), int(MessageFileType::Image));
    QVERIFY(request.hasThumbnail());
    QVERIFY(done.wait(kWaitMs));

    const FileUploadTestService::StoredFile stored = files->storedFile(sha1(content));
    QCOMPARE(stored.content, content);
    QCOMPARE(done.at(0), (QVariantList{picture, stored.fileId, stored.fileUrl, stored.thumbnailUrl}));
    QCOMPARE(recorded.at(0), (QVariantList{stored.fileUrl, picture}));
    QCOMPARE(progress.last(), (QVariantList{picture, qlonglong(content.size()), qlonglong(content.size())}));
    const QImage thumbnail = QImage::fromData(stored.thumbnail, "JPEG");
    QVERIFY(!thumbnail.isNull());
    QCOMPARE(qMax(thumbnail.width(), thumbnail.height()), 256);
    QCOMPARE(files->refusals(), QStringList());

    const QString token = QStringLiteral("t1");
    const QList<RecordedRequest> fileParts = rig->server.requestsTo(FileUploadTestService::partPath(token, false));
    QList<qint64> expected;
    for (qint64 offset = 0; offset < content.size(); offset += kChunk)
        expected << offset;
    QCOMPARE(chunkOffsets(fileParts), expected);
    QStringList road = paths(rig->server.requests());
    road.removeDuplicates();
    QCOMPARE(road, (QStringList{"POST /file_exists/", "POST /ru/start_session",
                                "GET /upload/t1/thumbnail", "POST /upload/t1/thumbnail",
                                "GET /upload/t1/file", "POST /upload/t1/file",
                                "GET /upload/t1/finish"}));
}

// Pins the existence check: the same content again is found on the server and finishes
// with the stored file's id and URLs, without a session or a single chunk.
// Pins a picture editor's upload: no existence check, the session asked for at once as
// "static" and "avatar" with the name and size read from the file, and the stored file's
// id and URLs handed back.
void tst_Uploads::avatarUploadSkipsTheExistenceCheck()
{
    const QString picture = writeNoisePicture(path("me.png"), 100, 13);
    const QString thumbnail = writeNoisePicture(path("me-small.png"), 20, 14);
    UploadRequest request(picture, UploadCategory::Avatar, UploadSessionType::Static,
                          MessageFileType::Image, 0);
    request.setThumbnailFilePath(thumbnail);
    Uploader uploader;
    QSignalSpy done(&uploader, &Uploader::uploadDone);
    QVERIFY(uploader.startUpload(request, true));
    QVERIFY(!uploader.startUpload(request, true));
    QVERIFY(done.wait(kWaitMs));
    QVERIFY(rig->server.requestsTo("/file_exists/").isEmpty());
    const QJsonObject session = rig->server.requestsTo("/ru/start_session").value(0).json();
    QCOMPARE(session.value("Type").toString(), QStringLiteral("static"));
    QCOMPARE(session.value("category").toString(), QStringLiteral("avatar"));
    QCOMPARE(session.value("FileName").toString(), QStringLiteral("me.png"));
    QCOMPARE(session.value("FileSize").toString(), QString::number(QFileInfo(picture).size()));
    QCOMPARE(session.value("ThumbFileName").toString(), QStringLiteral("me-small.png"));
    const FileUploadTestService::StoredFile stored = files->storedFile(sha1(contentOf(picture)));
    QCOMPARE(stored.thumbnail, contentOf(thumbnail));
    QCOMPARE(done.at(0), (QVariantList{picture, stored.fileId, stored.fileUrl, stored.thumbnailUrl}));
}

void tst_Uploads::hashingNotice_data()
{
    QTest::addColumn<int>("noticeMs");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("notices");
    QTest::addColumn<int>("results");
    QTest::newRow("quick hashing is silent") << 60000 << false << 0 << 1;
    QTest::newRow("long hashing is announced once") << 20 << false << 1 << 1;
    QTest::newRow("cancelled hashing ends without a word") << 20 << true << 1 << 0;
}

// Pins the hashing notice and cancel: hashing that is still running after the interval is
// announced, once; a cancelled computation ends with neither a result nor an error. The
// file is a pipe, so the hashing lasts exactly until the test writes.
void tst_Uploads::hashingNotice()
{
    QFETCH(int, noticeMs);
    QFETCH(bool, cancel);
    QFETCH(int, notices);
    QFETCH(int, results);
    const QString pipe = path("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    UploadHashCalculator calculator;
    calculator.setNoticeInterval(noticeMs);
    QSignalSpy started(&calculator, &UploadHashCalculator::hashingStarted);
    QSignalSpy result(&calculator, &UploadHashCalculator::hashResult);
    QSignalSpy error(&calculator, &UploadHashCalculator::error);
    QVERIFY(calculator.start(pipe));
    if (notices > 0)
        QVERIFY(started.wait(kWaitMs));
    if (cancel)
        calculator.cancel();
    QFile writer(pipe);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    writer.write("abc");
    writer.close();
    if (results > 0) {
        QVERIFY(result.wait(kWaitMs));
        QCOMPARE(result.at(0), (QVariantList{pipe, QString::fromLatin1(sha1("abc"))}));
    } else {
        QTest::qWait(200);
    }
    QCOMPARE(started.size(), notices);
    QCOMPARE(result.size(), results);
    QVERIFY(error.isEmpty());
}

void tst_Uploads::storedFileIsFoundAndNotSentAgain()
{
    const QByteArray content = noise(300000, 2);
    QVERIFY(writeFile(path("a.bin"), content));
    const FileUploadTestService::StoredFile stored = files->addStoredFile(content, QStringLiteral("a.bin"));
    QSignalSpy done(manager, &UploadManager::uploadDone);
    manager->uploadFileMessage(path("a.bin"), UploadCategory::Group);
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(done.at(0), (QVariantList{path("a.bin"), stored.fileId, stored.fileUrl, QString()}));
    QCOMPARE(paths(rig->server.requests()), QStringList{"POST /file_exists/"});
    QCOMPARE(files->sessionsStarted(), 0);
}

void tst_Uploads::aKeptFileIsServedByALaterServer_data()
{
    QTest::addColumn<bool>("changedOnDisk");
    QTest::newRow("kept as it was") << false;
    QTest::newRow("its copy changed on disk") << true;
}

// A server that keeps its files in a folder (the local stack's) serves a file uploaded to
// it again after it starts anew, under the same id and path, so that a message naming it
// still shows it and the client does not send it again; a copy that no longer is the file
// uploaded is not served.
void tst_Uploads::aKeptFileIsServedByALaterServer()
{
    QFETCH(bool, changedOnDisk);
    const QString kept = path(QStringLiteral("kept"));
    files->setKeptFolder(kept);
    const QString picture = writeNoisePicture(path("kept.png"), 300, 4);
    QSignalSpy done(manager, &UploadManager::uploadDone);
    manager->uploadFileMessage(picture, UploadCategory::Private);
    QVERIFY(done.wait(kWaitMs));
    const FileUploadTestService::StoredFile stored = files->storedFile(sha1(contentOf(picture)));
    QVERIFY(!stored.fileId.isEmpty());
    const QJsonObject state = files->keptState();
    if (changedOnDisk)
        QVERIFY(writeFile(kept + QLatin1Char('/') + stored.fileId, QByteArray("something else")));

    WebApiServerRig later;
    QVERIFY(later.isReady());
    FileUploadTestService laterFiles(&later.server, &later.service);
    laterFiles.setKeptFolder(kept);
    QVERIFY(laterFiles.restoreKeptState(state));
    const FileUploadTestService::StoredFile served = laterFiles.storedFile(stored.hash);
    if (changedOnDisk) {
        QVERIFY(served.fileId.isEmpty());
        return;
    }
    QCOMPARE(served.fileId, stored.fileId);
    QCOMPARE(served.content, stored.content);
    QCOMPARE(served.thumbnail, stored.thumbnail);
    QCOMPARE(QUrl(served.fileUrl).path(), QUrl(stored.fileUrl).path());
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(served.fileUrl))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(reply->readAll(), stored.content);
}

void tst_Uploads::failedChunkPosts_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("three failed posts are posted again") << 3 << true;
    QTest::newRow("four failed posts in a row fail") << 4 << false;
}

// Pins the chunk retries: a chunk whose POST fails is posted again at once, up to three
// times; the fourth failure in a row fails the upload with code 100 and "_uploadFailed".
void tst_Uploads::failedChunkPosts()
{
    QFETCH(int, failures);
    QFETCH(bool, succeeds);
    const QByteArray content = noise(500000, 3);
    QVERIFY(writeFile(path("b.bin"), content));
    files->failChunks(failures, kChunk);
    QSignalSpy done(manager, &UploadManager::uploadDone);
    QSignalSpy failed(manager, &UploadManager::uploadFailed);
    QSignalSpy toasts(manager, &UploadManager::showToastMessage);
    manager->uploadFileMessage(path("b.bin"), UploadCategory::Channel);
    QTRY_VERIFY_WITH_TIMEOUT(done.size() + failed.size() == 1, kWaitMs);

    const QList<qint64> offsets = chunkOffsets(rig->server.requestsTo("/upload/t1/file"));
    QCOMPARE(offsets.count(kChunk), failures + (succeeds ? 1 : 0));
    if (succeeds) {
        QCOMPARE(files->storedFile(sha1(content)).content, content);
    } else {
        QCOMPARE(failed.at(0), (QVariantList{path("b.bin"), 100, QStringLiteral("_uploadFailed")}));
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("_uploadFailed"));
        QVERIFY(files->storedFiles().isEmpty());
    }
}

void tst_Uploads::forgottenSessionFailsWithTheServersCode_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("reported");
    QTest::newRow("340: session expired") << 340 << 340;
    QTest::newRow("341: session unknown") << 341 << 341;
    QTest::newRow("another refusal is the chain's own failure") << 400 << 100;
}

// Pins the end of an upload whose session the file server forgot: it fails at once with
// the server's code, which tells the bubble that no retry of the session can mend it; any
// other refusal of the session's requests is the chain's failure, code 100.
void tst_Uploads::forgottenSessionFailsWithTheServersCode()
{
    QFETCH(int, answer);
    QFETCH(int, reported);
    QVERIFY(writeFile(path("gone.bin"), noise(3000, 7)));
    files->forgetSessions(answer);
    QSignalSpy failed(manager, &UploadManager::uploadFailed);
    manager->uploadFileMessage(path("gone.bin"), UploadCategory::Private);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWaitMs);
    QCOMPARE(failed.at(0).at(0).toString(), path("gone.bin"));
    QCOMPARE(failed.at(0).at(1).toInt(), reported);
    files->forgetSessions(0);
    QVERIFY(files->storedFiles().isEmpty());
}

// Pins resuming: after an upload was cut off mid-way, sending the file again opens the
// same session, asks the server's offset and sends only what the server lacks.
void tst_Uploads::cutOffUploadResumesFromTheServersOffset()
{
    const QByteArray content = noise(700000, 4);
    QVERIFY(writeFile(path("c.bin"), content));
    files->failChunks(FileUploader::kMaxChunkTries, 2 * kChunk);
    QSignalSpy done(manager, &UploadManager::uploadDone);
    QSignalSpy failed(manager, &UploadManager::uploadFailed);
    manager->uploadFileMessage(path("c.bin"), UploadCategory::Private);
    QVERIFY(failed.wait(kWaitMs));
    rig->server.clearRecords();

    manager->uploadFileMessage(path("c.bin"), UploadCategory::Private);
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(files->sessionsStarted(), 1);
    QCOMPARE(chunkOffsets(rig->server.requestsTo("/upload/t1/file")),
             (QList<qint64>{2 * kChunk, 3 * kChunk}));
    QCOMPARE(files->storedFile(sha1(content)).content, content);
}

// Pins the queue: uploads run one at a time in the order they were asked for, and the
// next one is under way before the previous one's outcome is announced.
void tst_Uploads::queuedUploadsRunInOrder()
{
    const QStringList names{"first.bin", "second.bin", "third.bin"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(writeFile(path(names.at(i)), noise(250000, 10 + i)));
    QStringList finished;
    QList<int> waitingAtFinish;
    connect(manager, &UploadManager::uploadDone, this, [&](const QString &filePath) {
        finished << QFileInfo(filePath).fileName();
        waitingAtFinish << manager->queuedCount();
    });
    for (const QString &name : names)
        QVERIFY(!manager->uploadFileMessage(path(name), UploadCategory::Group).isEmpty());
    QCOMPARE(manager->queuedCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, kWaitMs);
    QCOMPARE(finished, names);
    QCOMPARE(waitingAtFinish, (QList<int>{1, 0, 0}));
    QStringList sessions;
    for (const RecordedRequest &request : rig->server.requestsTo("/ru/start_session"))
        sessions << request.json().value(UploadKeys::FileName).toString();
    QCOMPARE(sessions, names);
}

void tst_Uploads::cancelReportsNoFailure_data()
{
    QTest::addColumn<bool>("whileSending");
    QTest::newRow("while hashing") << false;
    QTest::newRow("while sending chunks") << true;
}

// Pins cancelling: the job stops without a failure report or toast, its requests stop,
// and the queue goes on with the next job.
void tst_Uploads::cancelReportsNoFailure()
{
    QFETCH(bool, whileSending);
    QVERIFY(writeFile(path("big.bin"), noise(3000000, 5)));
    QVERIFY(writeFile(path("next.bin"), noise(1000, 6)));
    QSignalSpy done(manager, &UploadManager::uploadDone);
    QSignalSpy failed(manager, &UploadManager::uploadFailed);
    QSignalSpy toasts(manager, &UploadManager::showToastMessage);
    QSignalSpy progress(manager, &UploadManager::uploadProgress);
    manager->uploadFileMessage(path("big.bin"), UploadCategory::Private);
    manager->uploadFileMessage(path("next.bin"), UploadCategory::Private);
    if (whileSending)
        QVERIFY(progress.wait(kWaitMs));
    manager->cancelUpload(path("big.bin"));
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(done.at(0).at(0).toString(), path("next.bin"));
    QTest::qWait(100);
    QCOMPARE(done.size(), 1);
    QVERIFY(failed.isEmpty());
    QVERIFY(!toasts.contains(QVariantList{QStringLiteral("_uploadFailed")}));
    QVERIFY(files->storedFile(sha1(noise(3000000, 5))).fileId.isEmpty());
    if (!whileSending)
        QCOMPARE(rig->server.requestsTo("/file_exists/").size(), 1);
}

void tst_Uploads::refusedFiles_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("toast");
    QTest::newRow("missing file") << qint64(-1) << "_uploadZeroSizedFile";
    QTest::newRow("empty file") << qint64(0) << "_uploadZeroSizedFile";
    QTest::newRow("larger than peers take") << FileMessage::maxFileSize() + 1 << "_uploadFileTooLarge";
}

// Pins the checks before anything is queued: a missing, empty or oversized file gets a
// toast and an empty request, and no request reaches the server.
void tst_Uploads::refusedFiles()
{
    QFETCH(qint64, size);
    QFETCH(QString, toast);
    const QString file = path("refused.bin");
    if (size >= 0) {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(size));
    }
    QSignalSpy toasts(manager, &UploadManager::showToastMessage);
    const UploadRequest request = manager->uploadFileMessage(file, UploadCategory::Private);
    QVERIFY(request.isEmpty());
    QCOMPARE(request.fileType(), 0);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), toast);
    QTest::qWait(50);
    QVERIFY(rig->server.requests().isEmpty());

    // An avatar editor's own uploader refuses the same files before hashing them.
    if (size > FileMessage::maxFileSize()) {
        Uploader uploader;
        QVERIFY(!uploader.startUpload(UploadRequest(file, UploadCategory::Avatar,
                                                    UploadSessionType::Static,
                                                    MessageFileType::Image, 0), true));
    }
}

void tst_Uploads::fileTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("askedType");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("thumbnail");
    // One white pixel; Qt reads GIF but does not write it.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                         "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                         "\x00\x02\x02" "D\x01\x00;", 43);
    const QByteArray wav = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(28, '\0');
    QTest::newRow("GIF gets 3 and a thumbnail") << "a.gif" << gif << 0 << 3 << true;
    QTest::newRow("WAV goes as another file") << "a.wav" << wav << 0 << 5 << false;
    QTest::newRow("PDF goes as another file") << "a.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\n") << 0 << 5 << false;
    QTest::newRow("voice message whatever its type") << "v.gif" << gif << 4 << 4 << false;
    QTest::newRow("video goes through its own call") << "a.mp4"
            << QByteArray("\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00mp42isom", 24) << 0 << 0 << false;
}

// Pins how a file's message type is decided (by its MIME type unless the caller names it)
// and which types get a thumbnail; a video without its probe is not queued and not toasted.
void tst_Uploads::fileTypes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, askedType);
    QFETCH(int, fileType);
    QFETCH(bool, thumbnail);
    QVERIFY(writeFile(path(name), content));
    QSignalSpy toasts(manager, &UploadManager::showToastMessage);
    const UploadRequest request = manager->uploadFileMessage(
            path(name), UploadCategory::Private, UploadSessionType::Normal, QString(),
            MessageFileType::Type(askedType), 12);
    QCOMPARE(request.fileType(), fileType);
    QCOMPARE(request.hasThumbnail(), thumbnail);
    QCOMPARE(request.fileMessage().getPushToTalkDuration(), fileType == 4 ? 12 : 0);
    QVERIFY(toasts.isEmpty());
    QVERIFY(UploadManager::isSupportedFile(path(name)));
}

// Pins the thumbnails' folder and names: a folder of the user's own (0700) in the
// temporary folder, a name of its own for each thumbnail (two pictures of one name from
// two folders do not meet), and a link planted under the folder's name is not followed.
void tst_Uploads::thumbnailsArePrivateAndUnique()
{
    QVERIFY(QDir().mkpath(path("one")) && QDir().mkpath(path("two")));
    const QString first = writeNoisePicture(path("one/p.png"), 50, 7);
    const QString second = writeNoisePicture(path("two/p.png"), 60, 8);
    const UploadRequest a = manager->uploadFileMessage(first, UploadCategory::Private);
    const UploadRequest b = manager->uploadFileMessage(second, UploadCategory::Private);
    QVERIFY(a.hasThumbnail() && b.hasThumbnail());
    QVERIFY(a.thumbnailFilePath() != b.thumbnailFilePath());
    const QString folder = UploadManager::thumbnailFolder();
    QCOMPARE(QFileInfo(a.thumbnailFilePath()).absolutePath(), folder);
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QImage(b.thumbnailFilePath()).size(), QSize(256, 256));

    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(path("elsewhere")));
    QVERIFY(QFile::link(path("elsewhere"), folder));
    QCOMPARE(manager->createImageThumbnail(QImage(first)), QString());
    QVERIFY(QDir(path("elsewhere")).isEmpty());
    QVERIFY(QFile::remove(folder));
}

// Pins the cleaning at start: thumbnails an earlier run left are gone once the process's
// manager exists.
void tst_Uploads::staleThumbnailsAreCleanedAtStart()
{
    const QString stale = manager->createImageThumbnail(QImage(8, 8, QImage::Format_RGB32));
    QVERIFY(QFileInfo::exists(stale));
    UploadManager::instance();
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(UploadManager::thumbnailFolder()));
    UploadManager::deleteInstance();
}

// Another run of the program, for another account with a home of its own, starting while
// this one waits to send a thumbnail, leaves the thumbnail in place.
void tst_Uploads::anotherRunLeavesThisRunsThumbnails()
{
    const QString waiting = manager->saveThumbnail(QImage(8, 8, QImage::Format_RGB32));
    QVERIFY(QFileInfo::exists(waiting));
    const QByteArray ownCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path("other-home/.cache")));
    UploadManager::instance();
    UploadManager::deleteInstance();
    qputenv("XDG_CACHE_HOME", ownCache);
    QVERIFY(QFileInfo::exists(waiting));
    QFile::remove(waiting);
}

void tst_Uploads::pastedPicturesGoAfterTheirUpload_data()
{
    QTest::addColumn<int>("failures");
    QTest::newRow("uploaded") << 0;
    QTest::newRow("failed") << 4;
    QTest::newRow("cancelled") << -1;
}

// Pins a pasted picture's life: written as a JPEG under a name of its own in the private
// folder under the cache, uploaded from there, and gone once its upload ends, fails or is
// cancelled; the file store is never told of a file that will not stay.
void tst_Uploads::pastedPicturesGoAfterTheirUpload()
{
    QFETCH(int, failures);
    const QImage picture(QImage(writeNoisePicture(path("p.png"), 120, 11)));
    const QString saved = manager->savePastedPicture(picture);
    QCOMPARE(QFileInfo(saved).absolutePath(), UploadManager::pastedPictureFolder());
    QVERIFY(QFileInfo(saved).size() > 0);
    QVERIFY(manager->savePastedPicture(picture) != saved);
    if (failures > 0)
        files->failChunks(failures);
    QSignalSpy done(manager, &UploadManager::uploadDone);
    QSignalSpy failed(manager, &UploadManager::uploadFailed);
    QSignalSpy recorded(manager, &UploadManager::addUploadedFileToFileDB);
    QVERIFY(!manager->uploadFileMessage(saved, UploadCategory::Private).isEmpty());
    if (failures < 0) {
        manager->cancelUpload(saved);
        QVERIFY(!QFileInfo::exists(saved));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(done.size() + failed.size() == 1, kWaitMs);
    QCOMPARE(failed.size(), failures > 0 ? 1 : 0);
    QVERIFY(!QFileInfo::exists(saved));
    QCOMPARE(recorded.size(), 0);
}

// Pins the pasted pictures' folder: the user's own (0700) even where the cache did not exist
// yet, and a link planted under its name is refused, so nothing is written through it.
void tst_Uploads::pastedPictureFolderIsPrivate()
{
    const QImage picture(8, 8, QImage::Format_RGB32);
    const QString folder = UploadManager::pastedPictureFolder();
    QDir(folder).removeRecursively();
    QVERIFY(!manager->savePastedPicture(picture).isEmpty());
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());

    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(path("elsewhere")));
    QVERIFY(QFile::link(path("elsewhere"), folder));
    QCOMPARE(manager->savePastedPicture(picture), QString());
    QVERIFY(QDir(path("elsewhere")).isEmpty());
    QVERIFY(QFile::remove(folder));
}

// Pins the process-wide manager's home: whichever thread asks first (the core thread wires
// it to the file store), it and every timer and network object under it live on the main
// thread, and an upload runs there without a cross-thread complaint.
void tst_Uploads::managerMadeOnAnotherThreadWorksOnTheMainThread()
{
    UploadManager *shared = nullptr;
    std::unique_ptr<QThread> other(QThread::create([&shared] { shared = UploadManager::instance(); }));
    other->start();
    QVERIFY(other->wait(kWaitMs));
    QCOMPARE(shared->thread(), qApp->thread());
    QVERIFY(writeFile(path("shared.bin"), noise(300000, 12)));
    QSignalSpy done(shared, &UploadManager::uploadDone);
    threadWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepThreadWarnings);
    shared->uploadFileMessage(path("shared.bin"), UploadCategory::Private);
    const bool finished = done.wait(kWaitMs);
    qInstallMessageHandler(previous);
    UploadManager::deleteInstance();
    QVERIFY(finished);
    QCOMPARE(threadWarnings, QStringList());
}

void tst_Uploads::transferThatCannotGoOnFails_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("chunkReply");
    QTest::addColumn<int>("posts");
    const QByteArray start = R"({"ResultCode":200,"ResultMessage":"OK","Upload-Offset":0,"Upload-Length":"1000"})";
    const QByteArray stuck = R"({"ResultCode":200,"ResultMessage":"OK","Upload-Offset":0})";
    QTest::newRow("the file is gone") << false << start << stuck << 0;
    QTest::newRow("the offset lies past the end")
            << true << QByteArray(R"({"ResultCode":200,"ResultMessage":"OK","Upload-Offset":2000,"Upload-Length":"1000"})")
            << stuck << 0;
    QTest::newRow("the offset never advances") << true << start << stuck << 10;
    QTest::newRow("a chunk reply without result keys")
            << true << start << QByteArray(R"({"Upload-Offset":1000})") << 1;
}

// Pins the transfer's dead ends: when no chunk can be formed or the server's offset never
// moves, the session fails instead of waiting for an answer that never comes.
void tst_Uploads::transferThatCannotGoOnFails()
{
    QFETCH(bool, fileThere);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, chunkReply);
    QFETCH(int, posts);
    if (fileThere)
        QVERIFY(writeFile(path("f.bin"), noise(1000, 9)));
    rig->server.setRoute("/stub/file", [&](const RecordedRequest &request) {
        return ScriptedReply::raw(request.method == "GET" ? status : chunkReply);
    });
    UploadSessionRequest request;
    request.setFilePath(path("f.bin"));
    request.setType(UploadSessionType::Normal);
    request.setCategory(UploadCategory::Private);
    request.setFileName(QStringLiteral("f.bin"));
    request.setFileHash(QString(40, QLatin1Char('a')));
    request.setFileSize(1000);
    UploadSessionResponse response;
    response.setTokenId(QStringLiteral("stub"));
    response.setFileTokenUrl(QUrl(stubUrl("/stub/file")));
    response.setFinishTokenUrl(QUrl(stubUrl("/stub/finish")));
    response.setServerAddress(QUrl(rig->server.baseUrl()));
    UploadSessionHandler handler;
    QSignalSpy error(&handler, &UploadSessionHandler::error);
    QSignalSpy finished(&handler, &UploadSessionHandler::finished);
    QVERIFY(handler.upload(UploadSession(request, response)));
    QVERIFY(error.wait(kWaitMs));
    QCOMPARE(chunkOffsets(rig->server.requestsTo("/stub/file")).size(), posts);
    QVERIFY(rig->server.requestsTo("/stub/finish").isEmpty());
    QVERIFY(finished.isEmpty());
}

void tst_Uploads::signedRequestTries_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::addColumn<int>("posts");
    QTest::addColumn<bool>("failure");
    QTest::newRow("three failed checks, then one failure") << "none" << 3 << true;
    QTest::newRow("a retry whose file is gone fails") << "remove" << 1 << true;
    QTest::newRow("cancel stops the retry") << "cancel" << 1 << false;
}

// Pins the signed requests' tries: at most three, each a new signed body with a new
// request id, then error(); a retry that can no longer be built fails at once, and a
// cancel stops the pending retry.
void tst_Uploads::signedRequestTries()
{
    QFETCH(QString, interruption);
    QFETCH(int, posts);
    QFETCH(bool, failure);
    QVERIFY(writeFile(path("s.bin"), noise(1000, 11)));
    rig->server.setRoute("/file_exists/", ScriptedReply::json({{"ResultCode", 500}, {"ResultMessage", "busy"}}));
    UploadApiHandler handler;
    UploadTiming timing = quickTiming();
    timing.retryMs = interruption == QLatin1String("none") ? 30 : 300;
    handler.setTiming(timing);
    QSignalSpy error(&handler, &UploadApiHandler::error);
    UploadRequest request(path("s.bin"), UploadCategory::Private, UploadSessionType::Normal,
                          MessageFileType::Other, 0);
    request.setFileHash(QString::fromLatin1(sha1(contentOf(path("s.bin")))));
    handler.startRequest(request, false);
    QVERIFY(rig->server.waitForRequests(1, kWaitMs));
    QTest::qWait(50);
    if (interruption == QLatin1String("remove"))
        QVERIFY(QFile::remove(path("s.bin")));
    else if (interruption == QLatin1String("cancel"))
        handler.cancel();
    if (failure)
        QVERIFY(error.wait(kWaitMs));
    else
        QTest::qWait(timing.retryMs * 2);
    const QList<RecordedRequest> checks = rig->server.requestsTo("/file_exists/");
    QCOMPARE(checks.size(), posts);
    QCOMPARE(error.size(), failure ? 1 : 0);
    QSet<QString> requestIds;
    for (const RecordedRequest &check : checks) {
        QVERIFY(rig->service.signatureHolds(check.json()));
        requestIds << check.json().value(UploadKeys::RequestId).toString();
    }
    QCOMPARE(requestIds.size(), posts);
}

QTEST_GUILESS_MAIN(tst_Uploads)
#include "tst_uploads.moc"
