#include "files/DownloadManager.h"
#include "model/sticker/StickerMetaTypes.h"
#include "network/ServiceEndpoints.h"
#include "stickers/StickerArchive.h"
#include "stickers/StickerPackageDownloader.h"
#include "testserver/TestHttpServer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Links to a closed port: the queue holds them, nothing is ever fetched.
QString link(const char *name)
{
    return QStringLiteral("http://127.0.0.1:1/") + QLatin1String(name);
}

QString progressOf(StickerPackageDownloader &downloader, const QString &id)
{
    StickerPackageInfoAndInstallationData data;
    data.setId(id);
    if (!downloader.fillInstallationData(data))
        return QStringLiteral("absent");
    return QStringLiteral("%1:%2:%3").arg(data.installationState()).arg(data.downloaded()).arg(data.total());
}

} // namespace

class tst_StickerDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneArchiveAtATime();
    void reportsOfOtherLinksAreIgnored();
    void cancelling();
    void finishedArchiveIsHandedOnWithItsCounts();
    void hostilePackagesAreCancelled_data();
    void hostilePackagesAreCancelled();

private:
    std::unique_ptr<DownloadManager> m_queue;
};

void tst_StickerDownloader::initTestCase()
{
    registerStickerMetaTypes();
    // 127.0.0.1 plays the sticker server: the packages' links are the service's own.
    qputenv(ServiceEndpoints::kStickerUrlVariable, "http://127.0.0.1:1/");
}

void tst_StickerDownloader::init()
{
    m_queue = std::make_unique<DownloadManager>(QStringLiteral("test DM"));
    DownloadTiming timing;
    timing.networkRetryMs = 600000;
    timing.maxRetries = 0;
    m_queue->setTiming(timing);
}

void tst_StickerDownloader::cleanup()
{
    m_queue.reset();
}

// A package and link asked for twice is one download; the same package from another link is
// a second entry, which waits: the queue holds one archive of the downloader's at a time.
void tst_StickerDownloader::oneArchiveAtATime()
{
    StickerPackageDownloader downloader(m_queue.get());
    downloader.downloadPackage(QStringLiteral("p1"), link("a.zip"));
    downloader.downloadPackage(QStringLiteral("p1"), link("a.zip"));
    downloader.downloadPackage(QStringLiteral("p1"), link("b.zip"));
    downloader.downloadPackage(QString(), link("c.zip"));
    QCOMPARE(m_queue->pendingCount(), 1);
    QVERIFY(downloader.isQueued(StickerPackageDownloadPair(QStringLiteral("p1"), link("b.zip"))));
    QVERIFY(!downloader.isQueued(StickerPackageDownloadPair(QString(), link("c.zip"))));
}

// Sticker images share the queue: their progress and outcomes concern no package.
void tst_StickerDownloader::reportsOfOtherLinksAreIgnored()
{
    StickerPackageDownloader downloader(m_queue.get());
    QSignalSpy progress(&downloader, &StickerPackageDownloader::packageDownloadProgress);
    QSignalSpy finished(&downloader, &StickerPackageDownloader::packageDownloadFinished);
    downloader.downloadPackage(QStringLiteral("p1"), link("a.zip"));
    emit m_queue->downloadProgress(link("image.png"), 10, 20);
    emit m_queue->downloadFinished(link("image.png"), QString(), QStringLiteral("/tmp/x"));
    emit m_queue->downloadCanceled(link("image.png"));
    QCOMPARE(progress.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(progressOf(downloader, QStringLiteral("p1")), QStringLiteral("1:0:1"));
}

// A queued package leaves silently; the current one is reported cancelled at once and the
// next starts; a cancelled package may be asked for again.
void tst_StickerDownloader::cancelling()
{
    StickerPackageDownloader downloader(m_queue.get());
    QSignalSpy cancelled(&downloader, &StickerPackageDownloader::packageDownloadCanceled);
    downloader.downloadPackage(QStringLiteral("p1"), link("a.zip"));
    downloader.downloadPackage(QStringLiteral("p2"), link("b.zip"));
    downloader.downloadPackage(QStringLiteral("p3"), link("c.zip"));
    downloader.cancelDownload(QStringLiteral("p2"));
    QCOMPARE(cancelled.size(), 0);
    QVERIFY(!downloader.hasPackage(QStringLiteral("p2")));

    downloader.cancelDownload(QStringLiteral("p1"));
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled.first().first().value<StickerPackageDownloadPair>().packageId(), QStringLiteral("p1"));
    QCOMPARE(m_queue->pendingCount(), 1);
    emit m_queue->downloadProgress(link("c.zip"), 300, 1000);
    QCOMPARE(progressOf(downloader, QStringLiteral("p3")), QStringLiteral("1:300:1000"));

    downloader.downloadPackage(QStringLiteral("p1"), link("a.zip"));
    QCOMPARE(progressOf(downloader, QStringLiteral("p1")), QStringLiteral("1:0:1"));
    QCOMPARE(progressOf(downloader, QStringLiteral("p2")), QStringLiteral("absent"));
}

