#pragma once

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"
#include "webapi/ApiProcedure.h"

#include <QObject>
#include <QStringList>

class ProcedureHandler;

// A local test server standing in for the web API, with the outcomes of a procedure
// handler recorded in order as short texts: "replyPack", "result:4:200",
// "replyReport:4", "countryPrefix:98", "salamVariables", "knockStart",
// "userDeactivated" and "restart" (a restart of the program was asked for).
class WebApiRig : public QObject
{
    Q_OBJECT

public:
    // Starts the server (plain, or TLS with a pinned test certificate) and points the
    // client's web-API address at it; handlers made afterwards use it.
    explicit WebApiRig(bool tls = false);
    ~WebApiRig() override;

    bool isReady() const { return ready; }
    void watch(ProcedureHandler *handler);
    // Puts the signed-in session of the test service into the settings store.
    void seedSession();
    bool waitForEvent(const QString &event, int timeoutMs = 5000);
    // The events that are results.
    QStringList results() const;

    TestHttpServer server;
    WebApiTestService service;
    QStringList events;

private:
    bool ready = false;
};

// "result:<procedure>:<code>"
QString resultEvent(ApiProcedure::Type procedure, int code);
