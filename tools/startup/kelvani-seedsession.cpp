// Usage: kelvani-seedsession
//   Writes into the data folder of $HOME the session a completed sign-in leaves behind (user,
//   token and the methods the server chose), so the next start of the program opens the main
//   window, as a signed-in user's start does. The session is a stand-in: any server it is shown
//   to refuses it.
#include "app/ApplicationIdentity.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const QString kUser = QStringLiteral("989120000000");
const QString kStandInToken = QStringLiteral("stand-in-token");
const QString kHashMethod = QStringLiteral("SHA256");
const QString kEncryptionMethod = QStringLiteral("AES256CBC");

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    ApplicationIdentity::apply();
    SettingsStore *store = SettingsStore::instance();
    store->setSetting(ApiKeys::Username, kUser);
    store->setSetting(ApiKeys::Token, kStandInToken);
    store->setSetting(ApiKeys::HashMethod, kHashMethod);
    store->setSetting(ApiKeys::EncryptionMethod, kEncryptionMethod);
    store->setSetting(ApiKeys::PhoneNo, kUser);
    store->saveSettings();
    SettingsStore::deleteInstance();
    std::puts("signed in");
    return 0;
}
