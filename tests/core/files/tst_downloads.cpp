#include "files/DownloadManager.h"
#include "files/Downloader.h"
#include "runtime/DeviceInfoProvider.h"
#include "support/TestSupport.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"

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
    void queuesAreReachableFromAnyThread();

private:
    QString url(const QByteArray &path) const { return server->baseUrl() + path.mid(1); }

    TestHttpServer *server = nullptr;
    FileDownloadTestService *files = nullptr;
    DownloadManager *queue = nullptr;
};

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
    // Six tries (the access manager itself may send a dropped GET twice).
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

// Pins cancel: the current download stops without a signal and the next starts; a queued
// URL held twice with other headers loses only its first request.
void tst_Downloads::cancelDropsQuietly()
{
    server->setRoute("/files/slow.bin", ScriptedReply::silence());
    files->addFile("/files/q.bin", "q", "q.bin");
    QSignalSpy finished(queue, &DownloadManager::downloadFinished);
    QSignalSpy canceled(queue, &DownloadManager::downloadCanceled);
    queue->startDownload(url("/files/slow.bin"));
    QNetworkRequest first(QUrl(url("/files/q.bin")));
    first.setRawHeader("X-Copy", "1");
    QNetworkRequest second(QUrl(url("/files/q.bin")));
    second.setRawHeader("X-Copy", "2");
    queue->startDownload(first);
    queue->startDownload(second);
    QVERIFY(server->waitForRequests(1));

    queue->cancelDownload(url("/files/q.bin"));
    QVERIFY(!queue->isOnQueue(first));
    QVERIFY(queue->isOnQueue(second));
    queue->cancelDownload(url("/files/slow.bin"));
    QVERIFY(finished.wait());
    QCOMPARE(canceled.size(), 0);
    const QList<RecordedRequest> served = server->requestsTo("/files/q.bin");
    QCOMPARE(served.size(), 1);
    QCOMPARE(served.at(0).header("X-Copy"), QByteArray("2"));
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

QTEST_GUILESS_MAIN(tst_Downloads)
#include "tst_downloads.moc"