// The finished archive goes on with the queue's file path and the last reported counts,
// and the next package starts.
void tst_StickerDownloader::finishedArchiveIsHandedOnWithItsCounts()
{
    StickerPackageDownloader downloader(m_queue.get());
    QSignalSpy progress(&downloader, &StickerPackageDownloader::packageDownloadProgress);
    QSignalSpy finished(&downloader, &StickerPackageDownloader::packageDownloadFinished);
    downloader.downloadPackage(QStringLiteral("p1"), link("a.zip"));
    downloader.downloadPackage(QStringLiteral("p2"), link("b.zip"));
    emit m_queue->downloadProgress(link("a.zip"), 1000, 1000);
    emit m_queue->downloadFinished(link("a.zip"), QStringLiteral("attachment"), QStringLiteral("/tmp/download-1"));
    QCOMPARE(progress.size(), 1);
    QCOMPARE(finished.size(), 1);
    const auto pair = finished.first().at(0).value<StickerPackageDownloadPair>();
    QCOMPARE(pair.packageId(), QStringLiteral("p1"));
    QCOMPARE(pair.downloaded(), qint64(1000));
    QCOMPARE(pair.total(), qint64(1000));
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("/tmp/download-1"));
    QVERIFY(!downloader.hasPackage(QStringLiteral("p1")));
    QCOMPARE(progressOf(downloader, QStringLiteral("p2")), QStringLiteral("1:0:1"));
}

// A package comes only from the service's own hosts, and brings no more than its installer
// takes: another host's link is cancelled before anything is sent, a larger archive as soon
// as its length is declared.
void tst_StickerDownloader::hostilePackagesAreCancelled_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("requests");
    QTest::newRow("from a host not the service's") << "localhost" << ScriptedReply::file("zip", "p.zip") << 0;
    QTest::newRow("larger than an installer takes") << "127.0.0.1"
            << ScriptedReply::stream(StickerArchive::kMaxTotalBytes + 1) << 1;
}

void tst_StickerDownloader::hostilePackagesAreCancelled()
{
    QFETCH(QString, host);
    QFETCH(ScriptedReply, reply);
    QFETCH(int, requests);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/p.zip", reply);
    QUrl link(server.baseUrl() + QStringLiteral("p.zip"));
    link.setHost(host);
    StickerPackageDownloader downloader(m_queue.get());
    QSignalSpy cancelled(&downloader, &StickerPackageDownloader::packageDownloadCanceled);
    QSignalSpy finished(&downloader, &StickerPackageDownloader::packageDownloadFinished);
    downloader.downloadPackage(QStringLiteral("p1"), link.toString());
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.size(), 1, 5000);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(server.requests().size(), requests);
    QCOMPARE(progressOf(downloader, QStringLiteral("p1")), QStringLiteral("absent"));
}

QTEST_GUILESS_MAIN(tst_StickerDownloader)
#include "tst_stickerdownloader.moc"
