// A chat of 10,000 messages in the per-chat message database, its pages answered from that
// database as the chat manager answers them. First the time from opening the conversation to
// its first page painted (aim 100 ms); then a scroll from the bottom to the top of all 10,000,
// one wheel notch at a time, timing every step with its repaint, the page insertions included
// (aim: median 16 ms, worst 50 ms); the visibility analysis with 2,000 bubbles loaded (aim
// 5 ms); and the memory per 1,000 loaded bubbles (aim 40 MB). Prints figures and ratios.
// An argument replaces the number of messages (a shorter run on a busy machine).
#include "BenchSupport.h"
#include "appearance/ThemeHandler.h"
#include "chat/ChatWindow.h"
#include "kit/CustomScrollArea.h"
#include "managers/chats/Chat.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageEnums.h"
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
// Notches at the top with nothing changing before the scroll counts as done.
constexpr int kNotchesAtTop = 200;
constexpr int kMaxNotches = 100000;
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
    QObject::connect(window, &ChatWindow::command, window, [&](Command command, const QVariant &payload) {
        if (command != CMD_ChatGetMessages)
            return;
        const MessageRequest request = payload.value<MessageRequest>();
        QTimer::singleShot(0, window, [&chat, window, request, &pages] {
            MessageReply reply;
            if (!chat.getPage(request, reply))
                reply = MessageReply(request);
            reply.setFromArchive(true);
            reply.setMoreMessagesExist(reply.messages().size() == request.count());
            ++pages;
            window->addMessageList(reply);
        });
    });

    const qint64 residentBefore = residentKb();
    QElapsedTimer timer;
    timer.start();
    window->showChatWindow(true);
    while (window->shownMessageCount() == 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    settle(host);
    const double firstPage = double(timer.nsecsElapsed()) / 1e6;
    reportAgainstAim(out, QStringLiteral("first page on screen after opening"), firstPage, kFirstPageAimMs);
    out.flush();

    QScrollBar *bar = window->scrollArea()->verticalScrollBar();
    QWidget *viewport = window->scrollArea()->viewport();
    std::vector<double> steps;
    std::vector<double> analyses;
    double analysisBubbles = 0;
    int stalled = 0;
    for (int notches = 0; stalled < kNotchesAtTop && notches < kMaxNotches; ++notches) {
        const int before = bar->value();
        timer.restart();
        QWheelEvent notch(QPointF(100, 100), viewport->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &notch);
        settle(host);
        steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (analyses.empty() && window->shownMessageCount() >= kAnalysisBubbles) {
            analysisBubbles = window->shownMessageCount();
            for (int run = 0; run < kAnalysisRuns; ++run) {
                timer.restart();
                window->startWidgetsVisibilityAnalysis();
                analyses.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        // At the top with nothing more to come: a few more notches let the last page in.
        stalled = bar->value() == before && bar->value() == 0 ? stalled + 1 : 0;
    }
    const double worst = *std::max_element(steps.begin(), steps.end());
    out << "scrolled " << steps.size() << " notches over " << window->shownMessageCount() << " messages in "
        << window->dayContainers().size() << " days, " << pages << " pages\n";
    reportAgainstAim(out, QStringLiteral("scroll step with repaint, median"), median(steps), kStepMedianAimMs);
    reportAgainstAim(out, QStringLiteral("scroll step with repaint, worst"), worst, kStepWorstAimMs);
    reportAgainstAim(out, QStringLiteral("visibility analysis with %1 bubbles, median").arg(analysisBubbles),
                     median(analyses), kAnalysisAimMs);
    const double perThousandMb =
        double(residentKb() - residentBefore) / 1024.0 / (double(window->shownMessageCount()) / 1000.0);
    out << "memory per 1,000 bubbles: " << QString::number(perThousandMb, 'f', 1) << " MB (aim " << kMemoryAimMb
        << " MB, ratio " << QString::number(perThousandMb / kMemoryAimMb, 'f', 3) << ")\n";
    return window->shownMessageCount() == messages ? 0 : 1;
}
