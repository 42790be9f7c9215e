// A chat of 10,000 messages in the per-chat message database, its pages answered from that
// database as the chat manager answers them. First the time from opening the conversation to
// its first page painted (aim 100 ms); then a scroll from the bottom to the top of all 10,000,
// one wheel notch at a time, timing every step with its repaint, the steps that put a page's
// bubbles in included (aim: median 16 ms, worst 50 ms); the visibility analysis with 2,000
// bubbles loaded (aim 5 ms); and the memory: per 1,000 loaded bubbles (aim 40 MB), and the
// whole scroll-back above the open chat with its first page, scaled to 10,000 messages (aim
// 80 MB); then a scroll back down from the top, through bubbles made again. Prints figures
// and ratios.
// An argument replaces the number of messages (a shorter run on a busy machine). Progress
// lines come as the bubbles load, so a long run shows its figures before it ends.
#include "BenchSupport.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "kit/CustomScrollArea.h"
#include "kit/ThemeHandler.h"
#include "managers/chats/Chat.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageEnums.h"
#include "platform/HeapReturn.h"
#include "runtime/Globals.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

const QString kPartner = QStringLiteral("benchPartner");
const QString kMe = QStringLiteral("benchMe");
constexpr int kDefaultMessages = 10000;
constexpr int kAnalysisBubbles = 2000;
constexpr int kAnalysisRuns = 50;
constexpr double kFirstPageAimMs = 100.0;
constexpr double kStepMedianAimMs = 16.0;
constexpr double kStepWorstAimMs = 50.0;
constexpr double kAnalysisAimMs = 5.0;
constexpr double kMemoryAimMb = 40.0;
// What a scroll-back through 10,000 messages may add to the open chat.
constexpr double kScrollBackAimMb = 80.0;
constexpr int kScrollBackMessages = 10000;
// Memory per bubble is the growth from this many bubbles loaded to the end.
constexpr int kMemoryFrom = 1000;
// A progress line every this many bubbles loaded.
constexpr int kReportEvery = 1000;
// The slowest steps listed at the end.
constexpr std::size_t kSlowestShown = 8;
// Notches at the top with nothing changing before the scroll counts as done.
constexpr int kNotchesAtTop = 200;
constexpr int kMaxNotches = 100000;
constexpr int kMaxNotchesPerMessage = 4;
// A step with all loaded may cost this much more than with the first thousand.
constexpr double kStepGrowthAim = 1.2;
// Notches scrolled back down from the top at the end.
constexpr int kNotchesDown = 2000;
// One message every 7 minutes: about 49 days of history.
constexpr qint64 kMessageGapMs = 7 * 60 * 1000;

