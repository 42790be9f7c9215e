/*
 * Ties a local test server to the environment variables that carry the client's service addresses.
 * The constructor starts the server and then publishes its base URL under both names;
 * seedSession() separately writes credentials to the shared settings store.
 */
#include "support/WebApiServerRig.h"

#include "runtime/SettingsStore.h"
#include "support/PinnedTls.h"
#include "webapi/ApiKeys.h"

namespace {

const QString ServerName = QStringLiteral("webapi");
const QString AuthorityName = QStringLiteral("webapi-root");

} // namespace

WebApiServerRig::WebApiServerRig(bool tls)
{
    ready = tls ? PinnedTls::start(server, ServerName, AuthorityName) : server.startPlain();
    qputenv("KELVANI_WEBAPI_URL", server.baseUrl().toUtf8());
    // The same server plays the file server's upload side when a test adds that service.
    qputenv("KELVANI_FILESERVER_URL", server.baseUrl().toUtf8());
}

WebApiServerRig::~WebApiServerRig()
{
    // Unset, not restored: a value the variable had before the rig was made is gone afterwards.
    qunsetenv("KELVANI_WEBAPI_URL");
    qunsetenv("KELVANI_FILESERVER_URL");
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
