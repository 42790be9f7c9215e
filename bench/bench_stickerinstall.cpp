// The sticker package installer and the sticker image lookup, with archives made at run time
// by QuaZip's writer: a package of 100 images (about 5 MB, incompressible) installed through
// the sticker manager's installer, with the longest stall of the installer's thread while
// it runs (aim: under 1 s, no stall over 16 ms); a 1 GB zip bomb, declared honestly and
// declared small, fed to the installer and timed to its refusal (aim: under 100 ms, nothing
// written); and getStickerUrl for installed and for cached stickers (aim: under 50 us a
// call). Each figure is the best of a few rounds. Data lives in Qt's test-mode folders.
#include "managers/stickers/StickerManager.h"
#include "model/sticker/StickerPaths.h"
#include "stickers/StickerPackageInstaller.h"
#include "support/StickerZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const int kRounds = 3;
const int kImages = 100;
// 51,200 bytes, a multiple of 4, because packageArchive fills each image in whole 32-bit words;
// 100 such images make 5,120,000 bytes.
const int kImageBytes = 50 * 1024;
const qint64 kBombBytes = qint64(1) << 30;
const int kLookups = 100000;
const double kInstallAimMs = 1000.0;
const double kStallAimMs = 16.0;
const double kBombAimMs = 100.0;
const double kLookupAimUs = 50.0;

// The outcome of one round. A negative time means that no round has counted yet, which is how
// reportInstall tells that nothing was installed; completed stays false after an error and after
// the time limit alike.
struct Install {
    double milliseconds = -1;
    double longestStallMs = 0;
    bool completed = false;
};

// Builds the package in memory: kImages / 2 = 50 stickers, each with a picture n.png and a
// thumbnail n_t.png, so 100 images beside the description. The ids run from 1 to 50, the range
// reportLookups asks for later.
QByteArray packageArchive(const QString &id)
{
    // The fixed seed gives the same bytes, and so the same work, in every run of the bench.
    QRandomGenerator random(43);
    const int stickers = kImages / 2;
    QList<StickerZip::Entry> entries{StickerZip::file(id.toUtf8() + ".xml", StickerZip::description(id, stickers)),
                                     StickerZip::folder(id.toUtf8() + "_xxhdpi/")};
    for (int n = 1; n <= stickers; ++n) {
        for (const QByteArray &suffix : {QByteArray(".png"), QByteArray("_t.png")}) {
            QByteArray image(kImageBytes, Qt::Uninitialized);
            // fillRange counts 32-bit words, not bytes: 51,200 / 4 = 12,800. A size that is not a
            // multiple of 4 would leave its last bytes uninitialized.
            random.fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
            entries << StickerZip::file(id.toUtf8() + "_xxhdpi/" + QByteArray::number(n) + suffix, image);
        }
    }
    return StickerZip::write(entries);
}

// The number keeps the rounds' files apart: installs use 0 to 2, bombs 100 to 102. The second bomb
// reuses the first one's names, and opening for writing truncates what is there. The file is
// closed on return, so its bytes are flushed before the installer gets the path.
QString writeDownload(const QTemporaryDir &folder, const QByteArray &zip, int number)
{
    const QString path = folder.filePath(QStringLiteral("download-%1").arg(number));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(zip);
    return path;
}

