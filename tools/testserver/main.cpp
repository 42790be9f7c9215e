// Serves the test web API and sticker server on loopback until interrupted, for trying the
// client by hand:
//   kelvani-testserver [--tls]
//   kelvani-testserver --stack <stack file>
// With --tls it makes a throw-away authority and server certificate and prints their
// paths; point the client at the printed URL and pin the printed certificate. With --stack
// it serves the local service stack's two demo accounts from the stack file over TLS with
// the authority kept beside it: the second account's number signs in as the second, any
// other number as the first, each sign-in prints its fresh activation code, "salam/" names
// the account's own chat server, each account has the other in its address book, and the
// demo content (LocalStackDemo) is served. Either mode also serves the address book,
// uploads, the conversation list, the chat archives, groups, channels and bots.
#include "testserver/BotTestService.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ChatBackgroundTestService.h"
#include "testserver/ConversationFeed.h"
#include "testserver/ContactsTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/FileUploadTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/KeptServerState.h"
#include "testserver/LandingTestService.h"
#include "testserver/LocalStackDemo.h"
#include "testserver/LocalStackFile.h"
#include "testserver/PostFeedbackTestService.h"
#include "testserver/ServiceNotices.h"
#include "testserver/StackWebSite.h"
#include "testserver/StickerTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestPki.h"
#include "testserver/UpdateTestService.h"
#include "testserver/UserListTestService.h"
#include "testserver/WebApiTestService.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QHash>
#include <QTextStream>

#include <memory>

