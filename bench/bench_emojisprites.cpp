// The emoji pictures' part of the start-up, at the sizes the interface fonts give at the
// interface scales 1 and 2: a first start (the built-in sheets decoded, every page made and
// stored, once for each size) against a later one (every page read from its cache file and
// checked), and the later start's ratio to its aim. Runs in a data folder of its own.
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "text/EmojiInstance.h"
#include "text/EmojiManager.h"
#include "text/UniversalImages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr double kAimLaterStartMs = 10.0;
constexpr int kFirstStarts = 3;
constexpr int kLaterStarts = 9;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both sizes' pages, as the start-up makes them; milliseconds.
double startMs(int smallSize, int largeSize, int emojiCount)
{
    QElapsedTimer timer;
    timer.start();
    EmojiInstance small(smallSize, emojiCount);
    EmojiInstance large(largeSize, emojiCount);
    return timer.nsecsElapsed() / 1e6;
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
        std::vector<double> first;
        for (int run = 0; run < kFirstStarts; ++run) {
            QDir(UniversalImages::cacheFolder()).removeRecursively();
            first.push_back(startMs(smallSize, largeSize, manager->count()));
        }
        std::vector<double> later;
        for (int run = 0; run < kLaterStarts; ++run)
            later.push_back(startMs(smallSize, largeSize, manager->count()));

        const double laterMs = median(later);
        out << "scale " << scale << ": emoji sizes " << smallSize << " and " << largeSize << " px, "
            << manager->count() << " emoji\n"
            << "  first start (sheets decoded, pages made and stored): " << median(first) << " ms\n"
            << "  later start (pages read from the cache files): " << laterMs << " ms, aim: under "
            << kAimLaterStartMs << " ms, ratio to aim: " << laterMs / kAimLaterStartMs << "\n";
    }
    return 0;
}
