#include "files/DownloadManager.h"
#include "files/Downloader.h"
#include "model/message/FileMessage.h"
#include "runtime/DeviceInfoProvider.h"
#include "support/TestSupport.h"
#include "network/ServiceEndpoints.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestServerThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Short intervals: the rules, not the waiting, are under test.
DownloadTiming quickTiming()
{
    DownloadTiming timing;
    timing.inactivityMs = 1500;
    timing.retryMs = 20;
    timing.networkRetryMs = 1000;
    return timing;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray body(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 61);
    return bytes;
}

} // namespace

class tst_Downloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void completeDownloadIsHandedOn();
    void duplicatesAreFetchedOnce();
    void outcomes_data();
    void outcomes();
    void networkFailureMovesToTheBack();
    void requestsThatCannotStartDoNotStall_data();
    void requestsThatCannotStartDoNotStall();
    void cancelDropsQuietly();
    void clearingLeavesTheDownloadsUnderWay();
    void queuesAreReachableFromAnyThread();
    void hostileBodiesEndWithNothingLeft_data();
    void hostileBodiesEndWithNothingLeft();
    void hostileNamesStayInTheTemporaryFolder_data();
    void hostileNamesStayInTheTemporaryFolder();
    void unaskedFetchesStayWithTheService_data();
    void unaskedFetchesStayWithTheService();
    void slowHostDoesNotHoldTheOthers_data();
    void slowHostDoesNotHoldTheOthers();
    void stallIsBoundByARateOverAWindow_data();
    void stallIsBoundByARateOverAWindow();

private:
    QString url(const QByteArray &path) const { return server->baseUrl() + path.mid(1); }

    TestHttpServer *server = nullptr;
    FileDownloadTestService *files = nullptr;
    DownloadManager *queue = nullptr;
};

void tst_Downloads::initTestCase()
{
    // The test's servers play the service's file server: its host is the service's own.
    qputenv(ServiceEndpoints::kFileServerUrlVariable, "http://127.0.0.1/");
}

void tst_Downloads::init()
{
    TestSupport::useUsualUmask();
    server = new TestHttpServer(this);
    QVERIFY(server->startPlain());
    files = new FileDownloadTestService(server);
    queue = new DownloadManager(QStringLiteral("test DM"), this);
    queue->setTiming(quickTiming());
}

void tst_Downloads::cleanup()
{
    delete queue;
    delete files;
    delete server;
}

// Pins a complete download: one GET with the client's User-Agent, progress, and the body
// handed on in a temporary file of its own, the owner's only, with the server's
// Content-Disposition.
void tst_Downloads::completeDownloadIsHandedOn()
{
    const QByteArray content = body(200000, 'a');
    files->addFile("/files/report.pdf", content, "report.pdf");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy progress(queue, &DownloadManager::downloadProgress);
    queue->startDownload(url("/files/report.pdf"));
    QVERIFY(finished.wait());

    QCOMPARE(finished.at(0).at(0).toString(), url("/files/report.pdf"));
    QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("attachment; filename=\"report.pdf\""));
    const QString temporary = finished.at(0).at(2).toString();
    QCOMPARE(QFileInfo(temporary).absolutePath(), Downloader::tempFolder());
    QVERIFY(temporary.endsWith("_report.pdf"));
    QCOMPARE(fileContent(temporary), content);
    // In the data folder the download is the user's only, whatever the umask.
    QCOMPARE(TestSupport::openToOthers(Downloader::tempFolder()), QStringList());
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(server->requests().at(0).method, QByteArray("GET"));
    QCOMPARE(server->requests().at(0).header("User-Agent"), DeviceInfoProvider::userAgent().toUtf8());
    QCOMPARE(queue->pendingCount(), 0);
}

// Pins duplicate refusal: an equal request while queued or under way is one download
// with one set of signals; the same URL with another header is a request of its own,
// and each gets a temporary file of its own.
void tst_Downloads::duplicatesAreFetchedOnce()
{
    files->addFile("/files/a.png", "png", "a.png");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    queue->startDownload(url("/files/a.png"));
    queue->startDownload(url("/files/a.png"));
    QNetworkRequest withHeader(QUrl(url("/files/a.png")));
    withHeader.setRawHeader("X-Test", "1");
    queue->startDownload(withHeader);
    queue->startDownload(withHeader);
    QCOMPARE(queue->pendingCount(), 2);
    QTRY_COMPARE(finished.size(), 2);
    QTest::qWait(100);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(server->requestsTo("/files/a.png").size(), 2);
    QVERIFY(finished.at(0).at(2) != finished.at(1).at(2));
}