Message storedMessage(int i)
{
    const bool mine = i % 3 == 0;
    Message message(MessageMajorType::SimpleChat, mine ? kMe : kPartner, kPartner,
                    QStringLiteral("message %1 of a long conversation, with a few more words in it").arg(i));
    message.setMessageId(QStringLiteral("msg-%1").arg(i, 5, 10, QLatin1Char('0')));
    message.setSendTimeInGmt(1750000000000LL + i * kMessageGapMs);
    message.setState(MessageState::Seen);
    return message;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// Runs what is due (answers, layouts, timers) and paints what changed, as the event loop
// would.
void settle(QWidget &host)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    host.repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    // The allocator as the program sets it up.
    HeapReturn::returnLargeBlocksWhenFreed();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int messages = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultMessages;
    Globals::setUserName(kMe);
    ThemeHandler::instance();

    Chat chat;
    chat.setChatId(kPartner);
    for (int i = 0; i < messages; ++i) {
        if (!chat.addMessage(storedMessage(i))) {
            out << "storing message " << i << " failed\n";
            return 1;
        }
    }

    QWidget host;
    host.resize(650, 700);
    host.setStyleSheet(ThemeHandler::instance()->styleSheet());
    auto *window = new ChatWindow(&host);
    window->setGeometry(host.rect());
    window->setChatWidgetData(UiRecords::row(kPartner, ConversationType::User));
    host.show();
    host.activateWindow();
    // The view counts bubbles as seen only in the active window.
    QElapsedTimer activation;
    activation.start();
    while (!host.isActiveWindow() && activation.elapsed() < 5000)
        QCoreApplication::processEvents();

    // The core's answer comes back through the event loop, as across the thread.
    int pages = 0;
    std::vector<double> insertions;
    std::vector<double> insertionsCpu;
    QObject::connect(window, &ChatWindow::command, window, [&](Command command, const QVariant &payload) {
        if (command != CMD_ChatGetMessages)
            return;
        const MessageRequest request = payload.value<MessageRequest>();
        QTimer::singleShot(0, window, [&chat, window, request, &pages, &insertions, &insertionsCpu] {
            MessageReply reply;
            if (!chat.getPage(request, reply))
                reply = MessageReply(request);
            reply.setFromArchive(true);
            reply.setMoreMessagesExist(reply.messages().size() == request.count());
            ++pages;
            QElapsedTimer insertion;
            insertion.start();
            const double cpuStart = threadCpuSeconds();
            window->history()->addMessageList(reply);
            insertions.push_back(double(insertion.nsecsElapsed()) / 1e6);
            insertionsCpu.push_back((threadCpuSeconds() - cpuStart) * 1000);
        });
    });

    const qint64 residentBefore = residentKb();
    QElapsedTimer timer;
    timer.start();
    window->showChatWindow(true);
    while (window->history()->shownMessageCount() == 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    settle(host);
    const double firstPage = double(timer.nsecsElapsed()) / 1e6;
    const qint64 residentOpen = residentKb();
    const int openCount = window->history()->shownMessageCount();
    reportAgainstAim(out, QStringLiteral("first page on screen after opening"), firstPage, kFirstPageAimMs);
    out.flush();

    // A real mouse's notch: the platform's lines per notch of the bar's single step each.
    QScrollBar *bar = window->history()->scrollArea()->verticalScrollBar();
    QWidget *viewport = window->history()->scrollArea()->viewport();
    out << "one wheel notch scrolls " << QApplication::wheelScrollLines() << " lines of " << bar->singleStep()
        << " px\n";
    out.flush();
    std::vector<double> steps;
    std::vector<double> pageSteps;
    std::vector<double> analyses;
    std::vector<double> sinceReport;
    // The interface thread's processor time of the same steps: on a busy machine the wall
    // time is mostly the wait for a core, which says nothing of what a step costs.
    std::vector<double> cpuSinceReport;
    double analysisBubbles = 0;
    int stalled = 0;
    int reported = 0;
    const int reportEvery = qMax(1, qMin(kReportEvery, messages / 5));
    // Memory is measured between two loaded counts, so the first page's fonts, styles and
    // caches do not count as the bubbles'.
    const int memoryFrom = qMin(kMemoryFrom, messages / 2);
    qint64 residentAtFrom = -1;
    int countAtFrom = 0;
    std::size_t insertionsReported = 0;
    // The slowest steps, with what was loaded then: a worst figure alone does not tell a
    // page's cost from a hiccup of the machine.
    struct Step
    {
        double ms;
        double cpuMs;
        int notch;
        int bubbles;
        int days;
        int added;
        double insertionMs;
    };
    std::vector<Step> slowest;
    // Each progress line's step median with the bubbles loaded then: a step should cost what
    // is near the view, the same with 1,000 loaded as with all of them.
    std::vector<std::pair<int, double>> bucketMedians;
    std::vector<double> bucketCpuMedians;
    const auto reportProgress = [&](bool whileLoading) {
        if (sinceReport.empty())
            return;
        // The notches at the top after the last page move nothing: they say nothing of the
        // days loaded.
        if (whileLoading) {
            bucketMedians.emplace_back(window->history()->shownMessageCount(), median(sinceReport));
            bucketCpuMedians.push_back(median(cpuSinceReport));
        }
        out << "  " << steps.size() << " notches, " << window->history()->shownMessageCount() << " bubbles, " << pages
            << " pages: steps median " << QString::number(median(sinceReport), 'f', 2) << " ms ("
            << QString::number(median(cpuSinceReport), 'f', 2) << " ms of processor time), worst "
            << QString::number(*std::max_element(sinceReport.begin(), sinceReport.end()), 'f', 2) << " ms";
        if (insertions.size() > insertionsReported) {
            const std::vector<double> recent(insertions.begin() + long(insertionsReported), insertions.end());
            const std::vector<double> recentCpu(insertionsCpu.begin() + long(insertionsReported), insertionsCpu.end());
            out << "; answers' own turns median " << QString::number(median(recent), 'f', 2) << " ms ("
                << QString::number(median(recentCpu), 'f', 2) << " ms of processor time), worst "
                << QString::number(*std::max_element(recent.begin(), recent.end()), 'f', 2) << " ms";
            insertionsReported = insertions.size();
        }
        out << "; resident " << residentKb() / 1024 << " MB\n";
        out.flush();
        sinceReport.clear();
        cpuSinceReport.clear();
    };
    const int maxNotches = qMax(kMaxNotches, messages * kMaxNotchesPerMessage);
    for (int notches = 0; stalled < kNotchesAtTop && notches < maxNotches; ++notches) {
        const int before = bar->value();
        const int pagesBefore = pages;
        const int shownBefore = window->history()->shownMessageCount();
        timer.restart();
        const double cpuStart = threadCpuSeconds();
        QWheelEvent notch(QPointF(100, 100), viewport->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &notch);
        settle(host);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpuMs = (threadCpuSeconds() - cpuStart) * 1000;
        steps.push_back(ms);
        sinceReport.push_back(ms);
        cpuSinceReport.push_back(cpuMs);
        // An older page goes in over several turns: every step that put bubbles in counts.
        const int added = window->history()->shownMessageCount() - shownBefore;
        if (added > 0)
            pageSteps.push_back(ms);
        slowest.push_back({ms, cpuMs, int(steps.size()), window->history()->shownMessageCount(),
                           int(window->history()->dayContainers().size()), added,
                           pages != pagesBefore ? insertions.back() : -1.0});
        std::sort(slowest.begin(), slowest.end(), [](const Step &a, const Step &b) { return a.ms > b.ms; });
        if (slowest.size() > kSlowestShown)
            slowest.pop_back();
        const int shown = window->history()->shownMessageCount();
        if (residentAtFrom < 0 && shown >= memoryFrom) {
            residentAtFrom = residentKb();
            countAtFrom = shown;
        }
        if (analyses.empty() && shown >= kAnalysisBubbles) {
            analysisBubbles = shown;
            for (int run = 0; run < kAnalysisRuns; ++run) {
                timer.restart();
                window->history()->startWidgetsVisibilityAnalysis();
                analyses.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            reportAgainstAim(out, QStringLiteral("  visibility analysis with %1 bubbles, median").arg(shown),
                             median(analyses), kAnalysisAimMs);
            // An inactive window sees no bubble in view, which would make the figure empty.
            out << "    (window active: " << (host.isActiveWindow() ? "yes" : "no") << ", bubbles in view: "
                << window->history()->visibleBubbles(false).size() << ")\n";
        }
        if (shown / reportEvery > reported) {
            reported = shown / reportEvery;
            reportProgress(true);
        }
        // At the top with nothing more to come: a few more notches let the last page in.
        stalled = bar->value() == before && bar->value() == 0 ? stalled + 1 : 0;
    }
    reportProgress(false);
    out << "slowest steps, wall time (the interface thread's processor time):\n";
    for (const Step &step : slowest) {
        out << "  notch " << step.notch << ": " << QString::number(step.ms, 'f', 2) << " ms ("
            << QString::number(step.cpuMs, 'f', 2) << " ms of processor time) with " << step.bubbles
            << " bubbles in " << step.days << " days";
        if (step.added > 0)
            out << ", " << step.added << " bubbles put in";
        if (step.insertionMs >= 0)
            out << " (a page answered: " << QString::number(step.insertionMs, 'f', 2) << " ms of it)";
        out << "\n";
    }
    const int shown = window->history()->shownMessageCount();
    out << "scrolled " << steps.size() << " notches over " << shown << " messages in "
        << window->history()->dayContainers().size() << " days, " << pages << " pages\n";
    reportAgainstAim(out, QStringLiteral("scroll step with repaint, median"), median(steps), kStepMedianAimMs);
    reportAgainstAim(out, QStringLiteral("scroll step with repaint, worst"),
                     *std::max_element(steps.begin(), steps.end()), kStepWorstAimMs);
    if (bucketMedians.size() >= 2) {
        const auto &first = bucketMedians.front();
        const auto &last = bucketMedians.back();
        out << "step median with " << first.first << " loaded " << QString::number(first.second, 'f', 2)
            << " ms, with " << last.first << " loaded " << QString::number(last.second, 'f', 2) << " ms\n";
        const double growth = first.second > 0 ? last.second / first.second : 0;
        out << "  step median with all loaded over with the first loaded: " << QString::number(growth, 'f', 3)
            << " (aim " << kStepGrowthAim << ", ratio " << QString::number(growth / kStepGrowthAim, 'f', 3) << ")\n";
        const double firstCpu = bucketCpuMedians.front();
        const double lastCpu = bucketCpuMedians.back();
        const double cpuGrowth = firstCpu > 0 ? lastCpu / firstCpu : 0;
        out << "  in processor time: " << QString::number(firstCpu, 'f', 2) << " ms, then "
            << QString::number(lastCpu, 'f', 2) << " ms, " << QString::number(cpuGrowth, 'f', 3) << " (aim "
            << kStepGrowthAim << ", ratio " << QString::number(cpuGrowth / kStepGrowthAim, 'f', 3) << ")\n";
    }
    if (!pageSteps.empty()) {
        reportAgainstAim(out, QStringLiteral("  steps that put bubbles in (%1), median").arg(pageSteps.size()),
                         median(pageSteps), kStepMedianAimMs);
        reportAgainstAim(out, QStringLiteral("  steps that put bubbles in, worst"),
                         *std::max_element(pageSteps.begin(), pageSteps.end()), kStepWorstAimMs);
        out << "  of which the answer's own turn alone: median " << QString::number(median(insertions), 'f', 2)
            << " ms, worst " << QString::number(*std::max_element(insertions.begin(), insertions.end()), 'f', 2)
            << " ms\n";
    }
    if (analyses.empty())
        out << "visibility analysis: fewer than " << kAnalysisBubbles << " bubbles loaded\n";
    else
        reportAgainstAim(out, QStringLiteral("visibility analysis with %1 bubbles, median").arg(analysisBubbles),
                         median(analyses), kAnalysisAimMs);
    const double perThousandMb = shown > countAtFrom && residentAtFrom >= 0
                                     ? double(residentKb() - residentAtFrom) / 1024.0
                                           / (double(shown - countAtFrom) / 1000.0)
                                     : 0;
    out << "memory per 1,000 bubbles (from " << countAtFrom << " to " << shown
        << " loaded): " << QString::number(perThousandMb, 'f', 1) << " MB (aim " << kMemoryAimMb << " MB, ratio "
        << QString::number(perThousandMb / kMemoryAimMb, 'f', 3) << ")\n";
    const double overallMb = double(residentKb() - residentBefore) / 1024.0 / (double(shown) / 1000.0);
    out << "  resident growth since before the first page, per 1,000 bubbles: " << QString::number(overallMb, 'f', 1)
        << " MB\n";
    const double aboveOpenMb = double(residentKb() - residentOpen) / 1024.0;
    const double scaledMb = shown > openCount ? aboveOpenMb * kScrollBackMessages / double(shown - openCount) : 0;
    out << "scroll-back above the open chat: " << QString::number(aboveOpenMb, 'f', 1) << " MB for "
        << shown - openCount << " messages, " << QString::number(scaledMb, 'f', 1) << " MB for "
        << kScrollBackMessages << " (aim " << kScrollBackAimMb << " MB, ratio "
        << QString::number(scaledMb / kScrollBackAimMb, 'f', 2) << ")\n";
    // Back down from the top: the bubbles released on the way up are made again as they come
    // near the view.
    std::vector<double> downSteps;
    for (int notch = 0; notch < kNotchesDown && bar->value() < bar->maximum(); ++notch) {
        timer.restart();
        QWheelEvent down(QPointF(100, 100), viewport->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        settle(host);
        downSteps.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (!downSteps.empty()) {
        out << "back down " << downSteps.size() << " notches, bubbles holding widgets at the end: "
            << window->history()->liveBubbleCount() << " of " << window->history()->shownMessageCount() << "\n";
        reportAgainstAim(out, QStringLiteral("  scroll step back down, median"), median(downSteps), kStepMedianAimMs);
        reportAgainstAim(out, QStringLiteral("  scroll step back down, worst"),
                         *std::max_element(downSteps.begin(), downSteps.end()), kStepWorstAimMs);
    }
    return window->history()->shownMessageCount() == messages ? 0 : 1;
}
