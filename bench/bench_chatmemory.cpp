// What a chat takes of the heap and whether it gives it back: the whole program (the main
// window on its real core and thread) against a private prosody on loopback, the test server
// as web API. The partner's chat is opened and closed once, so that what any first chat
// makes for the session is made; then it is opened again, the partner writes 2,000 texts
// into it (from a connection on a thread of its own, which is gone before the last
// figures), and it is closed and left idle until its window is given up and the free pages
// are handed back. Prints the live heap (what the allocator has handed out and not taken
// back) and the resident size before, after the texts and after closing, and the growth
// that stays against the aim of 1 MB (ratio above 1 is worse). An argument replaces the
// number of texts. The databases live in a fresh home folder, never in the user's own.
#include "BenchSupport.h"

#include "chat/ChatHistory.h"
#include "conversations/ChatWidget.h"
#include "kit/ThemeHandler.h"
#include "model/message/MessageEnums.h"
#include "platform/HeapReturn.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"

#include <QApplication>
#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int kDefaultTexts = 2000;
constexpr double kAimMb = 1.0;
constexpr int kWaitMs = 600000;
// The window is given up this long after the chat was closed, the pages once the program
// has been quiet for a while after that.
constexpr int kSettleMs = ChatWidget::kLeftWindowKeptMs + HeapReturn::kQuietMs + 2000;
const QString kPartner = QStringLiteral("partner");

int fail(const QString &what)
{
    return benchFailed("bench_chatmemory", what);
}


// The partner's second connection, on a thread of its own: it writes the texts one after
// another, each acknowledged by the server, and ends.
class Writer : public QThread
{
public:
    Writer(const ServerInfo &account, const QString &user, int texts)
        : m_account(account)
        , m_user(user)
        , m_texts(texts)
    {
    }

    QAtomicInteger<int> written = 0;
    QAtomicInteger<bool> failed = false;
    QString lastId;

protected:
    void run() override
    {
        ChatPeer peer;
        if (!peer.signIn(m_account)) {
            failed.storeRelease(true);
            return;
        }
        for (int i = 0; i < m_texts; ++i) {
            Message message(MessageMajorType::SimpleChat, kPartner, QString(), QStringLiteral("memory text %1").arg(i));
            message.generateMessageId();
            message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
            if (i == m_texts - 1)
                lastId = message.messageId();
            if (!peer.send(message, m_user)) {
                failed.storeRelease(true);
                return;
            }
            written.storeRelease(i + 1);
        }
    }

private:
    const ServerInfo m_account;
    const QString m_user;
    const int m_texts;
};

struct Figures {
    double heapMb = 0;
    double residentMb = 0;
};

// Once the program is idle: what the core's answers log kept of the run is let go first (the
// log is the bench's, not the program's).
Figures measure(DesktopOnServers &servers)
{
    runUntil([] { return false; }, 500);
    servers.answers.clear();
    return {liveHeapMb(), residentKb() / 1024.0};
}

// Closes the shown chat as a user does and waits until its window is given up and the
// program has been quiet long enough to hand its pages back.
bool closeAndSettle(DesktopOnServers &servers, ChatWidget *entry)
{
    QTest::keyClick(servers.window(), Qt::Key_Escape);
    if (servers.shownChat())
        return false;
    QElapsedTimer idle;
    idle.start();
    runUntil([&] { return idle.elapsed() >= kSettleMs; }, kSettleMs * 2);
    return !entry->hasChatWindow();
}

QString figures(const Figures &at)
{
    return QStringLiteral("live heap %1 MB, resident %2 MB").arg(at.heapMb, 0, 'f', 2).arg(at.residentMb, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useOwnHome(home);
    QApplication app(argc, argv);
    const int texts = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultTexts;
    DesktopOnServers servers;
    QString error;
    if (!servers.start({kPartner}, QSize(1000, 700), &error))
        return fail(error);
    ThemeHandler::instance();

    const QString first = servers.peerSends(kPartner, QStringLiteral("hello"));
    if (first.isEmpty())
        return fail(QStringLiteral("the first text did not go"));
    ChatWindow *window = servers.openChat(kPartner);
    if (!window || !runUntil([&] { return window->history()->isMessageShown(first); }, kWaitMs))
        return fail(QStringLiteral("the partner's chat did not show the first text"));
    ChatWidget *entry = servers.tab()->chatWidget(kPartner);
    if (!entry || !closeAndSettle(servers, entry))
        return fail(QStringLiteral("the first chat window was not given up"));
    const Figures before = measure(servers);

    window = servers.openChat(kPartner);
    if (!window)
        return fail(QStringLiteral("the chat did not open again"));
    Writer writer(servers.peerRecord(kPartner), servers.user(), texts);
    writer.start();
    const bool shown = runUntil(
            [&] {
                return writer.failed.loadAcquire()
                    || (writer.written.loadAcquire() == texts && window->history()->isMessageShown(writer.lastId));
            },
            kWaitMs);
    writer.wait();
    if (!shown || writer.failed.loadAcquire())
        return fail(QStringLiteral("the newest of %1 texts was not shown").arg(texts));
    const Figures full = measure(servers);

    if (!closeAndSettle(servers, entry))
        return fail(QStringLiteral("the closed chat kept its window"));
    const Figures after = measure(servers);

    QTextStream out(stdout);
    out << "before: " << figures(before) << "\n";
    out << "after " << texts << " texts in the open chat: " << figures(full) << "\n";
    out << "after closing it and " << kSettleMs / 1000 << " s idle: " << figures(after) << "\n";
    const double kept = after.heapMb - before.heapMb;
    out << "live heap kept after closing: " << QString::number(kept, 'f', 2) << " MB (aim " << kAimMb
        << " MB, ratio " << QString::number(kept / kAimMb, 'f', 3) << ")\n";
    return 0;
}