// Pins every outcome of one request against the server's faults: what the listeners
// hear and how many tries reach the server.
void tst_Downloads::outcomes_data()
{
    QTest::addColumn<QList<ScriptedReply>>("replies");   // the last one stands
    QTest::addColumn<bool>("completes");
    QTest::addColumn<int>("tries");

    const ScriptedReply good = ScriptedReply::file(body(3000, 'k'), "f.bin");
    QTest::newRow("404 is retried, then canceled")
            << QList<ScriptedReply>{ScriptedReply::raw("missing", 404)} << false << 6;
    QTest::newRow("no Content-Disposition is retried, then canceled")
            << QList<ScriptedReply>{ScriptedReply::raw("plain body")} << false << 6;
    QTest::newRow("empty body is retried, then canceled")
            << QList<ScriptedReply>{ScriptedReply::file("", "f.bin")} << false << 6;
    QTest::newRow("silence is given up after the inactivity time")
            << QList<ScriptedReply>{ScriptedReply::silence()} << false << 1;
    QTest::newRow("a trickle longer than the inactivity time completes")
            << QList<ScriptedReply>{good.trickled(100, 60)} << true << 1;
    QTest::newRow("a connection dropped mid-body is tried again")
            << QList<ScriptedReply>{good.cutAfter(1000), good} << true << 2;
    QTest::newRow("a 500 then the file")
            << QList<ScriptedReply>{ScriptedReply::raw("busy", 500), good} << true << 2;
}

void tst_Downloads::outcomes()
{
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(bool, completes);
    QFETCH(int, tries);
    for (int i = 0; i + 1 < replies.size(); ++i)
        server->enqueue("/files/f.bin", replies.at(i));
    server->setRoute("/files/f.bin", replies.last());

    const int leftBefore = QDir(Downloader::tempFolder()).entryList(QDir::Files).size();
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    queue->startDownload(url("/files/f.bin"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size() + canceled.size(), 1, 5000);
    QCOMPARE(finished.size(), completes ? 1 : 0);
    QCOMPARE(server->requestsTo("/files/f.bin").size(), tries);
    if (completes)
        QCOMPARE(fileContent(finished.at(0).at(2).toString()), body(3000, 'k'));
    else
        QCOMPARE(canceled.at(0).at(0).toString(), url("/files/f.bin"));
    // Nothing partial is left behind either way.
    QCOMPARE(QDir(Downloader::tempFolder()).entryList(QDir::Files).size(),
             leftBefore + (completes ? 1 : 0));
    if (completes)
        QFile::remove(finished.at(0).at(2).toString());
}

// Pins the mended queue: a request that keeps failing at the network layer goes to the
// back, the requests behind it are served at once, and only when every request held has
// so failed does the queue wait before trying them again.
void tst_Downloads::networkFailureMovesToTheBack()
{
    server->setRoute("/files/down.bin", ScriptedReply::drop());
    files->addFile("/files/up.bin", "up", "up.bin");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    queue->startDownload(url("/files/down.bin"));
    queue->startDownload(url("/files/up.bin"));
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toString(), url("/files/up.bin"));
    // Its round over, it waits: six tries (the access manager itself may send a dropped
    // GET twice).
    QTRY_COMPARE(queue->runningCount(), 0);
    QCOMPARE(queue->pendingCount(), 1);
    const int firstRound = server->requestsTo("/files/down.bin").size();
    QVERIFY(firstRound >= 6);

    // Alone in the queue, it waits and then gets another full round of tries.
    QTest::qWait(200);
    QCOMPARE(server->requestsTo("/files/down.bin").size(), firstRound);
    QTRY_VERIFY_WITH_TIMEOUT(server->requestsTo("/files/down.bin").size() >= 2 * firstRound, 3000);
    QVERIFY(canceled.isEmpty());

    files->addFile("/files/down.bin", "back", "down.bin");
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 3000);
    QCOMPARE(finished.at(1).at(0).toString(), url("/files/down.bin"));
    QCOMPARE(queue->pendingCount(), 0);
}

