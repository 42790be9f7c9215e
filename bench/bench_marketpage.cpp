// The market page under hourly refreshes: a landing of 20 boards of 20 channel tiles each is
// built in the shown page, then built again 24 times as the hourly refresh answers would;
// then 24 refreshes of it whose every tile text changed, and 6 answers of another landing
// each, whose rows are all built anew. Prints, for each build, its time (the answer
// handled, then the page laid out and the replaced rows deleted) and the row layout's item
// count and the page's widget count after it. Aim: under 200 ms per build, both counts flat.
#include "kit/ThemeHandler.h"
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
constexpr int kOtherLandings = 6;
constexpr double kAimMs = 200.0;

// The landing `id`; `edition` changes every tile's texts.
LandingData landing(int id, int edition)
{
    QJsonArray rows;
    for (int row = 0; row < kRows; ++row) {
        QJsonArray tiles;
        for (int tile = 0; tile < kTilesPerRow; ++tile) {
            tiles.append(QJsonObject{
                {QStringLiteral("id"), row * 100 + tile},
                {QStringLiteral("ti"), QStringLiteral("Channel %1-%2").arg(row).arg(tile)
                                           + (edition ? QStringLiteral(" (%1)").arg(edition) : QString())},
                {QStringLiteral("st"), QStringLiteral("%1 members").arg(tile * 37 + edition)},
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
    data.fromJson(QJsonObject{{QStringLiteral("LandingPageId"), id}, {QStringLiteral("Rows"), rows}});
    return data;
}

struct Figures {
    double median = 0;
    double worst = 0;
    bool flat = true;
};

// Hands the page each answer as the side panel would, printing each build's time (the
// answer handled, then the page laid out and the replaced rows deleted) and the counts.
Figures measure(MarketWidget &page, const QString &label, const QList<QVariant> &answers, QTextStream &out)
{
    std::vector<double> times;
    int firstItems = -1;
    int firstWidgets = -1;
    Figures figures;
    for (int build = 0; build < answers.size(); ++build) {
        QElapsedTimer timer;
        timer.start();
        page.processResponse(CMD_GetLanding, answers.at(build));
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
        figures.flat = figures.flat && items == firstItems && widgets == firstWidgets;
        out << label.arg(build, 2) << ": " << QString::number(ms, 'f', 1) << " ms, layout items " << items
            << ", widgets " << widgets << '\n';
    }
    std::sort(times.begin(), times.end());
    figures.median = times.at(times.size() / 2);
    figures.worst = times.back();
    return figures;
}

QString summary(const QString &what, const Figures &figures)
{
    return QStringLiteral("%1: median build %2 ms, worst %3 ms (aim %4 ms, ratio %5 at the median, %6 at the worst); "
                          "item count %7")
        .arg(what, QString::number(figures.median, 'f', 1), QString::number(figures.worst, 'f', 1))
        .arg(kAimMs)
        .arg(QString::number(figures.median / kAimMs, 'f', 3), QString::number(figures.worst / kAimMs, 'f', 3),
             figures.flat ? QStringLiteral("flat") : QStringLiteral("GROWS"));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ThemeHandler::instance();
    MarketWidget page;
    page.resize(480, 900);
    page.show();
    QCoreApplication::processEvents();
    QTextStream out(stdout);

    // The first build, then the hourly refreshes bringing the same landing again.
    const QVariant same = QVariant::fromValue(landing(5, 0));
    QList<QVariant> hourly;
    for (int build = 0; build <= kRefreshes; ++build)
        hourly << same;
    const Figures unchanged = measure(page, QStringLiteral("build %1, same landing"), hourly, out);
    // Refreshes of the same landing whose every tile text changed.
    QList<QVariant> edited;
    for (int build = 1; build <= kRefreshes; ++build)
        edited << QVariant::fromValue(landing(5, build));
    const Figures changed = measure(page, QStringLiteral("build %1, every text changed"), edited, out);
    // Another landing each time: every row built anew and the old ones deleted.
    QList<QVariant> others;
    for (int build = 0; build < kOtherLandings; ++build)
        others << QVariant::fromValue(landing(6 + build % 2, 0));
    const Figures replaced = measure(page, QStringLiteral("build %1, another landing"), others, out);

    out << summary(QStringLiteral("first build and hourly refreshes"), unchanged) << '\n'
        << summary(QStringLiteral("refreshes with every text changed"), changed) << '\n'
        << summary(QStringLiteral("another landing each time"), replaced) << '\n';
    return 0;
}
