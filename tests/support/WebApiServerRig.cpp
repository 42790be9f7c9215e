#include "support/WebApiServerRig.h"

#include "network/KelvaniNetworkHandler.h"
#include "runtime/SettingsStore.h"
#include "testserver/TestPki.h"
#include "webapi/ApiKeys.h"

#include <QDir>

namespace {

const QString ServerName = QStringLiteral("webapi");
const QString AuthorityName = QStringLiteral("webapi-root");

} // namespace

WebApiServerRig::WebApiServerRig(bool tls)
{
    if (tls) {
        TestPki &pki = TestPki::instance();
        const TestPki::Identity identity = pki.server(ServerName, AuthorityName);
        ready = !identity.isNull() && server.startTls(identity.certificate, identity.key);
        qputenv("KELVANI_PINNED_CERTS",
                (identity.derPath + QDir::listSeparator() + pki.authority(AuthorityName).derPath).toUtf8());
        KelvaniNetworkHandler::resetSslConfigTypeForTesting();
    } else {
        ready = server.startPlain();
    }
    qputenv("KELVANI_WEBAPI_URL", server.baseUrl().toUtf8());
}

WebApiServerRig::~WebApiServerRig()
{
    qunsetenv("KELVANI_WEBAPI_URL");
}

void WebApiServerRig::seedSession()
{
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Username, service.issuedUsername());
    settings->setSetting(ApiKeys::Token, service.issuedToken());
    settings->setSetting(ApiKeys::HashMethod, QStringLiteral("SHA256"));
    settings->setSetting(ApiKeys::EncryptionMethod, QStringLiteral("AES256CBC"));
    settings->setSetting(ApiKeys::PhoneNo, QStringLiteral("989120000000"));
}
