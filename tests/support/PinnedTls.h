#pragma once

#include <QString>

class TestHttpServer;

namespace PinnedTls {

// Starts the server over TLS with a test certificate named `serverName`, issued by the
// test authority `authorityName`, and makes that certificate and authority the client's
// current pinned set (KELVANI_PINNED_CERTS), the current set in use again. False when the
// certificates cannot be made or the server cannot listen.
bool start(TestHttpServer &server, const QString &serverName, const QString &authorityName);

} // namespace PinnedTls
