// The market page under hourly refreshes: a landing of 20 boards of 20 channel tiles each is
// built in the shown page, then built again 24 times as the hourly refresh answers would.
// Prints, for each build, its time (the answer handled, then the page laid out and the
// replaced rows deleted) and the row layout's item count and the page's widget count after
// it. Aim: under 200 ms per build, both counts flat.
#include "appearance/ThemeHandler.h"
#include "market/MarketWidget.h"
#include "model/landing/LandingData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRows = 20;
constexpr int kTilesPerRow = 20;
constexpr int kRefreshes = 24;
constexpr double kAimMs = 200.0;

LandingData landing()
{
    QJsonArray rows;
    for (int row = 0; row < kRows; ++row) {
        QJsonArray tiles;
        for (int tile = 0; tile < kTilesPerRow; ++tile) {
            tiles.append(QJsonObject{{QStringLiteral("id"), row * 100 + tile},
                                     {QStringLiteral("ti"), QStringLiteral("Channel %1-%2").arg(row).arg(tile)},
                                     {QStringLiteral("st"), QStringLiteral("%1 members").arg(tile * 37)},
                                     {QStringLiteral("a"), QStringLiteral("J")},
                                     {QStringLiteral("ad"), QStringLiteral("@channel%1").arg(tile)}});
        }
        rows.append(QJsonObject{{QStringLiteral("ty"), QStringLiteral("CATEGORY")},
                                {QStringLiteral("id"), QString::number(100 + row)},
                                {QStringLiteral("ti"), QStringLiteral("Board %1").arg(row)},
                                {QStringLiteral("hm"), 1},
                                {QStringLiteral("Items"), tiles}});
    }
    LandingData data;
    data.fromJson(QJsonObject{{QStringLiteral("LandingPageId"), 5}, {QStringLiteral("Rows"), rows}});
    return data;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ThemeHandler::instance();
    const QVariant answer = QVariant::fromValue(landing());
    MarketWidget page;
    page.resize(480, 900);
    page.show();
    QCoreApplication::processEvents();

    QTextStream out(stdout);
    std::vector<double> times;
    int firstItems = -1;
    int firstWidgets = -1;
    bool flat = true;
    for (int build = 0; build <= kRefreshes; ++build) {
        QElapsedTimer timer;
        timer.start();
        page.processResponse(CMD_GetLanding, answer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        const int items = page.rowLayout()->count();
        const int widgets = page.findChildren<QWidget *>().size();
        if (build == 0) {
            firstItems = items;
            firstWidgets = widgets;
        }
        flat = flat && items == firstItems && widgets == firstWidgets;
        out << (build == 0 ? "first build" : QStringLiteral("refresh %1").arg(build, 2)) << ": "
            << QString::number(ms, 'f', 1) << " ms, layout items " << items << ", widgets " << widgets << '\n';
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.at(sorted.size() / 2);
    const double worst = sorted.back();
    out << "median build " << QString::number(median, 'f', 1) << " ms, worst " << QString::number(worst, 'f', 1)
        << " ms (aim " << kAimMs << " ms, ratio " << QString::number(worst / kAimMs, 'f', 3) << "); item count "
        << (flat ? "flat" : "GROWS") << '\n';
    return 0;
}
