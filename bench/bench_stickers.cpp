// 200 sticker image requests through the sticker client's one-at-a-time queue to the local
// test sticker server on loopback, which keeps connections open as HTTP/1.1 servers do:
// over plain HTTP, and over TLS with the pinned certificate as in production. Prints the
// time in all and per request against the aim of 2 s in all, the connections (TLS
// handshakes) the server saw, and the processor time of the whole process (client and test
// server together), which load on a shared machine does not stretch. For comparison, the
// same number of small posts through one pinned handler that keeps its access manager, so
// that its requests go over one kept connection. Each figure is the best of a few rounds.
// The session values and the device id live in Qt's test-mode folders, never in the
// user's own.
#include "network/NetworkHandler.h"
#include "runtime/Globals.h"
#include "stickers/StickerApi.h"
#include "support/PinnedTls.h"
#include "testserver/StickerTestService.h"
#include "testserver/TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

const int kRequests = 200;
const int kRounds = 3;
const double kAimMs = 2000.0;

struct Round {
    double milliseconds = -1;
    double processorMilliseconds = -1;
    int answered = 0;
    int connections = 0;
};

Round runRound(bool tls)
{
    TestHttpServer server;
    StickerTestService service(&server);
    const bool started = tls ? PinnedTls::start(server, QStringLiteral("bench-sticker"), QStringLiteral("bench-root"))
                             : server.startPlain();
    if (!started)
        return {};
    server.setKeepAlive(true);
    qputenv("KELVANI_STICKER_URL", server.baseUrl().toUtf8());
    Globals::setUserName(service.username());
    Globals::setToken(service.token());
    Globals::setHashMethod(QStringLiteral("SHA256"));

    StickerApi api;
    Round round;
    int ended = 0;
    QEventLoop loop;
    QObject::connect(&api, &StickerApi::urlReady, &loop, [&](const StickerUrl &url) {
        round.answered += url.bestUrl().isEmpty() ? 0 : 1;
        if (++ended == kRequests)
            loop.quit();
    });
    QObject::connect(&api, &StickerApi::error, &loop, [&] {
        if (++ended == kRequests)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);

    QElapsedTimer timer;
    const std::clock_t processorStart = std::clock();
    timer.start();
    for (int i = 0; i < kRequests; ++i) {
        MessageStickerInfo sticker;
        sticker.setStickerId(QString::number(i));
        sticker.setStickerPackageId(QStringLiteral("p%1").arg(i % 30 + 1));
        sticker.setStickerVersion(QStringLiteral("1"));
        sticker.setFromUsername(QStringLiteral("u_peer"));
        api.requestStickerUrl(sticker);
    }
    loop.exec();
    round.milliseconds = timer.nsecsElapsed() / 1e6;
    round.processorMilliseconds = double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC;
    round.connections = server.connectionCount();
    return round;
}

// The transport alone: posts of a small JSON body over one kept, pinned connection.
Round runKeptRound()
{
    TestHttpServer server;
    if (!PinnedTls::start(server, QStringLiteral("bench-sticker"), QStringLiteral("bench-root")))
        return {};
    server.setKeepAlive(true);
    server.setRecordBodies(false);
    server.setRoute("/kept/", ScriptedReply::raw("{\"ResultCode\":200}"));
    NetworkHandler handler;
    handler.setKeepAccessManager(true);
    handler.setBaseUrl(server.baseUrl());
    Round round;
    int ended = 0;
    QEventLoop loop;
    const auto next = [&] {
        if (++ended == kRequests)
            loop.quit();
        else
            handler.postRequest(QStringLiteral("kept/"), "{\"StickerID\":\"1\"}");
    };
    QObject::connect(&handler, &NetworkHandlerBase::replyReady, &loop, [&] {
        ++round.answered;
        next();
    });
    QObject::connect(&handler, &NetworkHandlerBase::error, &loop, next);
    QObject::connect(&handler, &NetworkHandlerBase::timeout, &loop, next);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    const std::clock_t processorStart = std::clock();
    timer.start();
    handler.postRequest(QStringLiteral("kept/"), "{\"StickerID\":\"1\"}");
    loop.exec();
    round.milliseconds = timer.nsecsElapsed() / 1e6;
    round.processorMilliseconds = double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC;
    round.connections = server.connectionCount();
    return round;
}

void report(const char *name, Round (*run)(bool), bool tls)
{
    Round best;
    for (int i = 0; i < kRounds; ++i) {
        const Round round = run(tls);
        if (round.milliseconds >= 0 && (best.milliseconds < 0 || round.milliseconds < best.milliseconds))
            best = round;
    }
    if (best.milliseconds < 0) {
        std::printf("%-6s server could not start\n", name);
        return;
    }
    std::printf("%-6s %d requests (%d answered with URLs) over %d connections in %.1f ms: %.2f ms per request; "
                "aim %.0f ms in all, %.2f of the aim; processor time %.1f ms (%.2f ms per request)\n",
                name, kRequests, best.answered, best.connections, best.milliseconds, best.milliseconds / kRequests,
                kAimMs, best.milliseconds / kAimMs, best.processorMilliseconds,
                best.processorMilliseconds / kRequests);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    report("plain", runRound, false);
    report("tls", runRound, true);
    report("kept", [](bool) { return runKeptRound(); }, true);
    std::printf("(kept: one pinned handler keeping its access manager, not the client's way; Qt sends a post's "
                "body apart from its header, with Nagle's algorithm on, so over a kept connection each post "
                "waits for the server's delayed acknowledgement)\n");
    return 0;
}
