// A chat window whose board holds 2,000 bubbles, every one made (the window releases those far
// from the view; they are made again before the band, as a drag that scrolls makes them): a
// drag band is swept down over all of them, timing every mouse move (alone, and with the
// layouts and styles it leaves to bring up to date); then 1,000 selected messages are sorted
// for forwarding, and deleted: from the confirmation to the core's answer having taken their
// bubbles off the board, painted; then the time their bubbles take to be taken apart.
#include "BenchSupport.h"
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/DeleteMessage.h"
#include "chat/MessageBoard.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/Globals.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QStyle>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include <time.h>

namespace {

constexpr int kBubbles = 2000;
constexpr int kPerDay = 100;
constexpr int kDeleted = 1000;
constexpr int kMoveStep = 40;
constexpr double kMoveAimMs = 3.0;
// The bubble frame's look, as the bubble names it to the style sheet.
const char kFrameTypeProperty[] = "ChatMessageWidgetFrameType";
constexpr double kSortAimMs = 10.0;
constexpr double kDeleteAimMs = 200.0;
// Rounds of posted layouts a settling runs at most; the board's nesting needs a handful.
constexpr int kMaxSettleRounds = 16;

void sendMouse(QWidget *board, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(board->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(board, &event);
}

// One round of the layouts and styles posted so far.
void settleRound()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
}

// Counts the layout requests delivered while it is installed on the application.
class LayoutRequestCounter : public QObject
{
public:
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// What the event loop does after a move before it paints: layouts and styles brought up to
// date, round after round until a round brings no layout request. (Painting only touches the
// bubbles in view, which the band does not change.) A layout brought up to date asks its
// parent's again, and what is posted while posted events are sent waits for the next round:
// one round after the bubbles were made left the days' and the board's layouts to the band's
// first moves, which then cost four times what a settled first move does. Returns the rounds
// that brought layout requests.
int settle()
{
    LayoutRequestCounter counter;
    qApp->installEventFilter(&counter);
    int rounds = 0;
    for (; rounds < kMaxSettleRounds; ++rounds) {
        const int before = counter.count();
        settleRound();
        if (counter.count() == before)
            break;
    }
    qApp->removeEventFilter(&counter);
    return rounds;
}

// This thread's processor time in milliseconds: on a busy machine a move's wall time also
// holds the time other processes had the processor.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    registerMessageMetaTypes();
    Globals::setUserName(QStringLiteral("me"));
    ThemeHandler::instance();

    QWidget host;
    host.resize(650, 700);
    host.setStyleSheet(ThemeHandler::instance()->styleSheet());
    PopupManager::setMainWindow(&host);
    auto *window = new ChatWindow(&host);
    window->setGeometry(host.rect());
    window->setChatWidgetData(UiRecords::row(QStringLiteral("u1"), ConversationType::User));
    MessageBoard *board = window->history()->board();

    // Twenty days of 100 messages, put in as the core's answers put them.
    QStringList ids;
    const qint64 firstDay = QDateTime(QDate(2026, 11, 1), QTime(8, 0)).toMSecsSinceEpoch();
    for (int n = 0; n < kBubbles; ++n) {
        const qint64 sent = firstDay + qint64(n / kPerDay) * 86400000 + (n % kPerDay) * 60000;
        Message m = UiRecords::textMessage(QStringLiteral("u1"), QStringLiteral("m%1").arg(n),
                                           QStringLiteral("message %1").arg(n), sent);
        m.setUserId(n % 2 ? QStringLiteral("me") : QStringLiteral("u1"));
        window->history()->insertMessage(m, false, Message());
        ids << m.messageId();
    }
    host.show();
    window->showChatWindow(false);
    QCoreApplication::processEvents();
    const int liveAtRest = window->history()->liveBubbleCount();
    // Every bubble made again in its place, and kept until the band is done: no turn of the
    // event loop comes between.
    QList<ChatMessageWidget *> bubbles;
    for (const QString &id : qAsConst(ids))
        bubbles << window->history()->messageWidget(id);
    board->layout()->activate();
    // Their layouts and styles brought up to date before the band, whose moves they are not.
    const int setupRounds = settle();
    if (window->history()->liveBubbleCount() != kBubbles)
        return benchFailed("bench_messageboard", QStringLiteral("only %1 bubbles could be made").arg(window->history()->liveBubbleCount()));

