// The sticker market's best list scrolled to its end: 50 pages of 20 packages, each asked for
// when the list reaches its bottom and answered at once as the sticker store would. Prints,
// for every tenth page and in summary, the time from the answer to the page appended, laid
// out and painted, and checks that each page was asked for exactly once. Aim: each page
// within 30 ms, one request per page.
#include "stickershop/StickerMarketPackageList.h"
#include "stickershop/StickerMarketWidget.h"
#include "kit/ThemeHandler.h"
#include "model/sticker/StickerMetaTypes.h"
#include "model/sticker/StickerPackageRequest.h"
#include "model/sticker/StickerPackageResponse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPages = 50;
constexpr double kAimMs = 30.0;
// Rounds of posted events a page may take to reach the scroll range.
constexpr int kLayoutRounds = 20;

StickerPackageResponse page(int first)
{
    QList<StickerPackage> packages;
    for (int i = 0; i < StickerMarketPackageList::kPageSize; ++i) {
        StickerPackage package;
        package.setId(QStringLiteral("p%1").arg(first + i));
        package.setTitle(QStringLiteral("Package %1").arg(first + i));
        package.setPrice((first + i) % 3 == 0 ? 0.0 : 2500.0);
        package.setDownloads(QString::number((first + i) * 37));
        packages << package;
    }
    StickerPackageResponse response;
    response.setRequest(StickerPackageRequest(StickerPackageRequest::MostDownloaded, 0, packages.size()));
    response.setPackages(packages);
    return response;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    registerStickerMetaTypes();
    ThemeHandler::instance();
    StickerMarketWidget *market = StickerMarketWidget::instance();
    market->setStyleSheet(ThemeHandler::instance()->styleSheet());
    market->resize(StickerMarketWidget::kBaseWidth, StickerMarketWidget::kBaseHeight);
    market->show();
    market->bestStickersClicked();
    StickerMarketPackageList *list = market->bestList();

    // The responder: every page request is counted and answered as soon as it is made.
    QList<int> offsets;
    QObject::connect(market, &StickerMarketWidget::command, market, [&offsets](Command command, QVariant input) {
        if (command == CMD_StickerPackages && input.value<StickerPackageRequest>().type() == StickerPackageRequest::MostDownloaded)
            offsets << input.value<StickerPackageRequest>().offset();
    });
    market->openMarket();
    QCoreApplication::processEvents();

    QTextStream out(stdout);
    std::vector<double> times;
    bool oneRequestEach = true;
    for (int n = 0; n < kPages; ++n) {
        if (offsets.size() != n + 1 || offsets.last() != n * StickerMarketPackageList::kPageSize) {
            oneRequestEach = false;
            break;
        }
        QScrollBar *bar = list->verticalScrollBar();
        const int rangeBefore = bar->maximum();
        QElapsedTimer timer;
        timer.start();
        market->commandResponse(CMD_StickerPackages, QVariant::fromValue(page(n * StickerMarketPackageList::kPageSize + 1)));
        // Laid out: the scroll range has grown by the page (the first page may still fit).
        for (int round = 0; round < kLayoutRounds && bar->maximum() == rangeBefore; ++round)
            QCoreApplication::processEvents();
        market->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        if ((n + 1) % 10 == 0)
            out << "page " << n + 1 << ": " << QString::number(ms, 'f', 2) << " ms, rows " << list->rowCount() << '\n';
        // The user reaches the bottom twice before the next page comes.
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
    }
    oneRequestEach = oneRequestEach && offsets.size() == kPages + 1 && list->rowCount() == kPages * StickerMarketPackageList::kPageSize;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted.at(sorted.size() / 2);
    const double worst = sorted.empty() ? 0 : sorted.back();
    out << "pages " << times.size() << ", rows " << list->rowCount() << ", requests " << offsets.size()
        << (oneRequestEach ? " (one per page)" : " (NOT one per page)") << '\n';
    out << "median page " << QString::number(median, 'f', 2) << " ms, worst " << QString::number(worst, 'f', 2)
        << " ms (aim " << kAimMs << " ms, ratio " << QString::number(worst / kAimMs, 'f', 3) << ")\n";
    return oneRequestEach ? 0 : 1;
}
