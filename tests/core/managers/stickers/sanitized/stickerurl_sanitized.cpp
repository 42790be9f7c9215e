// The interface thread resolves stickers without pause while the core thread (this one)
// installs a package, writes its images and uninstalls it again, round after round; the
// sanitizer fails the run on any access the manager's lock leaves unordered. Every sticker
// asked for has a cached answer, so the interface thread never reaches the server client.
#include "managers/stickers/StickerManager.h"
#include "model/sticker/StickerMetaTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kRounds = 150;
constexpr int kStickers = 4;
const QString kPackage = QStringLiteral("p1");

// Answers stored before the race and lookups made during it both build their key here, so the two
// carry equal fields for a given number.
MessageStickerInfo sticker(int number)
{
    MessageStickerInfo info;
    info.setStickerPackageId(kPackage);
    info.setStickerId(QString::number(number));
    info.setStickerVersion(QStringLiteral("1"));
    return info;
}

StickerGroup package()
{
    StickerGroup group;
    group.setPackageNumber(kPackage);
    group.setVersion(QStringLiteral("1"));
    for (int n = 1; n <= kStickers; ++n) {
        StickerItem item;
        item.setStickerNumber(QString::number(n));
        item.setHorSpan(1);
        item.setVerSpan(1);
        item.setOriginalImageName(QString::number(n) + QStringLiteral(".png"));
        item.setThumbnailImageName(QString::number(n) + QStringLiteral("_t.png"));
        group.addItem(item);
    }
    return group;
}

// Has to run before each install: the uninstall that ends a round is expected to take the package
// folder with it, images included.
bool writeImages(const StickerGroup &group)
{
    if (!QDir().mkpath(group.imageDirectory()))
        return false;
    for (int n = 1; n <= kStickers; ++n) {
        QFile image(group.stickerOriginalImagePath(QString::number(n)));
        if (!image.open(QIODevice::WriteOnly))
            return false;
        image.write("png");
    }
    return true;
}

int fail(const char *what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerStickerMetaTypes();
    StickerManager *manager = StickerManager::instance();
    for (int n = 1; n <= kStickers; ++n) {
        StickerUrl answer(sticker(n));
        answer.setUrl(StickerResolution::Xxhdpi, QStringLiteral("https://stickers.example/%1.png").arg(n));
        // A direct connection runs the slot inside this call, so all four answers are handed over
        // before the second thread starts.
        QMetaObject::invokeMethod(manager, "urlReady", Qt::DirectConnection, Q_ARG(StickerUrl, answer));
    }
    const StickerGroup group = package();

    std::atomic<bool> done{false};
    std::atomic<int> local{0};
    std::atomic<int> cached{0};
    std::atomic<int> misses{0};
    std::thread interfaceThread([&] {
        while (!done.load()) {
            for (int n = 1; n <= kStickers; ++n) {
                // Fresh for each lookup, so a path or URL left by the previous sticker can't be
                // counted for this one.
                StickerUrl url;
                QString path;
                if (!manager->getStickerUrl(sticker(n), url, path))
                    ++misses;
                else if (!path.isEmpty())
                    ++local;
                else if (!url.bestUrl().isEmpty())
                    ++cached;
            }
        }
    });

    int result = 0;
    for (int round = 0; round < kRounds && result == 0; ++round) {
        if (!writeImages(group))
            result = fail("images not written");
        // Direct again: the install has run in this thread by the time the list is checked.
        QMetaObject::invokeMethod(manager, "installCompleted", Qt::DirectConnection, Q_ARG(StickerGroup, group));
        if (manager->installedPackageList().size() != 1)
            result = fail("package not installed");
        manager->processCommand(CMD_StickerUninstall, kPackage);
        if (!manager->installedPackageList().isEmpty() || QFileInfo::exists(group.packageDirectory()))
            result = fail("package not uninstalled");
    }
    // A failed round ends the loop through result instead of returning, so this point is reached
    // either way. Leaving main with the thread still joinable would call std::terminate.
    done.store(true);
    interfaceThread.join();
    // Only after the join, because the thread keeps calling through the manager pointer until it
    // sees done.
    StickerManager::deleteInstance();
    if (result != 0)
        return result;
    if (misses.load() != 0)
        return fail("a cached sticker went to the server");
    // Zero means no lookup fell back to a cached URL, so the run proved nothing about that path.
    // The local count is only printed, not required.
    if (cached.load() == 0)
        return fail("the race never reached the cache");
    std::printf("PASS: %d local, %d cached resolutions raced %d installs\n", local.load(), cached.load(), kRounds);
    return 0;
}
