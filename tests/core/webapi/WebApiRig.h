#pragma once

#include "support/WebApiServerRig.h"
#include "webapi/ApiProcedure.h"

#include <QObject>
#include <QStringList>

class ProcedureHandler;

// A local test server standing in for the web API, with the outcomes of a procedure
// handler recorded in order as short texts: "replyPack", "result:4:200",
// "replyReport:4", "countryPrefix:98", "salamVariables", "knockStart",
// "userDeactivated" and "restart" (a restart of the program was asked for).
class WebApiRig : public QObject, public WebApiServerRig
{
    Q_OBJECT

public:
    explicit WebApiRig(bool tls = false);
    ~WebApiRig() override;

    void watch(ProcedureHandler *handler);
    bool waitForEvent(const QString &event, int timeoutMs = 5000);
    // The events that are results.
    QStringList results() const;

    QStringList events;
};

// "result:<procedure>:<code>"
QString resultEvent(ApiProcedure::Type procedure, int code);
