// Scrolls the conversation list through 10,000 conversations with the conversation tabs of
// the store answering every page, timing each page from its answer to the painted list, then
// applies a whole-list answer (offset 0, every id) over the placed entries.
#include "conversations/ConversationTab.h"
#include "conversationstore/ConversationTabController.h"
#include "kit/ThemeHandler.h"
#include "model/conversation/ConversationFilterResult.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kConversations = 10000;
constexpr double kPageAimMs = 16.0;
constexpr double kWholeListAimMs = 100.0;

// Places the answer and paints the list as the event loop would: pending layouts first.
double applyAndPaint(ConversationTab &tab, const ConversationFilterResult &result)
{
    QElapsedTimer timer;
    timer.start();
    tab.setConversationFilterResult(result);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    tab.repaint();
    return timer.nsecsElapsed() / 1e6;
}

void report(QTextStream &out, const QString &what, double ms, double aim)
{
    out << what << ": " << QString::number(ms, 'f', 3) << " ms (aim " << aim << " ms, ratio "
        << QString::number(ms / aim, 'f', 3) << ")\n";
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    ThemeHandler::instance();

    QHash<QString, ChatWidgetData> rows;
    for (int i = 0; i < kConversations; ++i) {
        ChatWidgetData r = UiRecords::numberedRow(i);
        r.conversationRef().setPinned(i % 1000 == 0);
        rows.insert(r.conversationId(), r);
    }
    ConversationTabController tabs;
    tabs.cwdIntialList(rows);

    ConversationTab tab;
    qint64 now = 1700000000000;
    tab.setClock([&now] { return now; });
    tab.resize(400, 900);
    tab.show();

    // The store answers each request; the answer is placed by the loop below, timed.
    QList<ConversationFilterResult> answers;
    QObject::connect(&tab, &ConversationTab::command, [&tabs](Command command, const QVariant &request) {
        if (command == CMD_ConversationFilter)
            tabs.filterConversations(request.value<ConversationFilter>());
    });
    QObject::connect(&tabs, &ConversationTabController::commandResponse, [&answers](Command command, QVariant value) {
        if (command == CMD_ConversationFilter)
            answers.append(value.value<ConversationFilterResult>());
    });

    tab.buttonChatClicked();
    tab.buttonMergeClicked();
    QVector<double> pageTimes;
    QScrollBar *bar = tab.scrollArea()->verticalScrollBar();
    while (!answers.isEmpty()) {
        const ConversationFilterResult result = answers.takeLast();
        answers.clear();
        pageTimes.append(applyAndPaint(tab, result));
        if (tab.listedIds().size() >= kConversations)
            break;
        // The user reaches the bottom, long after the tab switch.
        now += ConversationTab::kPagingGuardMs;
        for (int spin = 0; spin < 100 && bar->maximum() == 0; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        bar->setValue(0);
        bar->setValue(bar->maximum());
        if (answers.isEmpty())
            out << "no page asked for at " << tab.listedIds().size() << " entries\n";
    }
    out << "pages placed: " << pageTimes.size() << ", entries listed: " << tab.listedIds().size() << "\n";
    if (pageTimes.size() < 2)
        return 1;
    const double first = pageTimes.at(1);
    const double last = pageTimes.last();
    QVector<double> sorted = pageTimes.mid(1);
    std::sort(sorted.begin(), sorted.end());
    report(out, "a page near the top, answer to painted list", first, kPageAimMs);
    report(out, "the last page, answer to painted list", last, kPageAimMs);
    report(out, "median page", sorted.at(sorted.size() / 2), kPageAimMs);
    report(out, "slowest page", sorted.last(), kPageAimMs);

    // The store's whole list over the placed entries, in an order of its own.
    ConversationFilterResult whole(ConversationFilter::expandedFrom(tab.currentFilter()));
    QStringList ids = rows.keys();
    std::sort(ids.begin(), ids.end(), std::greater<QString>());
    for (const QString &id : qAsConst(ids))
        whole.append(rows.value(id));
    report(out, "whole-list answer of 10,000 ids, reordered", applyAndPaint(tab, whole), kWholeListAimMs);
    report(out, "whole-list answer of 10,000 ids, same order", applyAndPaint(tab, whole), kWholeListAimMs);
    return 0;
}
