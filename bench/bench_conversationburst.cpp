// A busy evening in a list of 10,000 conversations: 1,000 messages arrive for conversations
// picked at random, and each one refreshes its entry and brings it to the top of the list
// the way the core answers (the message, the updated conversation, the first page of the
// list again), timed from the first answer to the painted list. Then pages of 30 entries
// the tab has never seen are placed, each timed from its answer to the painted list.
#include "BenchSupport.h"
#include "conversations/ConversationTab.h"
#include "kit/ThemeHandler.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/LastMessageCondition.h"
#include "runtime/Globals.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kConversations = 10000;
constexpr int kMessages = 1000;
constexpr int kPage = 30;
constexpr int kNewPages = 10;
constexpr double kMessageAimMs = 4.0;
constexpr double kPageAimMs = 16.0;

// Lays out and paints the list as the event loop would after the answers.
void layoutAndPaint(ConversationTab &tab)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    tab.repaint();
}

void report(QTextStream &out, const QString &what, QVector<double> times, double aim)
{
    std::sort(times.begin(), times.end());
    const double median = times.at(times.size() / 2);
    const double p99 = times.at(std::min<int>(times.size() - 1, times.size() * 99 / 100));
    const double slowest = times.last();
    out << what << ": median " << QString::number(median, 'f', 3) << " ms, 99th " << QString::number(p99, 'f', 3)
        << " ms, slowest " << QString::number(slowest, 'f', 3) << " ms (aim " << aim << " ms; ratios "
        << QString::number(median / aim, 'f', 3) << ", " << QString::number(p99 / aim, 'f', 3) << ", "
        << QString::number(slowest / aim, 'f', 3) << ")\n";
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    ThemeHandler::instance();
    Globals::setUserName(QStringLiteral("me"));
    ConversationFilter::setBaseCount(kPage);

    QHash<QString, ChatWidgetData> rows;
    QStringList order; // newest first, as the core lists them
    QList<ChatWidgetData> all;
    for (int i = kConversations - 1; i >= 0; --i) {
        ChatWidgetData row = UiRecords::numberedRow(i);
        Conversation &conversation = row.conversationRef();
        conversation.setLastMessage(UiRecords::textMessage(row.conversationId(), QStringLiteral("m%1").arg(i),
                                                           QStringLiteral("Message number %1").arg(i),
                                                           conversation.lastMessageTime()));
        conversation.setLastMessageCondition(LastMessageCondition::Valid);
        rows.insert(row.conversationId(), row);
        order.append(row.conversationId());
        all.append(row);
    }

    qint64 now = 1700000000000;
    ConversationTab tab;
    tab.setClock([&now] { return now; });
    tab.resize(400, 900);
    tab.show();
    QCoreApplication::processEvents();

    QElapsedTimer setup;
    setup.start();
    tab.setConversationList(all);
    out << "10,000 entries made in " << setup.elapsed() << " ms\n";
    auto firstPage = [&] {
        ConversationFilterResult page(tab.currentFilter());
        for (int i = 0; i < kPage; ++i)
            page.append(rows.value(order.at(i)));
        return page;
    };
    tab.setConversationFilterResult(firstPage());
    layoutAndPaint(tab);
    // The event loop runs between two arrivals: what making 10,000 entries posted is not any
    // message's work.
    QCoreApplication::processEvents();

    QRandomGenerator random(50);
    QVector<double> messageTimes;
    // The same in this thread's processor time: what a message costs the list itself, apart
    // from the time other processes of a busy machine had the processor.
    QVector<double> messageCpuTimes;
    qint64 sendTime = 1800000000000;
    for (int k = 0; k < kMessages; ++k) {
        const QString id = order.at(random.bounded(kConversations));
        ChatWidgetData &row = rows[id];
        const Message message = UiRecords::textMessage(id, QStringLiteral("burst%1").arg(k),
                                                       QStringLiteral("A new message, number %1").arg(k), ++sendTime);
        Conversation conversation = row.conversation();
        conversation.setLastMessage(message);
        conversation.setLastMessageTime(sendTime);
        conversation.setUnreadCount(conversation.unreadCount() + 1);
        row.setConversation(conversation);
        order.removeOne(id);
        order.prepend(id);
        const ConversationFilterResult page = firstPage();

        QElapsedTimer timer;
        const double cpuBefore = threadCpuSeconds();
        timer.start();
        tab.messageAdded(message);
        tab.conversationUpdated(conversation);
        tab.setConversationFilterResult(page);
        layoutAndPaint(tab);
        messageTimes.append(timer.nsecsElapsed() / 1e6);
        messageCpuTimes.append((threadCpuSeconds() - cpuBefore) * 1e3);
        // Before the next arrival the event loop takes what is left posted, as the program's
        // does; left to pile up, every later layout pass would search through all of it.
        QCoreApplication::processEvents();
    }
    out << "entries listed after the burst: " << tab.listedIds().size() << ", top " << tab.listedIds().value(0)
        << " (expected " << order.first() << ")\n";
    report(out, "a message, answers to painted list", messageTimes, kMessageAimMs);
    report(out, "  the same in this thread's processor time", messageCpuTimes, kMessageAimMs);

    // Pages of conversations the tab has no entry for yet, as the user scrolls on.
    QVector<double> pageTimes;
    QScrollBar *bar = tab.scrollArea()->verticalScrollBar();
    int fresh = kConversations;
    for (int p = 0; p < kNewPages; ++p) {
        now += ConversationTab::kPagingGuardMs;
        for (int spin = 0; spin < 100 && bar->maximum() == 0; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        bar->setValue(0);
        bar->setValue(bar->maximum());
        ConversationFilterResult page(tab.currentFilter());
        for (int i = 0; i < kPage; ++i)
            page.append(UiRecords::numberedRow(fresh++));
        QElapsedTimer timer;
        timer.start();
        tab.setConversationFilterResult(page);
        layoutAndPaint(tab);
        pageTimes.append(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    out << "entries listed after paging: " << tab.listedIds().size() << "\n";
    report(out, "a page of 30 new entries, answer to painted list", pageTimes, kPageAimMs);
    return 0;
}
