// Serves the test web API and sticker server on loopback until interrupted, for trying the
// client by hand:
//   kelvani-testserver [--tls]
// With --tls it makes a throw-away authority and server certificate and prints their
// paths; point the client at the printed URL and pin the printed certificate.
#include "testserver/LandingTestService.h"
#include "testserver/PostFeedbackTestService.h"
#include "testserver/StickerTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestPki.h"
#include "testserver/WebApiTestService.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const bool tls = app.arguments().contains(QStringLiteral("--tls"));
    TestHttpServer server;
    WebApiTestService service(&server);
    TestHttpServer stickerServer;
    StickerTestService stickers(&stickerServer);
    stickers.setUser(service.issuedUsername(), service.issuedToken());
    PostFeedbackTestService feedback(&server, &service);
    bool listening = false;
    if (tls) {
        const TestPki::Identity identity =
                TestPki::instance().server(QStringLiteral("manual-server"), QStringLiteral("manual-ca"));
        if (identity.isNull()) {
            out << "certificates could not be made: " << TestPki::instance().lastError() << '\n';
            return 1;
        }
        listening = server.startTls(identity.certificate, identity.key)
                && stickerServer.startTls(identity.certificate, identity.key);
        out << "pinned certificate (DER): " << identity.derPath << '\n'
            << "authority (DER): " << TestPki::instance().authority(QStringLiteral("manual-ca")).derPath
            << '\n';
    } else {
        listening = server.startPlain() && stickerServer.startPlain();
    }
    if (!listening) {
        out << "cannot listen: " << server.errorString() << '\n';
        return 1;
    }
    // The market's default landing and the category its slides open.
    LandingTestService landing(&server, &service);
    landing.setLanding(QStringLiteral("3"), LandingTestService::sampleLanding(3, server.baseUrl() + "market/"));
    landing.setCategory(QStringLiteral("12"), LandingTestService::sampleCategory(12, server.baseUrl() + "market/tile.png"));
    out << "web API at " << server.baseUrl() << " (KELVANI_WEBAPI_URL)\n"
        << "sticker server at " << stickerServer.baseUrl() << " (KELVANI_STICKER_URL)" << Qt::endl;
    const auto print = [&out](const RecordedRequest &r) {
        out << r.method << ' ' << r.path << ' ' << r.body.size() << " bytes" << Qt::endl;
    };
    QObject::connect(&server, &TestHttpServer::requestReceived, &app, print);
    QObject::connect(&stickerServer, &TestHttpServer::requestReceived, &app, print);
    return app.exec();
}
