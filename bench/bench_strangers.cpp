// Thousands of strangers write one text each: the whole program (the main window on its real
// core and thread) against a private prosody on loopback, the test server as web API. The
// strangers sign in one after another from a thread of their own, each sends its text and
// leaves, so the interface thread does nothing for them. Prints the live heap and the
// resident size before, the largest resident size while the texts come, and both once every
// stranger's chat is listed and the program has been idle, with what stays per stranger;
// the aim is that the live heap kept is within 10 KB a stranger (ratio above 1 is worse).
// Every row and every stored text stays: what a stranger may keep is the row's own record
// and widget; the rows' children, the stores' buffers and caches are bounded.
// An argument replaces the number of strangers. The databases live in a fresh home folder.
#include "BenchSupport.h"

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
#include <QTimer>

namespace {

constexpr int kDefaultStrangers = 5000;
constexpr double kAimKbPerStranger = 10.0;
constexpr int kWaitMs = 1800000;
constexpr int kSampleMs = 20;
constexpr int kSettleMs = HeapReturn::kQuietMs + 3000;
const QString kPassword = QStringLiteral("stranger-pw");

int fail(const QString &what)
{
    return benchFailed("bench_strangers", what);
}


QString strangerName(int i)
{
    return QStringLiteral("stranger%1").arg(i);
}

// The strangers, one after another on a thread of its own; also samples the resident size.
class Strangers : public QThread
{
public:
    Strangers(const DesktopOnServers &servers, int count)
        : m_count(count)
        , m_user(servers.user())
    {
        for (int i = 0; i < count; ++i)
            m_accounts.append(servers.peerRecord(strangerName(i), kPassword));
    }

    QAtomicInteger<qint64> peakResidentKb = 0;
    QAtomicInteger<int> written = 0;
    QAtomicInteger<bool> failed = false;

protected:
    void run() override
    {
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [this] { notePeak(); });
        sampler.start(kSampleMs);
        for (int i = 0; i < m_count; ++i) {
            ChatPeer peer;
            Message message(MessageMajorType::SimpleChat, strangerName(i), QString(), QStringLiteral("hello from %1").arg(i));
            message.generateMessageId();
            message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
            if (!peer.signIn(m_accounts.at(i)) || !peer.send(message, m_user)) {
                failed.storeRelease(true);
                return;
            }
            peer.client.disconnectFromServer();
            written.storeRelease(i + 1);
        }
        notePeak();
    }

private:
    void notePeak()
    {
        const qint64 now = residentKb();
        if (now > peakResidentKb.loadAcquire())
            peakResidentKb.storeRelease(now);
    }

    const int m_count;
    const QString m_user;
    QList<ServerInfo> m_accounts;
};

struct Figures {
    double heapMb = 0;
    double residentMb = 0;
};

Figures settle(DesktopOnServers &servers)
{
    QElapsedTimer idle;
    idle.start();
    runUntil([&] { return idle.elapsed() >= kSettleMs; }, kSettleMs * 2);
    // The log of the core's answers and the web API's record of its requests are the
    // bench's, not the program's.
    servers.answers.clear();
    servers.program.rig->server.clearRecords();
    runUntil([] { return false; }, 200);
    malloc_trim(0);
    return {liveHeapMb(), residentKb() / 1024.0};
}

QString figures(const Figures &at)
{
    return QStringLiteral("live heap %1 MB, resident %2 MB").arg(at.heapMb, 0, 'f', 1).arg(at.residentMb, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useOwnHome(home);
    QApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultStrangers;
    DesktopOnServers servers;
    QString error;
    if (!servers.startServers({QStringLiteral("partner")}, &error))
        return fail(error);
    for (int i = 0; i < count; ++i) {
        if (!servers.rig.addAccount(strangerName(i), kPassword))
            return fail(servers.rig.errorString());
    }
    if (!servers.startProgram(QSize(1000, 700), &error))
        return fail(error);
    ThemeHandler::instance();
    const Figures before = settle(servers);

    Strangers strangers(servers, count);
    strangers.peakResidentKb.storeRelease(qint64(before.residentMb * 1024));
    QElapsedTimer clock;
    clock.start();
    strangers.start();
    const auto listed = [&] {
        return strangers.failed.loadAcquire() || servers.tab()->chatWidget(strangerName(count - 1)) != nullptr;
    };
    const bool arrived = runUntil(listed, kWaitMs);
    strangers.wait();
    if (!arrived || strangers.failed.loadAcquire())
        return fail(QStringLiteral("%1 of %2 strangers' texts arrived").arg(strangers.written.loadAcquire()).arg(count));
    const qint64 arrivedMs = clock.elapsed();
    const Figures after = settle(servers);

    QTextStream out(stdout);
    out << count << " strangers, one text each, listed after " << arrivedMs / 1000 << " s\n";
    out << "before: " << figures(before) << "\n";
    out << "largest resident size while they wrote: " << strangers.peakResidentKb.loadAcquire() / 1024 << " MB\n";
    out << "after, idle: " << figures(after) << "\n";
    const double perStrangerKb = (after.heapMb - before.heapMb) * 1024.0 / count;
    out << "live heap kept per stranger: " << QString::number(perStrangerKb, 'f', 2) << " KB (aim "
        << kAimKbPerStranger << " KB, ratio " << QString::number(perStrangerKb / kAimKbPerStranger, 'f', 3) << ")\n";
    return 0;
}