namespace {

const QString kStackOption = QStringLiteral("--stack");
const QByteArray kUserListPath = QByteArrayLiteral("/GAPI/user/getlist/");
// A request of the same kind and account sooner than this after the last is a poll.
constexpr qint64 kPollMs = 10000;

// The stack file's demo accounts made the service's: the first as the issued user, the
// second as another account; each in the other's address book under its display name.
bool serveStack(const QJsonObject &stack, WebApiTestService &service, ContactsTestService &contacts,
                QTextStream &out)
{
    const QJsonArray accounts = stack.value(LocalStackFile::kAccounts).toArray();
    if (accounts.size() != 2) {
        out << "the stack file names no two accounts" << Qt::endl;
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        const QJsonObject account = accounts.at(i).toObject();
        const QJsonObject other = accounts.at(1 - i).toObject();
        const QString username = account.value(LocalStackFile::kUsername).toString();
        const QString token = account.value(LocalStackFile::kToken).toString();
        const QString number = account.value(LocalStackFile::kNumber).toString();
        const QJsonArray chatServers{account.value(LocalStackFile::kChatServer).toObject()};
        if (i == 0) {
            service.setUsername(username);
            service.setToken(token);
            service.setChatServers(chatServers);
        } else {
            service.addAccount(number, username, token, chatServers);
            out << LocalStackFile::kSecondLine << number << Qt::endl;
        }
        contacts.addUser(username, number, account.value(LocalStackFile::kNickname).toString());
        contacts.addBookEntry(other.value(LocalStackFile::kNumber).toString(),
                              other.value(LocalStackFile::kNickname).toString(), i == 0 ? QString() : username);
    }
    service.setFreshPinCodes(true);
    QObject::connect(&service, &WebApiTestService::pinCodeIssued, &service,
                     [&out](const QString &number, const QString &code) {
                         out << LocalStackFile::kCodeLine << number << ": " << code << Qt::endl;
                     });
    return true;
}

// The services' parts of the state the stack keeps between runs, by name.
void keepState(KeptServerState &kept, WebApiTestService &service, ContactsTestService &contacts, GroupsTestService &groups,
               ChannelTestService &channels, ConversationListTestService &conversations, PostFeedbackTestService &feedback,
               FileUploadTestService &uploads)
{
    const auto part = [&kept](const char *name, auto &keeper) {
        kept.add({QLatin1String(name), [&keeper] { return keeper.keptState(); },
                  [&keeper](const QJsonObject &state) { return keeper.restoreKeptState(state); }});
    };
    part("sessions", service);
    part("profiles", contacts);
    part("groups", groups);
    part("channels", channels);
    part("conversations", conversations);
    part("polls", feedback);
    part("files", uploads);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    const int stackAt = arguments.indexOf(kStackOption);
    const QJsonObject stack = stackAt > 0 ? LocalStackFile::read(arguments.value(stackAt + 1)) : QJsonObject();
    if (stackAt > 0 && stack.isEmpty()) {
        out << "no stack file at " << arguments.value(stackAt + 1) << Qt::endl;
        return 1;
    }
    const bool tls = arguments.contains(QStringLiteral("--tls")) || stackAt > 0;
    TestHttpServer server;
    WebApiTestService service(&server);
    ContactsTestService contacts(&server, &service);
    FileUploadTestService uploads(&server, &service);
    // The conversation list and the chat archives hold the demo content in the stack mode,
    // and what the accounts wrote as the chat server recorded it.
    ConversationListTestService conversations(&server, &service);
    ChatArchiveTestService archive(&server, &service);
    GroupsTestService groups(&server, &service);
    ChannelTestService channels(&server, &service);
    channels.setProfiles([&contacts](const QString &username) { return contacts.profileOf(username); });
    UserListTestService userList(&server, &service, &groups, &channels);
    BotTestService bots(&server, &service);
    ChatBackgroundTestService backgrounds(&server);
    if (!stack.isEmpty() && !serveStack(stack, service, contacts, out))
        return 1;
    TestHttpServer stickerServer;
    StickerTestService stickers(&stickerServer);
    stickers.setUser(service.issuedUsername(), service.issuedToken());
    for (const QJsonValue &account : stack.value(LocalStackFile::kAccounts).toArray())
        stickers.addUser(account.toObject().value(LocalStackFile::kUsername).toString(),
                         account.toObject().value(LocalStackFile::kToken).toString());
    PostFeedbackTestService feedback(&server, &service);
    // The stack names its ports ahead, so that its clients can start before the server does.
    server.setListenPort(quint16(stack.value(LocalStackFile::kWebPort).toInt()));
    stickerServer.setListenPort(quint16(stack.value(LocalStackFile::kStickerPort).toInt()));
    bool listening = false;
    if (tls) {
        // The stack's authority is kept in its folder, so that a client's pinned set stays
        // good between runs; otherwise it lives as long as the process.
        const std::unique_ptr<TestPki> keptPki =
                stack.isEmpty() ? nullptr : std::make_unique<TestPki>(stack.value(LocalStackFile::kPkiFolder).toString());
        TestPki &pki = keptPki ? *keptPki : TestPki::instance();
        const QString serverName = keptPki ? LocalStackFile::kServerIdentity : QStringLiteral("manual-server");
        const QString authorityName = keptPki ? LocalStackFile::kAuthorityIdentity : QStringLiteral("manual-ca");
        const TestPki::Identity identity = pki.server(serverName, authorityName);
        if (identity.isNull()) {
            out << "certificates could not be made: " << pki.lastError() << '\n';
            return 1;
        }
        listening = server.startTls(identity.certificate, identity.key)
                && stickerServer.startTls(identity.certificate, identity.key);
        out << LocalStackFile::kPinnedLine << identity.derPath << '\n'
            << LocalStackFile::kAuthorityLine << pki.authority(authorityName).derPath << '\n';
    } else {
        listening = server.startPlain() && stickerServer.startPlain();
    }
    if (!listening) {
        out << "cannot listen: " << server.errorString() << '\n';
        return 1;
    }
    LandingTestService landing(&server, &service);
    std::unique_ptr<KeptServerState> kept;
    std::unique_ptr<ConversationFeed> feed;
    std::unique_ptr<ServiceNotices> notices;
    // The stack's client opens the service's web pages on this server.
    std::unique_ptr<StackWebSite> webSite = stack.isEmpty() ? nullptr : std::make_unique<StackWebSite>(&server, &channels);
    // The update check finds this build the newest, as the service tells a current client.
    UpdateTestService updates(&server);
    if (!stack.isEmpty()) {
        const QString version = QStringLiteral(KELVANI_VERSION);
        updates.setDescription(version, false, QString(), version);
    }
    if (stack.isEmpty()) {
        // A sample landing and the category its slides open.
        landing.setLanding(QStringLiteral("3"), LandingTestService::sampleLanding(3, server.baseUrl() + "market/"));
        landing.setCategory(QStringLiteral("12"), LandingTestService::sampleCategory(12, server.baseUrl() + "market/tile.png"));
    } else {
        LocalStackDemo::Services services;
        services.web = &server;
        services.stickerServer = &stickerServer;
        services.service = &service;
        services.groups = &groups;
        services.channels = &channels;
        services.conversations = &conversations;
        services.archive = &archive;
        services.files = &uploads;
        services.feedback = &feedback;
        services.landing = &landing;
        services.stickers = &stickers;
        services.backgrounds = &backgrounds;
        services.bots = &bots;
        services.contacts = &contacts;
        const QJsonArray accounts = stack.value(LocalStackFile::kAccounts).toArray();
        const QJsonObject chatServer = accounts.at(0).toObject().value(LocalStackFile::kChatServer).toObject();
        LocalStackDemo::Accounts names;
        names.first = accounts.at(0).toObject().value(LocalStackFile::kUsername).toString();
        names.second = accounts.at(1).toObject().value(LocalStackFile::kUsername).toString();
        names.chatHost = chatServer.value(QStringLiteral("Hostname")).toString();
        names.groupHost = chatServer.value(QStringLiteral("GroupHostname")).toString();
        names.botHost = stack.value(LocalStackFile::kBotHost).toString();
        // The members' profiles in the group carry the names the accounts go by.
        for (const QJsonValue &account : accounts) {
            groups.setNickname(account.toObject().value(LocalStackFile::kUsername).toString(),
                               account.toObject().value(LocalStackFile::kNickname).toString());
        }
        QString missing;
        const QDate firstDay = QDate::fromString(stack.value(LocalStackFile::kDemoDay).toString(), Qt::ISODate);
        if (!LocalStackDemo::serve(services, names, firstDay, &missing)) {
            out << "the demo content is incomplete: " << missing << Qt::endl;
            return 1;
        }
        // What the accounts did in earlier runs, in place of the demo as it was served, and
        // what they wrote, as the chat server routed it.
        uploads.setKeptFolder(stack.value(LocalStackFile::kServerFiles).toString());
        kept = std::make_unique<KeptServerState>(stack.value(LocalStackFile::kServerState).toString());
        keepState(*kept, service, contacts, groups, channels, conversations, feedback, uploads);
        QString error;
        if (!kept->restore(&error)) {
            out << "the kept state is refused: " << error << " (start the stack with --fresh to begin anew)" << Qt::endl;
            return 1;
        }
        feed = std::make_unique<ConversationFeed>(stack.value(LocalStackFile::kChatRecord).toString(),
                                                  ConversationFeed::Hosts{names.chatHost, names.groupHost, names.botHost},
                                                  &archive, &conversations, &groups, &channels);
        archive.setBeforeAnswer([&feed] { feed->readOn(); });
        conversations.setBeforeAnswer([&feed] { feed->readOn(); });
        groups.setMembersChanged([&feed](const QString &id, const QStringList &gone) { feed->groupChanged(id, gone); });
        notices = std::make_unique<ServiceNotices>(stack.value(LocalStackFile::kServiceNotices).toString(), names.chatHost);
        groups.setInvited([&notices, &out](const QString &id, const QString &username, const QString &role) {
            if (!notices->invite(id, username, role))
                out << "the invitation to " << id << " could not be told to " << username << Qt::endl;
        });
        channels.setPosted([&notices, &out](const QString &id, const QString &follower, const QJsonObject &post) {
            if (!notices->post(id, follower, post))
                out << "a post of " << id << " could not be routed to " << follower << Qt::endl;
        });
        channels.setChanged([&feed](const QString &id, const QStringList &gone) { feed->channelChanged(id, gone); });
        feed->readOn();
        QObject::connect(&server, &TestHttpServer::requestAnswered, &app, [&kept, &out] {
            if (!kept->save())
                out << "the test server's state could not be written" << Qt::endl;
        });
    }
    out << LocalStackFile::kWebApiLine << server.baseUrl() << " (KELVANI_WEBAPI_URL)\n"
        << LocalStackFile::kStickerLine << stickerServer.baseUrl() << " (KELVANI_STICKER_URL)" << Qt::endl;
    // An account's user list asked again within moments is a poll (the answering peer asks
    // which groups it is in every few seconds): written once, not every time, so that the log
    // keeps what a user did.
    QHash<QString, qint64> lastUserList;
    const auto print = [&out, &lastUserList](const RecordedRequest &r) {
        if (r.path == kUserListPath) {
            qint64 &last = lastUserList[r.json().value(QStringLiteral("Username")).toString()];
            const bool poll = last > 0 && r.receivedAtMs - last < kPollMs;
            last = r.receivedAtMs;
            if (poll)
                return;
        }
        out << r.method << ' ' << r.path << ' ' << r.body.size() << " bytes" << Qt::endl;
    };
    QObject::connect(&server, &TestHttpServer::requestReceived, &app, print);
    QObject::connect(&stickerServer, &TestHttpServer::requestReceived, &app, print);
    out << LocalStackFile::kReadyLine << Qt::endl;
    return app.exec();
}
