// A stranger floods the user with 20,000 texts as fast as its connection takes them, while
// the user has the stranger's chat open: the whole program (the main window on its real core
// and thread) against a private prosody on loopback, the test server as web API. The
// stranger writes from a thread of its own, so the interface thread does nothing for it.
// Prints the longest time the interface thread did not turn its event loop, while the texts
// arrive and in the 3 s after the newest is shown, against the aim of 100 ms each; how long
// the flood took to be shown; and the largest resident size the process reached, against
// its aim. An argument replaces the number of texts.
// The databases live in a fresh home folder, never in the user's own.
#include "BenchSupport.h"

#include "chat/ChatHistory.h"
#include "kit/ThemeHandler.h"
#include "model/message/MessageEnums.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"
#include "support/LoopGapMeter.h"
#include "xmpp/KelvaniXMPPMessage.h"

#include <QApplication>
#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTextStream>
#include <QThread>

#include <memory>

namespace {

constexpr int kDefaultTexts = 20000;
constexpr double kAnswerAimMs = 100.0;
// The resident size the run may reach, whatever the flood: the program itself takes about
// 150 MB here.
constexpr double kResidentAimMb = 400.0;
constexpr int kAfterMs = 3000;
constexpr int kFloodWaitMs = 600000;
constexpr int kSampleMs = 20;
const QString kStranger = QStringLiteral("stranger");

int fail(const QString &what)
{
    return benchFailed("bench_chatflood", what);
}

// The stranger's second connection, on a thread of its own: it signs in, waits for the
// word, writes every text without waiting for the server between them, then keeps its
// connection turning until it is stopped. It also samples the process's resident size.
class Flooder : public QThread
{
public:
    Flooder(const ServerInfo &account, const QString &user, int texts)
        : m_account(account)
        , m_user(user)
        , m_texts(texts)
    {
    }

    QSemaphore signedIn;
    QSemaphore go;
    QAtomicInteger<qint64> peakResidentKb = 0;
    QAtomicInteger<int> written = 0;
    QString lastId;

protected:
    void run() override
    {
        ChatPeer peer;
        const bool up = peer.signIn(m_account);
        signedIn.release();
        if (!up)
            return;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [this] { notePeak(); });
        sampler.start(kSampleMs);
        go.acquire();
        for (int i = 0; i < m_texts; ++i) {
            Message message(MessageMajorType::SimpleChat, kStranger, QString(), QStringLiteral("flood text %1").arg(i));
            message.setFrom(m_user);
            message.generateMessageId();
            message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
            if (i == m_texts - 1)
                lastId = message.messageId();
            peer.client.sendPacket(KelvaniXMPPMessage(message, QString()));
            written.storeRelease(i + 1);
            if (i % 500 == 0)
                QCoreApplication::processEvents();
        }
        exec();
    }

private:
    void notePeak()
    {
        const qint64 now = residentKb();
        if (now > peakResidentKb.loadAcquire())
            peakResidentKb.storeRelease(now);
    }

    const ServerInfo m_account;
    const QString m_user;
    const int m_texts;
};

void reportGap(QTextStream &out, const QString &what, qint64 gapMs)
{
    reportAgainstAim(out, what, double(gapMs), kAnswerAimMs);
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
    if (!servers.start({kStranger}, QSize(1000, 700), &error))
        return fail(error);
    ThemeHandler::instance();

    // The stranger's first text makes the conversation, which the user opens.
    const QString first = servers.peerSends(kStranger, QStringLiteral("hello, stranger here"));
    if (first.isEmpty())
        return fail(QStringLiteral("the first text did not go"));
    ChatWindow *window = servers.openChat(kStranger);
    if (!window || !runUntil([&] { return window->history()->isMessageShown(first); }, kFloodWaitMs))
        return fail(QStringLiteral("the stranger's chat did not show the first text"));

    Flooder flooder(servers.peerRecord(kStranger), servers.user(), texts);
    flooder.start();
    flooder.signedIn.acquire();
    const qint64 residentBeforeKb = residentKb();
    flooder.peakResidentKb.storeRelease(residentBeforeKb);
    QElapsedTimer clock;
    auto during = std::make_unique<LoopGapMeter>();
    clock.start();
    flooder.go.release();
    const bool shown = runUntil(
        [&] {
            return flooder.written.loadAcquire() == texts && !flooder.lastId.isEmpty()
                && window->history()->isMessageShown(flooder.lastId);
        },
        kFloodWaitMs);
    const qint64 shownMs = clock.elapsed();
    const qint64 duringGapMs = during->longestGapMs();
    during.reset();
    if (!shown)
        return fail(QStringLiteral("the newest of %1 texts was not shown within %2 s").arg(texts).arg(kFloodWaitMs / 1000));
    LoopGapMeter after;
    QElapsedTimer idle;
    idle.start();
    runUntil([&] { return idle.elapsed() >= kAfterMs; }, kAfterMs * 2);
    const qint64 afterGapMs = after.longestGapMs();
    flooder.quit();
    flooder.wait();

    QTextStream out(stdout);
    out << texts << " texts from a stranger into the open chat: the newest shown after " << shownMs
        << " ms; resident size " << residentBeforeKb / 1024 << " MB before, at most "
        << flooder.peakResidentKb.loadAcquire() / 1024 << " MB\n";
    reportGap(out, QStringLiteral("longest stall of the interface while the texts arrive"), duringGapMs);
    reportGap(out, QStringLiteral("longest stall of the interface in the 3 s after"), afterGapMs);
    out << "largest resident size: " << flooder.peakResidentKb.loadAcquire() / 1024 << " MB (aim " << kResidentAimMb
        << " MB, ratio " << QString::number(flooder.peakResidentKb.loadAcquire() / 1024.0 / kResidentAimMb, 'f', 3)
        << ")\n";
    return 0;
}
