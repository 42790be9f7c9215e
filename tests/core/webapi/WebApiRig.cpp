#include "WebApiRig.h"

#include "network/KelvaniNetworkHandler.h"
#include "runtime/SettingsStore.h"
#include "testserver/TestPki.h"
#include "webapi/ApiKeys.h"
#include "webapi/ProcedureHandler.h"
#include "webapi/RestartHook.h"

#include <QDir>
#include <QtTest>

QString resultEvent(ApiProcedure::Type procedure, int code)
{
    return QStringLiteral("result:%1:%2").arg(int(procedure)).arg(code);
}

WebApiRig::WebApiRig(bool tls)
    : service(&server)
{
    if (tls) {
        TestPki &pki = TestPki::instance();
        const TestPki::Identity identity = pki.server(QStringLiteral("webapi"), QStringLiteral("webapi-root"));
        ready = !identity.isNull() && server.startTls(identity.certificate, identity.key);
        qputenv("KELVANI_PINNED_CERTS",
                (identity.derPath + QDir::listSeparator() + pki.authority(QStringLiteral("webapi-root")).derPath)
                        .toUtf8());
        KelvaniNetworkHandler::resetSslConfigTypeForTesting();
    } else {
        ready = server.startPlain();
    }
    qputenv("KELVANI_WEBAPI_URL", server.baseUrl().toUtf8());
    RestartHook::setAction([this] { events.append(QStringLiteral("restart")); });
}

WebApiRig::~WebApiRig()
{
    RestartHook::setAction({});
    qunsetenv("KELVANI_WEBAPI_URL");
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

void WebApiRig::seedSession()
{
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Username, service.issuedUsername());
    settings->setSetting(ApiKeys::Token, service.issuedToken());
    settings->setSetting(ApiKeys::HashMethod, QStringLiteral("SHA256"));
    settings->setSetting(ApiKeys::EncryptionMethod, QStringLiteral("AES256CBC"));
    settings->setSetting(ApiKeys::PhoneNo, QStringLiteral("989120000000"));
}

bool WebApiRig::waitForEvent(const QString &event, int timeoutMs)
{
    return QTest::qWaitFor([this, &event] { return events.contains(event); }, timeoutMs);
}

QStringList WebApiRig::results() const
{
    QStringList found;
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("result:")))
            found.append(event);
    }
    return found;
}