// Pins that a request that cannot even start is reported canceled and the one behind it
// is served: a URL without a file name, a scheme other than http and https.
void tst_Downloads::requestsThatCannotStartDoNotStall_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("path ends in a slash") << QStringLiteral("/files/dir/");
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x.bin");
    QTest::newRow("data") << QStringLiteral("data:text/plain,x");
}

void tst_Downloads::requestsThatCannotStartDoNotStall()
{
    QFETCH(QString, refused);
    const QString target = refused.startsWith('/') ? url(refused.toUtf8()) : refused;
    files->addFile("/files/next.bin", "next", "next.bin");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    queue->startDownload(target);
    queue->startDownload(url("/files/next.bin"));
    QVERIFY(finished.wait());
    QCOMPARE(canceled.size(), 1);
    QCOMPARE(canceled.at(0).at(0).toString(), QUrl(target).toString());
    QCOMPARE(server->requests().size(), 1);
    QFile::remove(finished.at(0).at(2).toString());
}

// Pins cancel: a download under way stops without a signal and the next starts; a queued
// URL held twice with other headers loses only its first request.
void tst_Downloads::cancelDropsQuietly()
{
    files->addFile("/files/q.bin", "q", "q.bin");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    // Every lane busy with a server that never answers: what comes next is queued.
    for (int lane = 0; lane < DownloadManager::kLanes; ++lane) {
        const QByteArray path = "/files/slow" + QByteArray::number(lane) + ".bin";
        server->setRoute(path, ScriptedReply::silence());
        queue->startDownload(url(path));
    }
    QNetworkRequest first(QUrl(url("/files/q.bin")));
    first.setRawHeader("X-Copy", "1");
    QNetworkRequest second(QUrl(url("/files/q.bin")));
    second.setRawHeader("X-Copy", "2");
    queue->startDownload(first);
    queue->startDownload(second);
    QVERIFY(server->waitForRequests(DownloadManager::kLanes));
    QCOMPARE(queue->runningCount(), DownloadManager::kLanes);

    queue->cancelDownload(url("/files/q.bin"));
    QVERIFY(!queue->isOnQueue(first));
    QVERIFY(queue->isOnQueue(second));
    queue->cancelDownload(url("/files/slow0.bin"));
    QVERIFY(finished.wait());
    QCOMPARE(canceled.size(), 0);
    const QList<RecordedRequest> served = server->requestsTo("/files/q.bin");
    QCOMPARE(served.size(), 1);
    QCOMPARE(served.at(0).header("X-Copy"), QByteArray("2"));
}

// Pins the clearing of the temporary folder at start: every file no download is writing
// goes (a killed run's partial file, data never put in place), while a download under way
// keeps its file and completes whole.
void tst_Downloads::clearingLeavesTheDownloadsUnderWay()
{
    // What the earlier tests handed on and nobody moved.
    Downloader::clearStrayTempFiles();
    const QByteArray content = body(3000, 'c');
    server->setRoute("/files/long.bin", ScriptedReply::file(content, "long.bin").trickled(100, 30));
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy progress(queue, &DownloadManager::downloadProgress);
    queue->startDownload(url("/files/long.bin"));
    QVERIFY(progress.wait());
    QFile stray(Downloader::tempFolder() + "/0123456789ab_killed.bin");
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();

    QCOMPARE(Downloader::clearStrayTempFiles(), 1);
    QVERIFY(!stray.exists());
    QCOMPARE(QDir(Downloader::tempFolder()).entryList(QDir::Files).size(), 1);
    QVERIFY(finished.wait());
    QCOMPARE(fileContent(finished.at(0).at(2).toString()), content);
    QFile::remove(finished.at(0).at(2).toString());
}

