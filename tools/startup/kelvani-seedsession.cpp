// Usage: kelvani-seedsession [--stack <stack file>] [--user <member id> --token <token>]
//   Writes into the data folder of $HOME the session a completed sign-in leaves behind (user,
//   token and the methods the server chose), so the next start of the program opens the main
//   window, as a signed-in user's start does. Without --stack the session is a stand-in: any
//   server it is shown to refuses it. With the local stack's file (stack.json) it is the first
//   demo account's own, which the stack's web API takes. With --user and --token it is that
//   session (one a test web API issued).
#include "app/ApplicationIdentity.h"
#include "runtime/SettingsStore.h"
#include "testserver/LocalStackFile.h"
#include "webapi/ApiKeys.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

const QString kStandInUser = QStringLiteral("989120000000");
const QString kStandInToken = QStringLiteral("stand-in-token");
const QString kHashMethod = QStringLiteral("SHA256");
const QString kEncryptionMethod = QStringLiteral("AES256CBC");

struct Session {
    QString user;
    QString token;
    QString number;
};

// The first account of the stack file; empty when the file holds none.
Session stackSession(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject account = QJsonDocument::fromJson(file.readAll())
                                        .object()
                                        .value(LocalStackFile::kAccounts)
                                        .toArray()
                                        .at(0)
                                        .toObject();
    return {account.value(LocalStackFile::kUsername).toString(), account.value(LocalStackFile::kToken).toString(),
            account.value(LocalStackFile::kNumber).toString()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption stackOption(QStringLiteral("stack"), QStringLiteral("The local stack's file."),
                                         QStringLiteral("file"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("The member id."), QStringLiteral("id"));
    const QCommandLineOption tokenOption(QStringLiteral("token"), QStringLiteral("The session's token."),
                                         QStringLiteral("token"));
    parser.addOption(stackOption);
    parser.addOption(userOption);
    parser.addOption(tokenOption);
    parser.process(application);
    Session session{kStandInUser, kStandInToken, kStandInUser};
    if (parser.isSet(userOption) != parser.isSet(tokenOption)) {
        std::fputs("kelvani-seedsession: --user and --token go together\n", stderr);
        return 1;
    }
    if (parser.isSet(userOption))
        session = {parser.value(userOption), parser.value(tokenOption), kStandInUser};
    if (parser.isSet(stackOption)) {
        session = stackSession(parser.value(stackOption));
        if (session.user.isEmpty() || session.token.isEmpty()) {
            std::fputs("kelvani-seedsession: the stack file names no account\n", stderr);
            return 1;
        }
    }
    ApplicationIdentity::apply();
    SettingsStore *store = SettingsStore::instance();
    store->setSetting(ApiKeys::Username, session.user);
    store->setSetting(ApiKeys::Token, session.token);
    store->setSetting(ApiKeys::HashMethod, kHashMethod);
    store->setSetting(ApiKeys::EncryptionMethod, kEncryptionMethod);
    store->setSetting(ApiKeys::PhoneNo, session.number);
    store->saveSettings();
    SettingsStore::deleteInstance();
    std::puts("signed in");
    return 0;
}
