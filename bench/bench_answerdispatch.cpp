// The answer dispatch under load: 100,000 answers of the common kinds queued from a second
// thread, as the core sends them, through the dispatch to receivers that only count; then
// one conversation list of 5,000 rows against an empty one. Prints both times and their
// ratios to the aims (100,000 answers under 1.5 s, the large list under 50 ms more).
#include "BenchSupport.h"

#include "app/StartupMetaTypes.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/entity/ConnectionState.h"
#include "model/message/Message.h"
#include "shell/AnswerDispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int kAnswers = 100000;
constexpr int kRows = 5000;
constexpr double kAimAnswersMs = 1500.0;
constexpr double kAimListMs = 50.0;

// Emits from the second thread. No slot here does anything but walk the list, so what the sending
// side costs is mostly copying and queueing the arguments.
class Sender : public QObject
{
    Q_OBJECT
public:
    QList<QPair<Command, QVariant>> answers;
signals:
    void commandResponse(Command command, QVariant response);
public slots:
    void sendAll()
    {
        // The const view keeps the loop from detaching the list, which would copy it inside the
        // measured time.
        for (const auto &answer : qAsConst(answers))
            emit commandResponse(answer.first, answer.second);
    }
};

class CountingReceivers : public QObject, public AnswerDispatch::Receivers
{
    Q_OBJECT
public:
    int answers = 0;
    int steps = 0;
    int expected = 0;
    bool isAcceptingAnswers() const override { return true; }
    void receive(AnswerDispatch::Step, Command, const QVariant &payload) override
    {
        // Only a valid payload counts, so steps can differ from answers, which counts every signal
        // handled.
        steps += payload.isValid() ? 1 : 0;
    }
public slots:
    void commandResponse(Command command, QVariant response)
    {
        AnswerDispatch::dispatch(*this, command, response);
        // The comparison is an exact match, so expected must be set before the first answer
        // arrives and must be at least 1.
        if (++answers == expected)
            QCoreApplication::quit();
    }
};

// The time from the first emit to the last answer handled, in milliseconds.
double timeOf(const QList<QPair<Command, QVariant>> &answers)
{
    Sender sender;
    // Filled before the sender moves; once the thread runs, only that thread reads the list.
    sender.answers = answers;
    CountingReceivers receivers;
    receivers.expected = answers.size();
    QThread thread;
    sender.moveToThread(&thread);
    // The connection type is settled at each emit: the emitting thread is not the receivers'
    // thread, so every answer becomes an event in the main loop.
    QObject::connect(&sender, &Sender::commandResponse, &receivers, &CountingReceivers::commandResponse);
    thread.start();
    QElapsedTimer clock;
    clock.start();
    // Queued, so that sendAll runs on the second thread. Called directly, it would emit on this
    // thread, the answers would be handled at once, and the quit would come before exec and be
    // lost.
    QMetaObject::invokeMethod(&sender, "sendAll", Qt::QueuedConnection);
    QCoreApplication::exec();
    const double ms = clock.nsecsElapsed() / 1e6;
    // The time is already taken, so ending the thread is not in it. The wait is needed because a
    // QThread must not be destroyed while it runs.
    thread.quit();
    thread.wait();
    return ms;
}

QList<ChatWidgetData> rows(int count)
{
    QList<ChatWidgetData> list;
    for (int i = 0; i < count; ++i) {
        Conversation conversation;
        conversation.setId(QStringLiteral("user%1").arg(i));
        ChatWidgetData data;
        data.setConversation(conversation);
        list.append(data);
    }
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    useOwnDataFolder(data);
    QCoreApplication application(argc, argv);
    registerStartupMetaTypes();

    Message message;
    message.setFrom(QStringLiteral("user1"));
    // Paired by index with the commands below: answer 5 takes entry 1 of both, a state change.
    // 100,000 answers give 25,000 of each kind.
    const QVariant kinds[] = {QVariant::fromValue(message), QVariant::fromValue(MessageStateChange()),
                              QVariant::fromValue(UnreadCountChange()), QVariant::fromValue(ConnectionConnected)};
    const Command commands[] = {CMD_MessageAdded, CMD_MessageStateChanged, CMD_UnreadCountChanged,
                                CMD_ChatServerStateChanged};
    QList<QPair<Command, QVariant>> answers;
    for (int i = 0; i < kAnswers; ++i)
        answers.append({commands[i % 4], kinds[i % 4]});
    const double answersMs = timeOf(answers);

    const double emptyMs = timeOf({{CMD_ConversationList, QVariant::fromValue(QList<ChatWidgetData>())}});
    const double largeMs = timeOf({{CMD_ConversationList, QVariant::fromValue(rows(kRows))}});
    // The empty list carries the fixed cost of a run, thread start included. Noise can make it the
    // slower one: 0.5 ms empty against 0.4 ms large gives 0, not -0.1.
    const double addedMs = qMax(0.0, largeMs - emptyMs);

    QTextStream out(stdout);
    out << "answers: " << kAnswers << " in " << answersMs << " ms (aim " << kAimAnswersMs << " ms, ratio "
        << answersMs / kAimAnswersMs << ")\n";
    out << "conversation list of " << kRows << " rows: " << largeMs << " ms, " << addedMs
        << " ms more than an empty one (aim " << kAimListMs << " ms, ratio " << addedMs / kAimListMs << ")\n";
    return 0;
}

#include "bench_answerdispatch.moc"