// Pins the process-wide queues: one per kind whoever asks first and from whichever
// thread, living on the main thread, and taking requests from any thread.
void tst_Downloads::queuesAreReachableFromAnyThread()
{
    QList<QFuture<DownloadManager *>> asked;
    for (int i = 0; i < 8; ++i)
        asked.append(QtConcurrent::run([i] {
            return i % 2 ? DownloadManager::stickerInstance() : DownloadManager::mainInstance();
        }));
    for (int i = 0; i < asked.size(); ++i)
        QCOMPARE(asked[i].result(), i % 2 ? DownloadManager::stickerInstance() : DownloadManager::mainInstance());
    QVERIFY(DownloadManager::mainInstance() != DownloadManager::stickerInstance());
    QCOMPARE(DownloadManager::mainInstance()->name(), QStringLiteral("Main DM"));
    QCOMPARE(DownloadManager::forStorageKind(3), DownloadManager::messageThumbnailInstance());
    QCOMPARE(DownloadManager::forStorageKind(1), DownloadManager::avatarThumbnailInstance());
    QCOMPARE(DownloadManager::forStorageKind(9), DownloadManager::mainInstance());
    QCOMPARE(DownloadManager::stickerInstance()->thread(), QCoreApplication::instance()->thread());

    files->addFile("/files/pack.zip", "zip", "pack.zip");
    DownloadManager *sticker = DownloadManager::stickerInstance();
    QSignalSpy finished(sticker, &DownloadManager::downloadFinished);
    const QString target = url("/files/pack.zip");
    QtConcurrent::run([sticker, target] { sticker->startDownload(target); }).waitForFinished();
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toString(), target);
    QFile::remove(finished.at(0).at(2).toString());
}

// The hostile file server: bodies that never end (chunked, in any size of chunk), lengths past
// the cap declared or brought, a trickle that never stops. Each is given up soon, as a
// cancellation, with its partial file gone, the connection closed and the memory bounded.
// The server writes from a thread of its own at full speed.
void tst_Downloads::hostileBodiesEndWithNothingLeft_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<qint64>("requestCap");     // 0: the queue's
    const ScriptedReply file = ScriptedReply::file(body(3000, 'h'), "f.bin");
    QTest::newRow("an endless chunked body") << ScriptedReply::stream() << qint64(0);
    QTest::newRow("an endless body in 1 MiB chunks") << ScriptedReply::stream().inPieces(1024 * 1024) << qint64(0);
    QTest::newRow("a length past the cap, declared") << ScriptedReply::stream(64 * 1024 * 1024) << qint64(0);
    QTest::newRow("a file past its own cap") << file << qint64(2999);
    QTest::newRow("a byte now and then, for ever") << ScriptedReply::stream(-1, 20) << qint64(0);
}

void tst_Downloads::hostileBodiesEndWithNothingLeft()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(qint64, requestCap);
    TestServerThread hostile;
    hostile.server().setRoute("/files/f.bin", reply);
    QVERIFY(hostile.start());
    DownloadTiming timing = quickTiming();
    // A short whole-download bound, so that the trickle's end is seen soon.
    timing.totalBaseMs = 1200;
    timing.slowestBytesPerSecond = 1024 * 1024 * 1024;
    queue->setTiming(timing);
    queue->setMaxBytes(2 * 1024 * 1024);
    QNetworkRequest request(QUrl(hostile.baseUrl() + QStringLiteral("files/f.bin")));
    if (requestCap > 0)
        Downloader::setMaxBytes(request, requestCap);

    const QStringList before = QDir(Downloader::tempFolder()).entryList(QDir::Files);
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    TestSupport::resetPeakResident();
    QElapsedTimer clock;
    clock.start();
    queue->startDownload(request);
    QTRY_COMPARE_WITH_TIMEOUT(canceled.size(), 1, 10000);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(QDir(Downloader::tempFolder()).entryList(QDir::Files), before);
    const qint64 peak = TestSupport::peakResidentBytes();
    QVERIFY2(peak > 0 && peak < 100 * 1024 * 1024, qPrintable(QString::number(peak)));
    // Given up for good: no other try comes, and the server writes no more.
    QTest::qWait(300);
    const qint64 sent = hostile.streamedBodyBytes();
    QVERIFY2(sent < 32 * 1024 * 1024, qPrintable(QString::number(sent)));
    QTest::qWait(200);
    QCOMPARE(hostile.streamedBodyBytes(), sent);
    QCOMPARE(canceled.size(), 1);
    QCOMPARE(queue->pendingCount(), 0);
}

