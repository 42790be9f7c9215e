// Downloads 200 files of 1 MB from the local test server on loopback through a download
// queue (one request at a time, each body streamed into its own temporary file) and, over
// the same files, through a plain QNetworkAccessManager loop that keeps each body in
// memory; prints both rates in MB/s and their ratio (aim: the queue within 1.5x), and beside
// them the plain loop writing each body to a new file (the floor the disk sets) with its
// ratio to the queue. The server runs on a thread of its own. The sides take turns for a few
// rounds: each rate is the rounds' best, and each ratio the median of the rounds' own ratios,
// so that other load on the machine moves the sides alike.
#include "files/DownloadManager.h"
#include "files/Downloader.h"
#include "network/ServiceEndpoints.h"
#include "testserver/TestHttpServer.h"

#include "BenchServerThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const int kFiles = 200;
const int kFileBytes = 1024 * 1024;
const int kRounds = 7;
const double kAim = 1.5;

QString fileUrl(const QString &base, int i)
{
    return base + QStringLiteral("bench/f%1.bin").arg(i);
}

double megabytesPerSecond(qint64 bytes, qint64 ms)
{
    return ms <= 0 ? 0 : (double(bytes) / (1024.0 * 1024.0)) / (double(ms) / 1000.0);
}

// Removes the files a round wrote, outside its timing, so no round fills the disk cache
// for the next.
void removeAll(const QStringList &files)
{
    for (const QString &file : files)
        QFile::remove(file);
}

// Through the queue: everything queued at once, as widgets do.
double queueRound(const QString &base)
{
    QStringList written;
    DownloadManager queue(QStringLiteral("bench DM"));
    QEventLoop loop;
    int done = 0;
    qint64 bytes = 0;
    QObject::connect(&queue, &DownloadManager::downloadFinished, &loop,
                     [&](const QString &, const QString &, const QString &file) {
                         bytes += QFileInfo(file).size();
                         written.append(file);
                         if (++done == kFiles)
                             loop.quit();
                     });
    QObject::connect(&queue, &DownloadManager::downloadCanceled, &loop, [&](const QString &url) {
        std::fprintf(stderr, "canceled: %s\n", qPrintable(url));
        if (++done == kFiles)
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFiles; ++i)
        queue.startDownload(fileUrl(base, i));
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    removeAll(written);
    return bytes == qint64(kFiles) * kFileBytes ? megabytesPerSecond(bytes, elapsed) : 0;
}

// The reference: one access manager, one GET after the other, each body read whole; with
// a folder, each body is also written to a new file there (the floor the disk sets).
double plainRound(const QString &base, const QString &folder = QString())
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    int next = 0;
    qint64 bytes = 0;
    QStringList written;
    std::function<void()> fetchNext = [&] {
        if (next == kFiles) {
            loop.quit();
            return;
        }
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(fileUrl(base, next++))));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            const QByteArray body = reply->readAll();
            bytes += body.size();
            if (!folder.isEmpty()) {
                QFile file(folder + QStringLiteral("/plain%1.bin").arg(next));
                if (file.open(QIODevice::WriteOnly))
                    file.write(body);
                written.append(file.fileName());
            }
            reply->deleteLater();
            fetchNext();
        });
    };
    QElapsedTimer clock;
    clock.start();
    fetchNext();
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    removeAll(written);
    return bytes == qint64(kFiles) * kFileBytes ? megabytesPerSecond(bytes, elapsed) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Temporary downloads go to a data folder of the benchmark's own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication app(argc, argv);

    QByteArray content(kFileBytes, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : content)
        byte = char(random.bounded(256));

    BenchServerThread serverThread([&content](TestHttpServer *server) {
        for (int i = 0; i < kFiles; ++i)
            server->setRoute(QStringLiteral("/bench/f%1.bin").arg(i).toUtf8(),
                             ScriptedReply::file(content, "f.bin"));
    });
    const QString base = serverThread.baseUrl();
    if (base.isEmpty()) {
        std::fprintf(stderr, "the test server could not listen\n");
        return 1;
    }
    // The server plays the service's file server: a download nobody clicked for goes only to
    // the service's own hosts.
    qputenv(ServiceEndpoints::kFileServerUrlVariable, base.toUtf8());

    double queueBest = 0;
    double plainBest = 0;
    double plainToFilesBest = 0;
    QVector<double> ratios;
    QVector<double> fileRatios;
    const QString plainFolder = data.path() + QStringLiteral("/plain");
    QDir().mkpath(plainFolder);
    for (int round = 0; round < kRounds; ++round) {
        const double plain = plainRound(base);
        const double queued = queueRound(base);
        plainBest = qMax(plainBest, plain);
        queueBest = qMax(queueBest, queued);
        ratios.append(queued > 0 ? plain / queued : 1e9);
        const double plainToFiles = plainRound(base, plainFolder);
        plainToFilesBest = qMax(plainToFilesBest, plainToFiles);
        fileRatios.append(queued > 0 ? plainToFiles / queued : 1e9);
    }

    const auto median = [](QVector<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    const double ratio = median(ratios);
    std::printf("%d downloads of 1 MB on loopback, best of %d rounds\n", kFiles, kRounds);
    std::printf("  download queue (to temporary files):       %8.1f MB/s\n", queueBest);
    std::printf("  plain QNetworkAccessManager loop (memory): %8.1f MB/s\n", plainBest);
    std::printf("  the same loop, each body to a new file:    %8.1f MB/s\n", plainToFilesBest);
    std::printf("  plain / queue, median of the rounds: %.2fx (aim: at most %.1fx, ratio to aim %.2f)\n", ratio, kAim,
                ratio / kAim);
    std::printf("  plain to files / queue, median of the rounds: %.2fx\n", median(fileRatios));
    return 0;
}