// Hands the archive over and runs the event loop until the outcome, watching the loop's
// longest pause between 1 ms ticks.
Install runInstall(StickerPackageInstaller *installer, const QString &id, const QString &download)
{
    Install result;
    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        // An idle loop shows gaps of about 1 ms. Work that holds the thread for 20 ms delays the
        // next tick as long, and the maximum becomes about 20.
        result.longestStallMs = std::max(result.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    const auto end = [&](bool completed) {
        result.completed = completed;
        loop.quit();
    };
    const auto onCompleted = QObject::connect(installer, &StickerPackageInstaller::completed, &loop, [&] { end(true); });
    const auto onError = QObject::connect(installer, &StickerPackageInstaller::error, &loop, [&] { end(false); });
    // A round without an outcome ends after 120 s instead of hanging the bench. With the loop as
    // its context, the timer cannot fire into a later round.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    // The hand-over itself runs on the installer's thread: it counts as a stall too.
    installer->downloadFinished(StickerPackageDownloadPair(id, QStringLiteral("http://bench/a.zip")), download);
    result.longestStallMs = std::max(result.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
    // Restarted so that the first tick measures only the time since the hand-over, which has just
    // been counted by itself.
    sinceTick.restart();
    loop.exec();
    result.milliseconds = timer.nsecsElapsed() / 1e6;
    // The installer outlives this call, while the handlers hold references to its locals, so they
    // must not stay connected.
    QObject::disconnect(onCompleted);
    QObject::disconnect(onError);
    return result;
}

// Looks through all levels and counts files only: empty folders do not matter, and a folder that
// does not exist passes as well.
bool folderIsEmptyOfFiles(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return !it.hasNext();
}

// Keeps the fastest completed round whole, so the stall printed belongs to that round and is not
// the worst of all three. The package stays installed afterwards, which the first reportLookups
// call in main relies on.
void reportInstall(StickerPackageInstaller *installer, const QTemporaryDir &downloads, const QByteArray &zip)
{
    Install best;
    for (int round = 0; round < kRounds; ++round) {
        const Install install = runInstall(installer, QStringLiteral("p1"), writeDownload(downloads, zip, round));
        if (install.completed && (best.milliseconds < 0 || install.milliseconds < best.milliseconds))
            best = install;
    }
    if (best.milliseconds < 0) {
        std::printf("install  the package was not installed\n");
        return;
    }
    std::printf("install  %d images (%.1f MB archive) in %.1f ms, aim %.0f ms, %.2f of the aim; "
                "longest stall %.1f ms, aim %.0f ms, %.2f of the aim\n",
                kImages, zip.size() / 1048576.0, best.milliseconds, kInstallAimMs, best.milliseconds / kInstallAimMs,
                best.longestStallMs, kStallAimMs, best.longestStallMs / kStallAimMs);
}

// One completed round is enough to print NOT REFUSED, and one leftover in any round to print FILES
// WRITTEN; only the time is the best of the rounds.
void reportBomb(const char *name, StickerPackageInstaller *installer, const QTemporaryDir &downloads,
                const QByteArray &zip)
{
    double best = -1;
    bool refused = true;
    bool nothingWritten = true;
    for (int round = 0; round < kRounds; ++round) {
        const Install install = runInstall(installer, QStringLiteral("p2"), writeDownload(downloads, zip, 100 + round));
        refused = refused && !install.completed;
        // Staging names start with a dot, so QDir::Hidden is needed to list them on Unix. Here
        // even an empty folder left behind counts as written.
        nothingWritten = nothingWritten && folderIsEmptyOfFiles(StickerPaths::stickerFolder() + QStringLiteral("/p2"))
                && QDir(StickerPaths::stickerFolder()).entryList({QStringLiteral(".staging-*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
        if (best < 0 || install.milliseconds < best)
            best = install.milliseconds;
    }
    std::printf("bomb     1 GB %s (%.1f MB archive): %s in %.1f ms, aim %.0f ms, %.2f of the aim; %s\n", name,
                zip.size() / 1048576.0, refused ? "refused" : "NOT REFUSED", best, kBombAimMs, best / kBombAimMs,
                nothingWritten ? "nothing written" : "FILES WRITTEN");
}

// Each round asks for the 50 stickers in turn, 100,000 / 50 = 2,000 times each. The time per call
// includes building the request, and the resolved count printed is the last round's.
void reportLookups(StickerManager *manager, const char *name, const QString &packageId)
{
    double bestUs = -1;
    int resolved = 0;
    for (int round = 0; round < kRounds; ++round) {
        resolved = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kLookups; ++i) {
            MessageStickerInfo info;
            info.setStickerPackageId(packageId);
            // i = 0 gives sticker 1, i = 49 gives 50 and i = 50 starts again at 1, matching the
            // ids in the package.
            info.setStickerId(QString::number(i % (kImages / 2) + 1));
            info.setStickerVersion(QStringLiteral("1"));
            StickerUrl url;
            QString path;
            resolved += manager->getStickerUrl(info, url, path) ? 1 : 0;
        }
        const double us = timer.nsecsElapsed() / 1e3 / kLookups;
        if (bestUs < 0 || us < bestUs)
            bestUs = us;
    }
    std::printf("lookup   %s: %d of %d resolved, %.2f us a call, aim %.0f us, %.2f of the aim\n", name, resolved,
                kLookups, bestUs, kLookupAimUs, bestUs / kLookupAimUs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Set, like the test mode, before the manager is first asked for, so both are in place when it
    // is created.
    qputenv("KELVANI_STICKER_URL", "http://127.0.0.1:1/");
    QTemporaryDir downloads;
    StickerManager *manager = StickerManager::instance();
    // Test-mode folders outlast the process, so a p1 left by a run that ended early has to go
    // first.
    manager->processCommand(CMD_StickerUninstall, QStringLiteral("p1"));

    reportInstall(manager->installer(), downloads, packageArchive(QStringLiteral("p1")));
    reportBomb("declared", manager->installer(), downloads,
               StickerZip::write({StickerZip::file("p2.xml", StickerZip::description(QStringLiteral("p2"), 1)),
                                  StickerZip::zeros("p2_xxhdpi/1.png", kBombBytes)}));
    // Only the declared size changes; the entry is still made from 1 GB of zeros. A check of the
    // declared size alone would let it through.
    StickerZip::Entry liar = StickerZip::zeros("p2_xxhdpi/1.png", kBombBytes);
    liar.declaredSize = 1000;
    reportBomb("declared as 1000 bytes", manager->installer(), downloads,
               StickerZip::write({StickerZip::file("p2.xml", StickerZip::description(QStringLiteral("p2"), 1)), liar}));

    reportLookups(manager, "installed images", QStringLiteral("p1"));
    // Cached answers: the package's images are gone, its stickers' URLs are in the cache.
    for (int n = 1; n <= kImages / 2; ++n) {
        MessageStickerInfo info;
        info.setStickerPackageId(QStringLiteral("p3"));
        info.setStickerId(QString::number(n));
        info.setStickerVersion(QStringLiteral("1"));
        StickerUrl answer(info);
        answer.setUrl(StickerResolution::Xxhdpi, QStringLiteral("https://stickers.example/%1.png").arg(n));
        // A direct call, so each answer is handed over before the lookups are timed. The slot is
        // found by its name at run time: renaming it would still compile, but the call would fail.
        QMetaObject::invokeMethod(manager, "urlReady", Qt::DirectConnection, Q_ARG(StickerUrl, answer));
    }
    reportLookups(manager, "cached URLs", QStringLiteral("p3"));
    manager->processCommand(CMD_StickerUninstall, QStringLiteral("p1"));
    // Deleted while the application object still exists, not during static destruction after main.
    StickerManager::deleteInstance();
    return 0;
}