// A peer names the URL: whatever its last segment holds ("..", "/" encoded, control and
// bidirectional-text characters), the download lies directly in the temporary folder under a
// clean name, and nothing appears beside that folder.
void tst_Downloads::hostileNamesStayInTheTemporaryFolder_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("parent parts encoded") << QByteArray("/files/..%2F..%2F..%2Fescape.png");
    QTest::newRow("a separator encoded") << QByteArray("/files/a%2Fb.png");
    QTest::newRow("control characters") << QByteArray("/files/a%0A%0Db%00c.png");
    QTest::newRow("a right-to-left override") << QByteArray("/files/%E2%80%AEgnp.exe");
    QTest::newRow("dots alone") << QByteArray("/files/..");
}

void tst_Downloads::hostileNamesStayInTheTemporaryFolder()
{
    QFETCH(QByteArray, path);
    server->setFallback([](const RecordedRequest &) { return ScriptedReply::file("named", "../../x.png"); });
    // What a download makes in the data folder whatever its name (the device's identity in
    // the databases, the temporary folder) is there before the listing.
    DeviceInfoProvider::userAgent();
    QVERIFY(QDir().mkpath(Downloader::tempFolder()));
    const QString dataFolder = QFileInfo(Downloader::tempFolder()).absolutePath();
    const QStringList around = QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList before = QDir(Downloader::tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    queue->startDownload(url(path));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size() + canceled.size(), 1, 5000);
    if (!finished.isEmpty()) {
        const QString temporary = finished.at(0).at(2).toString();
        QCOMPARE(QFileInfo(temporary).absolutePath(), Downloader::tempFolder());
        const QString name = QFileInfo(temporary).fileName();
        for (const QChar c : name)
            QVERIFY2(c != QLatin1Char('/') && c.category() != QChar::Other_Control && c != QChar(0x202e), qPrintable(name));
        QCOMPARE(fileContent(temporary), QByteArray("named"));
        QFile::remove(temporary);
    }
    QStringList now = QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    now.removeAll(QStringLiteral("tmpDownloads"));
    QStringList was = around;
    was.removeAll(QStringLiteral("tmpDownloads"));
    QCOMPARE(now, was);
    QCOMPARE(QDir(Downloader::tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
}

// A fetch nobody asked for goes only to the service's own hosts (here 127.0.0.1, which the
// environment names as the file server): to any other (this machine by another name, a
// local network's) it is refused before anything is sent; the user's click may fetch it.
void tst_Downloads::unaskedFetchesStayWithTheService_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("askedByUser");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("the service's host") << "127.0.0.1" << false << true;
    QTest::newRow("another host, unasked") << "localhost" << false << false;
    QTest::newRow("another host, at the user's click") << "localhost" << true << true;
}

void tst_Downloads::unaskedFetchesStayWithTheService()
{
    QFETCH(QString, host);
    QFETCH(bool, askedByUser);
    QFETCH(bool, fetched);
    files->addFile("/files/pic.png", "picture", "pic.png");
    QUrl address(url("/files/pic.png"));
    address.setHost(host);
    QNetworkRequest request(address);
    if (askedByUser)
        Downloader::setAskedByUser(request);
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    queue->startDownload(request);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size() + canceled.size(), 1, 5000);
    QCOMPARE(finished.size(), fetched ? 1 : 0);
    QCOMPARE(server->requests().size(), fetched ? 1 : 0);
    if (fetched)
        QFile::remove(finished.at(0).at(2).toString());
}

// One slow file server must not hold a queue's other downloads. A server that drips a byte
// often enough to keep the inactivity timer alive, for a body it declares 2 GiB long, would
// hold a queue of one lane for a day and more (the whole download's bound grows with the
// declared size). The service's picture asked for behind it comes at once: several
// downloads run together, and a host that is not the service's own (which only a click
// reaches) has one lane at most, so its drips wait for each other, not the service's files.
void tst_Downloads::slowHostDoesNotHoldTheOthers_data()
{
    QTest::addColumn<int>("drips");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("a drip from another host, at the user's click") << 1 << true;
    QTest::newRow("a drip in every lane from another host") << DownloadManager::kLanes << true;
    QTest::newRow("a drip from the service's own host") << 1 << false;
    QTest::newRow("drips from the service's host in all lanes but one") << DownloadManager::kLanes - 1 << false;
}