    const auto centre = [board, &bubbles](int n) {
        return bubbles.at(n)->mapTo(board, bubbles.at(n)->rect().center());
    };

    // The band: press on the first bubble, sweep down over every other one.
    const QPoint start = centre(0);
    const int end = centre(kBubbles - 1).y();
    sendMouse(board, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> moves;
    std::vector<double> moveCpu;
    std::vector<double> settled;
    std::vector<double> settledCpu;
    for (int y = start.y() + kMoveStep; y <= end; y += kMoveStep) {
        QElapsedTimer timer;
        const double cpuBefore = threadCpuMs();
        timer.start();
        sendMouse(board, QEvent::MouseMove, QPoint(start.x(), y), Qt::NoButton, Qt::LeftButton);
        moves.push_back(timer.nsecsElapsed() / 1e6);
        moveCpu.push_back(threadCpuMs() - cpuBefore);
        settle();
        settled.push_back(timer.nsecsElapsed() / 1e6);
        settledCpu.push_back(threadCpuMs() - cpuBefore);
    }
    sendMouse(board, QEvent::MouseButtonRelease, QPoint(start.x(), end), Qt::LeftButton, Qt::NoButton);
    const int swept = board->selectedCount();

    // The first move's floor: a frame styled for a look the style sheet has not matched yet,
    // as the first selected frames are at the band's first move. (A frame type no rule names
    // costs the same first matching.)
    QFrame *frame = bubbles.at(kBubbles / 2)->frame();
    const QVariant frameType = frame->property(kFrameTypeProperty);
    const double floorCpuBefore = threadCpuMs();
    frame->setProperty(kFrameTypeProperty, QStringLiteral("benchUnmatchedLook"));
    frame->style()->unpolish(frame);
    frame->style()->polish(frame);
    settle();
    const double firstStylingCpuMs = threadCpuMs() - floorCpuBefore;
    frame->setProperty(kFrameTypeProperty, frameType);
    frame->style()->unpolish(frame);
    frame->style()->polish(frame);
    settle();

    // 1,000 selected: a band over the first half.
    board->deselectAllMessage();
    sendMouse(board, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(board, QEvent::MouseMove, centre(kDeleted - 1), Qt::NoButton, Qt::LeftButton);
    sendMouse(board, QEvent::MouseButtonRelease, centre(kDeleted - 1), Qt::LeftButton, Qt::NoButton);
    const int selected = board->selectedCount();
    QElapsedTimer sortTimer;
    sortTimer.start();
    const QList<Message> sorted = board->sortedSelectedMessages();
    const double sortMs = sortTimer.nsecsElapsed() / 1e6;

    // The core answers a deletion with the message it was given, from its own thread, so
    // the answer arrives queued; the window takes the bubbles off the board.
    QObject::connect(
        window, &ChatWindow::command, window,
        [window](Command command, const QVariant &payload) {
            if (command == CMD_DeleteMessage)
                window->history()->removeDeletedMessage(payload.value<Message>());
        },
        Qt::QueuedConnection);
    window->deleteMessageSLOTForTitle();
    QElapsedTimer deleteTimer;
    const double deleteCpuBefore = threadCpuMs();
    deleteTimer.start();
    DeleteMessage::instance()->deleteButton()->click();
    const double confirmMs = deleteTimer.nsecsElapsed() / 1e6;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // One round: the board's later rounds move the view, and the history then releases the
    // bubbles far from it, which is the scroll's work and not the deletion's.
    settleRound();
    host.repaint();
    // Off the board: hidden, out of the layout and painted so; their memory comes back after.
    const double deleteMs = deleteTimer.nsecsElapsed() / 1e6;
    const double deleteCpuMs = threadCpuMs() - deleteCpuBefore;
    const QList<ChatMessageWidget *> remaining = board->findChildren<ChatMessageWidget *>();
    const int left = int(std::count_if(remaining.cbegin(), remaining.cend(),
                                       [board](const ChatMessageWidget *bubble) { return bubble->isVisibleTo(board); }));
    deleteTimer.restart();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double freeMs = deleteTimer.nsecsElapsed() / 1e6;
    const int alive = board->findChildren<ChatMessageWidget *>().size();

    out << "band swept over " << kBubbles << " bubbles (" << liveAtRest << " held widgets at rest; their layouts "
        << "settled in " << setupRounds << " rounds): " << swept << " selected, " << moves.size() << " moves\n";
    if (swept != kBubbles)
        out << "the band did not reach every bubble\n";
    reportAgainstAim(out, QStringLiteral("band move, slowest"), *std::max_element(moves.cbegin(), moves.cend()),
                     kMoveAimMs);
    reportAgainstAim(out, QStringLiteral("band move, median"), median(moves), kMoveAimMs);
    out << "band moves over the aim: "
        << std::count_if(moves.cbegin(), moves.cend(), [](double ms) { return ms > kMoveAimMs; }) << " of "
        << moves.size() << "\n";
    reportAgainstAim(out, QStringLiteral("band move, slowest in this thread's processor time"),
                     *std::max_element(moveCpu.cbegin(), moveCpu.cend()), kMoveAimMs);
    reportAgainstAim(out, QStringLiteral("band move with layouts and styles, slowest"),
                     *std::max_element(settled.cbegin(), settled.cend()), kMoveAimMs);
    reportAgainstAim(out, QStringLiteral("band move with layouts and styles, median"), median(settled), kMoveAimMs);
    // The first move selects the first bubbles: the selected look is styled for the first
    // time then, which the later moves reuse.
    if (!settled.empty()) {
        reportAgainstAim(out, QStringLiteral("  the first move with layouts and styles"), settled.front(), kMoveAimMs);
        reportAgainstAim(out, QStringLiteral("  the first move in this thread's processor time"), settledCpu.front(),
                         kMoveAimMs);
        // What the first move cannot go below: its frames' first styling in the new look.
        out << "  its floor, a frame's first styling in a look not matched before: "
            << QString::number(firstStylingCpuMs, 'f', 3) << " ms of processor time; the first move is "
            << QString::number(settledCpu.front() / qMax(0.001, firstStylingCpuMs), 'f', 2) << " times its floor\n";
        const auto slowest = std::max_element(settled.cbegin() + 1, settled.cend());
        if (slowest != settled.cend())
            reportAgainstAim(out, QStringLiteral("  the slowest later move (move %1), processor time")
                                      .arg(slowest - settled.cbegin()),
                             settledCpu.at(std::size_t(slowest - settled.cbegin())), kMoveAimMs);
    }
    reportAgainstAim(out, QStringLiteral("sort of %1 selected (%2 sorted)").arg(selected).arg(sorted.size()), sortMs,
                     kSortAimMs);
    reportAgainstAim(out, QStringLiteral("confirmation to %1 bubbles off the board (%2 left of %3)")
                              .arg(kDeleted)
                              .arg(left)
                              .arg(kBubbles),
                     deleteMs, kDeleteAimMs);
    out << "  of which the confirmation (commands sent, selection cleared): " << QString::number(confirmMs, 'f', 3)
        << " ms, the core's answer taking the bubbles off: " << QString::number(deleteMs - confirmMs, 'f', 3)
        << " ms\n";
    out << "  in this thread's processor time: " << QString::number(deleteCpuMs, 'f', 3) << " ms (ratio "
        << QString::number(deleteCpuMs / kDeleteAimMs, 'f', 3) << ")\n";
    out << "  then taken apart (" << alive << " bubbles left alive): " << QString::number(freeMs, 'f', 3) << " ms\n";
    if (left != kBubbles - kDeleted || alive != left)
        out << "not every deleted message left the board\n";
    return 0;
}
