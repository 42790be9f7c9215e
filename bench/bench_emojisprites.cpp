// The emoji pictures' part of the start-up, at the sizes the interface fonts give at the
// interface scales 1 and 2: a start (the cache files' lengths and headers checked, nothing
// read whole), the first draw of every page at a first start (each sheet decoded alone, its
// page made and stored, once for each size) and at a later start (every page read from its
// cache file and its digest checked), each start's ratio to its aim. Runs in a data folder of
// its own.
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "text/EmojiEntry.h"
#include "text/EmojiInstance.h"
#include "text/EmojiManager.h"
#include "text/UniversalImages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr double kAimStartMs = 10.0;
constexpr int kFirstStarts = 3;
constexpr int kLaterStarts = 9;
constexpr int kPages = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One emoji of every page drawn, as a run that shows them all draws them.
void drawEveryPage(const EmojiInstance &instance)
{
    QImage target(instance.size(), instance.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (int page = 0; page < kPages; ++page) {
        const EmojiEntry entry(QString(), nullptr, page * EmojiEntry::SpritesPerSheet, false, false);
        instance.draw(&painter, &entry, 0, 0);
    }
}

struct Start {
    double startMs;
    double pagesMs;
};

// Both sizes' instances, as the start-up makes them, then every page of both drawn.
Start start(int smallSize, int largeSize, int emojiCount)
{
    QElapsedTimer timer;
    timer.start();
    EmojiInstance small(smallSize, emojiCount);
    EmojiInstance large(largeSize, emojiCount);
    const double made = timer.nsecsElapsed() / 1e6;
    timer.restart();
    drawEveryPage(small);
    drawEveryPage(large);
    return {made, timer.nsecsElapsed() / 1e6};
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    EmojiManager *manager = EmojiManager::instance();
    manager->initTable();
    for (int scale : {1, 2}) {
        const int smallSize = QFontMetrics(Fonts::getFont(NORMAL_FONT_SIZE * scale, false)).height();
        const int largeSize = QFontMetrics(Fonts::getFont(TITLE_FONT_SIZE * scale, true)).height();
        std::vector<double> firstStart;
        std::vector<double> firstPages;
        for (int run = 0; run < kFirstStarts; ++run) {
            QDir(UniversalImages::cacheFolder()).removeRecursively();
            const Start measured = start(smallSize, largeSize, manager->count());
            firstStart.push_back(measured.startMs);
            firstPages.push_back(measured.pagesMs);
        }
        std::vector<double> laterStart;
        std::vector<double> laterPages;
        for (int run = 0; run < kLaterStarts; ++run) {
            const Start measured = start(smallSize, largeSize, manager->count());
            laterStart.push_back(measured.startMs);
            laterPages.push_back(measured.pagesMs);
        }
        out << "scale " << scale << ": emoji sizes " << smallSize << " and " << largeSize << " px, "
            << manager->count() << " emoji\n"
            << "  first start: " << median(firstStart) << " ms (aim: under " << kAimStartMs
            << " ms, ratio to aim: " << median(firstStart) / kAimStartMs << "); every page first drawn "
            << "(each sheet decoded alone, pages made and stored): " << median(firstPages) << " ms\n"
            << "  later start: " << median(laterStart) << " ms (aim: under " << kAimStartMs
            << " ms, ratio to aim: " << median(laterStart) / kAimStartMs << "); every page first drawn "
            << "(read from its cache file, digest checked): " << median(laterPages) << " ms\n";
    }
    return 0;
}
