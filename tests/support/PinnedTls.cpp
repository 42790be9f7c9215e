/*
 * Brings a test server up over TLS and points the client's pinned set at the same test certificate
 * and authority through the environment.
 */
#include "support/PinnedTls.h"

#include "network/KelvaniNetworkHandler.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestPki.h"

#include <QDir>

namespace PinnedTls {

bool start(TestHttpServer &server, const QString &serverName, const QString &authorityName)
{
    TestPki &pki = TestPki::instance();
    const TestPki::Identity identity = pki.server(serverName, authorityName);
    const bool started = !identity.isNull() && server.startTls(identity.certificate, identity.key);
    // This runs even when the start failed, so only the return value tells the caller.
    qputenv("KELVANI_PINNED_CERTS",
            (identity.derPath + QDir::listSeparator() + pki.authority(authorityName).derPath).toUtf8());
    KelvaniNetworkHandler::resetSslConfigTypeForTesting();
    return started;
}

} // namespace PinnedTls