void tst_Downloads::slowHostDoesNotHoldTheOthers()
{
    QFETCH(int, drips);
    QFETCH(bool, foreign);
    TestServerThread hostile;
    for (int i = 0; i < drips; ++i)
        hostile.server().setRoute("/files/drip" + QByteArray::number(i) + ".bin",
                                  ScriptedReply::stream(FileMessage::maxFileSize() - 1, 200));
    QVERIFY(hostile.start());
    files->addFile("/files/picture.jpg", body(50000, 'p'), "picture.jpg");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    for (int i = 0; i < drips; ++i) {
        QUrl address(hostile.baseUrl() + QStringLiteral("files/drip%1.bin").arg(i));
        if (foreign)
            address.setHost(QStringLiteral("localhost"));
        QNetworkRequest request(address);
        Downloader::setMaxBytes(request, FileMessage::maxFileSize());
        Downloader::setAskedByUser(request);
        queue->startDownload(request);
    }
    QTRY_VERIFY(hostile.streamedBodyBytes() > 0);
    queue->startDownload(url("/files/picture.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(finished.at(0).at(0).toString(), url("/files/picture.jpg"));
    QCOMPARE(fileContent(finished.at(0).at(2).toString()), body(50000, 'p'));
    QFile::remove(finished.at(0).at(2).toString());
    // Nothing was given up to make room: the drips go on.
    QCOMPARE(canceled.size(), 0);
    QCOMPARE(queue->pendingCount(), drips);
    QCOMPARE(queue->runningCount(), foreign ? 1 : drips);
}

// A stall is bound by a least rate over a window, not by inactivity alone: a download that
// brings less than 1000 bytes a second over a window (600 ms here) is given up as stalled,
// told as such before it is canceled, its partial file gone; one above the rate, though slow
// for longer than a window, completes.
void tst_Downloads::stallIsBoundByARateOverAWindow_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("stalls");
    const ScriptedReply file = ScriptedReply::file(body(3000, 's'), "f.bin");
    QTest::newRow("a byte every 100 ms of a body declared 2 GiB")
            << ScriptedReply::stream(FileMessage::maxFileSize() - 1, 100) << true;
    QTest::newRow("a trickle of 400 bytes a second") << file.trickled(40, 100) << true;
    QTest::newRow("a trickle of 3000 bytes a second completes") << file.trickled(300, 100) << false;
}

void tst_Downloads::stallIsBoundByARateOverAWindow()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, stalls);
    DownloadTiming timing = quickTiming();
    timing.stallWindowMs = 600;
    timing.leastBytesPerSecond = 1000;
    queue->setTiming(timing);
    server->setRoute("/files/f.bin", reply);
    QNetworkRequest request(QUrl(url("/files/f.bin")));
    Downloader::setMaxBytes(request, FileMessage::maxFileSize());
    const QStringList before = QDir(Downloader::tempFolder()).entryList(QDir::Files);
    QStringList heard;
    connect(queue, &DownloadManager::downloadStalled, this, [&heard](QString url) { heard << "stalled " + url; });
    connect(queue, &DownloadManager::downloadCanceled, this, [&heard](QString url) { heard << "canceled " + url; });
    QString kept;
    connect(queue, &DownloadManager::downloadFinished, this, [&heard, &kept](QString url, QString, QString path) {
        heard << "finished " + url;
        kept = path;
    });
    QElapsedTimer clock;
    clock.start();
    queue->startDownload(request);
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty() && !heard.last().startsWith("stalled"), 10000);
    const QString target = url("/files/f.bin");
    if (stalls) {
        QCOMPARE(heard, (QStringList{"stalled " + target, "canceled " + target}));
        // Within two windows of the start, whatever the declared length.
        QVERIFY2(clock.elapsed() < 2 * timing.stallWindowMs + 600, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QDir(Downloader::tempFolder()).entryList(QDir::Files), before);
    } else {
        QCOMPARE(heard, QStringList{"finished " + target});
        QVERIFY(clock.elapsed() > timing.stallWindowMs);
        QCOMPARE(fileContent(kept), body(3000, 's'));
        QFile::remove(kept);
    }
    QCOMPARE(queue->pendingCount(), 0);
}

QTEST_GUILESS_MAIN(tst_Downloads)
#include "tst_downloads.moc"
