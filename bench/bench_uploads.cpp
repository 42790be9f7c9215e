// Uploads a 100 MB file, made at run time, to the local test server on loopback through
// the upload queue (hash, existence check, session, chunks of 200000 bytes, closing) and,
// as the reference, posts the same file in one plain HTTP POST streamed from disk; prints
// both rates in MB/s and their ratio (aim: the upload at least half the plain post). Beside
// them the peak resident memory of an upload of a 25 MB and of the 100 MB file (aim: no
// growth with the file's size). The server runs on a thread of its own and keeps only the
// digest of what it receives. The sides take turns for a few rounds; each rate is the
// rounds' best and the ratio the median of the rounds' own ratios.
#include "files/UploadHashCalculator.h"
#include "files/UploadManager.h"
#include "runtime/Globals.h"
#include "support/TestSupport.h"
#include "testserver/FileUploadTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kLargeBytes = 100 * kMegabyte;
constexpr qint64 kSmallBytes = 25 * kMegabyte;
constexpr int kRounds = 3;
constexpr double kAim = 0.5;
// More peak memory than this for four times the file counts as growing with it.
constexpr qint64 kGrowthToleranceBytes = 8 * kMegabyte;

double megabytesPerSecond(qint64 bytes, qint64 ms)
{
    return ms <= 0 ? 0 : (double(bytes) / double(kMegabyte)) / (double(ms) / 1000.0);
}

bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(42);
    QByteArray block(int(kMegabyte), Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// A new first word, so that the server does not know the content yet.
bool makeUnknown(const QString &path, quint32 round)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.write(reinterpret_cast<const char *>(&round), sizeof(round)) == sizeof(round);
}

// One upload through the queue; its time in ms, -1 when it failed.
qint64 uploadOnce(UploadManager &manager, const QString &path)
{
    QEventLoop loop;
    bool ok = false;
    const auto doneConnection = QObject::connect(&manager, &UploadManager::uploadDone, &loop, [&] {
        ok = true;
        loop.quit();
    });
    const auto failedConnection = QObject::connect(&manager, &UploadManager::uploadFailed, &loop,
                                                   [&] { loop.quit(); });
    QElapsedTimer clock;
    clock.start();
    manager.uploadFile(path, UploadCategory::Private);
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    QObject::disconnect(doneConnection);
    QObject::disconnect(failedConnection);
    return ok ? elapsed : -1;
}

// The reference: the whole file in one POST, streamed from disk by Qt.
qint64 plainPostOnce(const QString &url, const QString &path)
{
    QNetworkAccessManager network;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = network.post(request, &file);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok ? elapsed : -1;
}

qint64 peakOfUpload(UploadManager &manager, const QString &path, quint32 round)
{
    makeUnknown(path, round);
    TestSupport::resetPeakResident();
    if (uploadOnce(manager, path) < 0)
        return -1;
    return TestSupport::peakResidentBytes();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("TMPDIR", data.path().toUtf8());
    QCoreApplication app(argc, argv);

    const QString large = data.filePath(QStringLiteral("large.bin"));
    const QString small = data.filePath(QStringLiteral("small.bin"));
    if (!writeRandomFile(large, kLargeBytes) || !writeRandomFile(small, kSmallBytes)) {
        std::fprintf(stderr, "the files could not be written in %s\n", qPrintable(data.path()));
        return 1;
    }

    QThread serverThread;
    serverThread.start();
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    TestHttpServer *server = nullptr;
    WebApiTestService *signer = nullptr;
    FileUploadTestService *files = nullptr;
    QString base;
    QMetaObject::invokeMethod(&onServerThread, [&] {
        server = new TestHttpServer;
        if (!server->startPlain())
            return;
        server->setRecordBodies(false);
        signer = new WebApiTestService(server);
        files = new FileUploadTestService(server, signer);
        files->setKeepContent(false);
        server->setRoute("/plain", ScriptedReply::raw("stored"));
        base = server->baseUrl();
    }, Qt::BlockingQueuedConnection);
    if (base.isEmpty()) {
        std::fprintf(stderr, "the test server could not listen\n");
        return 1;
    }
    qputenv("KELVANI_FILESERVER_URL", base.toUtf8());
    Globals::setUserName(signer->issuedUsername());
    Globals::setToken(signer->issuedToken());
    Globals::setHashMethod(QStringLiteral("SHA256"));

    UploadManager manager;
    quint32 round = 0;
    // Memory first, before the plain post makes the server hold a whole file.
    const qint64 smallPeak = peakOfUpload(manager, small, ++round);
    const qint64 largePeak = peakOfUpload(manager, large, ++round);

    double uploadBest = 0;
    double plainBest = 0;
    QVector<double> ratios;
    for (int i = 0; i < kRounds; ++i) {
        makeUnknown(large, ++round);
        const qint64 uploadMs = uploadOnce(manager, large);
        const qint64 plainMs = plainPostOnce(base + QStringLiteral("plain"), large);
        if (uploadMs < 0 || plainMs < 0) {
            std::fprintf(stderr, "round %d failed (upload %lld ms, plain %lld ms)\n", i,
                         static_cast<long long>(uploadMs), static_cast<long long>(plainMs));
            return 1;
        }
        const double upload = megabytesPerSecond(kLargeBytes, uploadMs);
        const double plain = megabytesPerSecond(kLargeBytes, plainMs);
        uploadBest = qMax(uploadBest, upload);
        plainBest = qMax(plainBest, plain);
        ratios.append(upload / plain);
    }
    QElapsedTimer hashClock;
    hashClock.start();
    const bool hashed = !UploadHashCalculator::hashFile(large).isEmpty();
    const qint64 hashMs = hashed ? hashClock.elapsed() : -1;
    const int refusals = files->refusals().size();
    QMetaObject::invokeMethod(&onServerThread, [&] {
        delete files;
        delete signer;
        delete server;
    }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios.at(ratios.size() / 2);
    const qint64 growth = largePeak - smallPeak;
    std::printf("upload of 100 MB on loopback, best of %d rounds (hash, check, session, chunks, closing)\n",
                kRounds);
    std::printf("  upload queue:                     %8.1f MB/s\n", uploadBest);
    std::printf("  plain HTTP POST of the same file: %8.1f MB/s\n", plainBest);
    std::printf("  of the upload's time, hashing the file alone: %lld ms\n",
                static_cast<long long>(hashMs));
    std::printf("  upload / plain, median of the rounds: %.2f (aim: at least %.1f, ratio aim / measured %.2f, above 1 is worse) %s\n", ratio,
                kAim, kAim / ratio, ratio >= kAim ? "met" : "NOT MET");
    std::printf("  peak resident memory, 25 MB upload:  %6.1f MB\n", double(smallPeak) / kMegabyte);
    std::printf("  peak resident memory, 100 MB upload: %6.1f MB\n", double(largePeak) / kMegabyte);
    std::printf("  memory grows with the file's size: %s (%+.1f MB for 4x the file)\n",
                growth > kGrowthToleranceBytes ? "YES" : "no", double(growth) / kMegabyte);
    if (refusals > 0)
        std::printf("  the server refused %d requests\n", refusals);
    return 0;
}
