#pragma once

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

// The local test service standing in for the web API, named as the client's web-API and
// file-server address (and, over TLS, with its certificate pinned) for as long as the rig
// lives.
// Make it before the client objects, so that they pick up the address.
class WebApiServerRig
{
public:
    // Starts the server, plain or over TLS with a pinned test certificate.
    explicit WebApiServerRig(bool tls = false);
    ~WebApiServerRig();
    WebApiServerRig(const WebApiServerRig &) = delete;
    WebApiServerRig &operator=(const WebApiServerRig &) = delete;

    bool isReady() const { return ready; }
    // Puts the signed-in session of the test service into the settings store.
    void seedSession();

    TestHttpServer server;
    WebApiTestService service{&server};

private:
    bool ready = false;
};
