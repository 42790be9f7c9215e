/*
 * Records what a ProcedureHandler reports as an ordered list of short texts, so that a test can
 * compare or await them. The constructor routes restart requests into the same list, and watch
 * must be called on a handler before it starts work, since earlier signals are not recorded.
 */
#include "WebApiRig.h"

#include "webapi/ProcedureHandler.h"
#include "webapi/RestartHook.h"

#include <QtTest>

QString resultEvent(ApiProcedure::Type procedure, int code)
{
    // The enum is written as its number, so procedure 4 with code 200 gives "result:4:200".
    return QStringLiteral("result:%1:%2").arg(int(procedure)).arg(code);
}

WebApiRig::WebApiRig(bool tls)
    : WebApiServerRig(tls)
{
    RestartHook::setAction([this] { events.append(QStringLiteral("restart")); });
}

WebApiRig::~WebApiRig()
{
    // The stored action captures this rig, so it is cleared while events still exists.
    RestartHook::setAction({});
}

void WebApiRig::watch(ProcedureHandler *handler)
{
    connect(handler, &ProcedureHandler::replyPack, this,
            [this] { events.append(QStringLiteral("replyPack")); });
    connect(handler, &ProcedureHandler::result, this,
            [this](ApiProcedure::Type procedure, int code) { events.append(resultEvent(procedure, code)); });
    connect(handler, &ProcedureHandler::replyReport, this, [this](ApiProcedure::Type procedure) {
        events.append(QStringLiteral("replyReport:%1").arg(int(procedure)));
    });
    connect(handler, &ProcedureHandler::countryPrefix, this,
            [this](const QString &prefix) { events.append(QStringLiteral("countryPrefix:") + prefix); });
    connect(handler, &ProcedureHandler::salamVariables, this,
            [this] { events.append(QStringLiteral("salamVariables")); });
    connect(handler, &ProcedureHandler::knockStart, this,
            [this] { events.append(QStringLiteral("knockStart")); });
    connect(handler, &ProcedureHandler::userDeactivated, this,
            [this] { events.append(QStringLiteral("userDeactivated")); });
}

bool WebApiRig::waitForEvent(const QString &event, int timeoutMs)
{
    // Searches the whole history, so an event recorded before the call succeeds at once. On
    // timeout the answer is false.
    return QTest::qWaitFor([this, &event] { return events.contains(event); }, timeoutMs);
}

QStringList WebApiRig::results() const
{
    QStringList found;
    for (const QString &event : events) {
        // The colon keeps out other events whose text might merely begin with "result".
        if (event.startsWith(QLatin1String("result:")))
            found.append(event);
    }
    return found;
}
