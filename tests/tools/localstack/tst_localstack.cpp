#include "localstack/LocalStack.h"
#include "localstack/PortReservation.h"
#include "localstack/ProsodyRig.h"
#include "model/control/SeenMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "network/KelvaniNetworkHandler.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "support/CoreOnServers.h"
#include "support/TestSupport.h"
#include "testserver/LocalStackDemo.h"
#include "testserver/LocalStackFile.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiProcedure.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "webapi/WebApiMetaTypes.h"
#include "xmpp/ServerInfo.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <signal.h>

namespace {

const int kWaitMs = 20000;

QString setting(const QString &key)
{
    QString value;
    SettingsStore::instance()->getSetting(key, value);
    return value;
}

bool alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// The values at a path of keys ("*" for every element of an array), joined by commas.
QString valuesAt(const QJsonValue &value, const QStringList &path)
{
    if (path.isEmpty())
        return value.isString() ? value.toString() : QString::number(value.toDouble());
    if (path.first() == QLatin1String("#"))
        return QString::number(value.toArray().size());
    if (path.first() != QLatin1String("*"))
        return valuesAt(value.toObject().value(path.first()), path.mid(1));
    QStringList values;
    for (const QJsonValue &element : value.toArray())
        values << valuesAt(element, path.mid(1));
    values.sort();
    return values.join(QLatin1Char(','));
}

QJsonObject accountRecord(const QString &folder, int index)
{
    return LocalStackFile::read(folder + QLatin1Char('/') + LocalStackFile::kFileName)
            .value(LocalStackFile::kAccounts).toArray().at(index).toObject();
}

// Writes a shell script the owner may run; false when it cannot.
bool writeScript(const QString &path, const QString &text)
{
    QFile script(path);
    return script.open(QIODevice::WriteOnly) && script.write(text.toUtf8()) >= 0 && script.flush()
           && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The ids of the running processes whose command line names `folder`: the programs of a
// stack kept there.
QStringList programsOf(const QString &folder)
{
    QStringList found;
    const QStringList running = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : running) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(QFile::encodeName(folder)))
            found << entry;
    }
    return found;
}

// The account's chat-server record with its password in the clear, as the stack file holds it.
QJsonObject chatServerRecord(const QJsonObject &account)
{
    QJsonObject record = account.value(LocalStackFile::kChatServer).toObject();
    record.insert(QStringLiteral("EncryptionMode"), QStringLiteral("plain"));
    return record;
}

} // namespace

// The local service stack as the launcher and the end-to-end test start it: prosody, the
// test server's stack mode and the answering peer as child processes in one kept folder.
class tst_LocalStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void environmentPointsOnlyAtTheStack();
    void theWebSitesPagesAreTheStacks_data();
    void theWebSitesPagesAreTheStacks();
    void theUpdateCheckFindsThisBuildTheNewest();
    void signInPicksTheAccountByNumber_data();
    void signInPicksTheAccountByNumber();
    void demoContentIsServed_data();
    void demoContentIsServed();
    void everyNameTheDemoMentionsIsFound();
    void peerEchoesAndMarksSeen();
    void aReadNamingItsNewestLeavesNoneUnread();
    void peerAndBotAnswer_data();
    void peerAndBotAnswer();
    void botsAnswerBesideASecondClient();
    void thePeersPollIsLoggedOnce();
    void whatIsWrittenIsInTheArchives_data();
    void whatIsWrittenIsInTheArchives();
    void thePeerAnswersInAGroupItIsAddedTo();
    void aChannelWithoutPostsIsListedByItsStart();
    void aThirdAccountsRoomTextIsNeitherKeptNorEchoed();
    void whatIsDoneStaysAfterARestart_data();
    void whatIsDoneStaysAfterARestart();
    void aMessageIsAnsweredOnceAlsoAfterARestart_data();
    void aMessageIsAnsweredOnceAlsoAfterARestart();
    void stopEndsEveryChildAndARestartKeepsTheSecrets();
    void aLaterRunOnTheFolderKeepsTheChatServersAddress();
    void accountsWrittenByTheRigSignIn_data();
    void accountsWrittenByTheRigSignIn();
    void aFailedBackgroundStartIsReportedAndLeavesNothing();
    void theLauncherRestartsAClientInsideTheStack();
    void aKilledLauncherLeavesNoProgramOfItsStack();
    void portsAreKeptForTheirServers();
    void aPortWantedAgainIsHadWhileItsConnectionsWait();

private:
    // This process's service addresses and certificates become the running stack's.
    void pointAtTheStack();
    // A GET of `url` over the stack's TLS, trusting its authority, once it finished (null
    // when nothing came in time).
    std::unique_ptr<QNetworkReply> fetch(QNetworkAccessManager &network, const QUrl &url);
    // The reply to a procedure signed by the account (0: the first, 1: the second), as its
    // client would send it, with its result under "ResultCode"; empty when none came.
    QJsonObject replyTo(int procedure, const QVariantMap &inputs, int account = 0);
    // The send times of the demo chat's newest page.
    QList<qint64> demoChatTimes();
    // Stops the stack and starts it again on its folder, with the answering peer.
    bool restart();
    // The values a reply holds at each path ("a/b;c", see valuesAt), joined by ";".
    static QString valuesOf(const QJsonObject &reply, const QString &paths);
    // Signs the first account in on the chat server, in the demo group's room too.
    bool signInToTheGroup(ChatPeer &me);
    // The state digit of an own message in the chat with `partner`'s newest page.
    QString ownState(const QString &partner, const QString &messageId);

    QTemporaryDir m_sandbox{QStringLiteral("/tmp/kelvani-stack-test-XXXXXX")};
    std::unique_ptr<LocalStack> m_stack;
    // A server of its own for the accounts the rig writes.
    ProsodyRig m_rig;
    int m_writtenAccounts = 0;
};

void tst_LocalStack::initTestCase()
{
    registerWebApiMetaTypes();
    QVERIFY(m_sandbox.isValid());
    // Run as root, prosody's user must be able to pass through to its part of the folder.
    QFile::setPermissions(m_sandbox.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    m_stack = std::make_unique<LocalStack>(m_sandbox.filePath(QStringLiteral("stack")));
    QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    pointAtTheStack();
}

std::unique_ptr<QNetworkReply> tst_LocalStack::fetch(QNetworkAccessManager &network, const QUrl &url)
{
    const QProcessEnvironment environment = m_stack->clientEnvironment(LocalStack::First);
    QFile authority(environment.value(QLatin1String(ServiceEndpoints::kFileServerAuthoritiesVariable)));
    if (!authority.open(QIODevice::ReadOnly))
        return nullptr;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + QSslCertificate::fromData(authority.readAll(), QSsl::Der));
    request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(kWaitMs))
        return nullptr;
    return reply;
}

void tst_LocalStack::pointAtTheStack()
{
    // The web API road of this process goes to the stack, as a client's would.
    const QProcessEnvironment environment = m_stack->clientEnvironment(LocalStack::First);
    for (const QString &name : environment.keys()) {
        if (name.startsWith(QLatin1String("KELVANI_")))
            qputenv(name.toLatin1().constData(), environment.value(name).toUtf8());
    }
    KelvaniNetworkHandler::resetSslConfigTypeForTesting();
}

void tst_LocalStack::cleanupTestCase()
{
    m_stack.reset();
}

void tst_LocalStack::environmentPointsOnlyAtTheStack()
{
    const QString folder = m_stack->folder();
    QCOMPARE(QFileInfo(folder + QLatin1Char('/') + LocalStackFile::kFileName).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    const QProcessEnvironment first = m_stack->clientEnvironment(LocalStack::First);
    const QProcessEnvironment second = m_stack->clientEnvironment(LocalStack::Second);
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        QVERIFY2(first.value(QLatin1String(name)).startsWith(folder + QLatin1Char('/')), name);
        QVERIFY2(first.value(QLatin1String(name)) != second.value(QLatin1String(name)), name);
    }
    for (const char *name : {ServiceEndpoints::kWebApiUrlVariable, ServiceEndpoints::kStickerUrlVariable,
                             ServiceEndpoints::kFileServerUrlVariable, ServiceEndpoints::kUpdateUrlVariable,
                             ServiceEndpoints::kDownloadSiteVariable, ServiceEndpoints::kWebSiteVariable,
                             ServiceEndpoints::kStorageUrlVariable,
                             "KELVANI_CRASH_REPORT_URL"}) {
        const QUrl url(first.value(QLatin1String(name)));
        QVERIFY2(url.scheme() == QLatin1String("https"), name);
        QVERIFY2(url.host() == QLatin1String("localhost") || url.host() == QLatin1String("127.0.0.1"), name);
    }
    for (const char *name : {ServiceEndpoints::kCurrentSetVariable, ServiceEndpoints::kChatServerCertVariable,
                             ServiceEndpoints::kFileServerAuthoritiesVariable}) {
        for (const QString &file : first.value(QLatin1String(name)).split(QDir::listSeparator()))
            QVERIFY2(file.startsWith(folder + QLatin1Char('/')) && QFile::exists(file), name);
    }
}

void tst_LocalStack::theWebSitesPagesAreTheStacks_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a channel's page by its link") << "channel/demo_tips" << 200 << QString::fromUtf8("نکته‌های روز · Daily Tips");
    QTest::newRow("a channel the stack does not hold") << "channel/elsewhere" << 404 << "local stack";
    QTest::newRow("the terms") << "terms?fa" << 200 << "local stack";
    QTest::newRow("the download page") << "dl" << 200 << "./run.sh";
}

// What the client opens on the service's web site (a channel's page, the terms, the
// download page) is a page of the stack's own, over its TLS with its authority.
void tst_LocalStack::theWebSitesPagesAreTheStacks()
{
    QFETCH(QString, page);
    QFETCH(int, status);
    QFETCH(QString, shown);
    const QProcessEnvironment environment = m_stack->clientEnvironment(LocalStack::First);
    const QUrl site(environment.value(QLatin1String(ServiceEndpoints::kWebSiteVariable)));
    QNetworkAccessManager network;
    const std::unique_ptr<QNetworkReply> reply = fetch(network, site.resolved(QUrl(page)));
    QVERIFY(reply);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/html")));
    const QString body = QString::fromUtf8(reply->readAll());
    QVERIFY2(body.contains(shown), qPrintable(body));
}

// The client's update check asks the stack's server, which answers as the service does
// when this build is the newest: no update, checked again an hour later. It answered 404,
// and the client asked again and warned of it in its log every minute.
void tst_LocalStack::theUpdateCheckFindsThisBuildTheNewest()
{
    const QProcessEnvironment environment = m_stack->clientEnvironment(LocalStack::First);
    const QUrl base(environment.value(QLatin1String(ServiceEndpoints::kUpdateUrlVariable)));
    QNetworkAccessManager network;
    const std::unique_ptr<QNetworkReply> reply = fetch(network, base.resolved(QUrl(QStringLiteral("appUpdate.Info"))));
    QVERIFY(reply);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QJsonObject description = QJsonDocument::fromJson(reply->readAll()).object();
    QCOMPARE(description.value(QStringLiteral("AppVersion")).toString(), QStringLiteral(KELVANI_VERSION));
    QCOMPARE(description.value(QStringLiteral("WebSiteAppVersion")).toString(), QStringLiteral(KELVANI_VERSION));
    QCOMPARE(description.value(QStringLiteral("ForceUpdate")), QJsonValue(false));
    QVERIFY(description.value(QStringLiteral("UpdateDescription")).isString());
}

void tst_LocalStack::signInPicksTheAccountByNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("account");
    QTest::newRow("the second account's number") << LocalStack::number(LocalStack::Second) << 1;
    QTest::newRow("any other number") << QStringLiteral("989351234567") << 0;
}

void tst_LocalStack::signInPicksTheAccountByNumber()
{
    QFETCH(QString, number);
    QFETCH(int, account);
    const QJsonObject expected = accountRecord(m_stack->folder(), account);
    QSignalSpy codes(m_stack.get(), &LocalStack::activationCodePrinted);
    KelvaniWebApi api;
    QSignalSpy reports(api.handler(), &ProcedureHandler::replyReport);
    QSignalSpy results(api.handler(), &ProcedureHandler::result);

    api.startRegistration(number);
    QVERIFY(codes.wait(kWaitMs));
    // The code is printed as the request arrives; the client asks for it once the reply is in.
    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), kWaitMs);
    QCOMPARE(results.constFirst().at(1).toInt(), 200);
    QCOMPARE(codes.constFirst().at(0).toString(), number);
    const QString code = codes.constFirst().at(1).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{5}$")).match(code).hasMatch(), qPrintable(code));
    api.startActivation(code);
    QTRY_COMPARE_WITH_TIMEOUT(setting(ApiKeys::Token), expected.value(LocalStackFile::kToken).toString(), kWaitMs);
    QCOMPARE(setting(ApiKeys::Username), expected.value(LocalStackFile::kUsername).toString());

    // "Salam" names the prosody of the stack with this account, its password encrypted.
    reports.clear();
    api.startSalam();
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), kWaitMs);
    const QJsonObject server = reports.constLast().at(1).toJsonObject().value(QStringLiteral("Servers")).toArray().at(0).toObject();
    const QJsonObject chat = expected.value(LocalStackFile::kChatServer).toObject();
    QCOMPARE(server.value(QStringLiteral("Username")), chat.value(QStringLiteral("Username")));
    QCOMPARE(server.value(QStringLiteral("PortNo")), chat.value(QStringLiteral("PortNo")));
    QCOMPARE(server.value(QStringLiteral("ServerAddress")).toString(), QStringLiteral("127.0.0.1"));
    QVERIFY(server.value(QStringLiteral("Password")) != chat.value(QStringLiteral("Password")));

    // The device just signed in is the account's current session, named by its system and
    // program.
    reports.clear();
    api.handler()->start(ApiProcedure::ActiveSessions);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), kWaitMs);
    const QJsonArray sessions = reports.constLast().at(1).toJsonObject().value(QStringLiteral("Sessions")).toArray();
    QVERIFY(!sessions.isEmpty());
    const QJsonObject current = sessions.last().toObject();
    QCOMPARE(current.value(QStringLiteral("OnlineStatus")).toString(), QStringLiteral("1"));
    QCOMPARE(current.value(QStringLiteral("Id")).toString(), setting(ApiKeys::DeviceId));
    QCOMPARE(current.value(QStringLiteral("Platform")).toString(), QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion());
    QVERIFY(current.value(QStringLiteral("Model")).toString().contains(Globals::appVersion()));
    for (int i = 0; i + 1 < sessions.size(); ++i)
        QCOMPARE(sessions.at(i).toObject().value(QStringLiteral("OnlineStatus")).toString(), QStringLiteral("0"));

    // The address book holds the other account under its display name.
    reports.clear();
    api.handler()->start(ApiProcedure::SyncGet);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), kWaitMs);
    const QJsonArray contacts = reports.constLast().at(1).toJsonObject().value(QStringLiteral("Contacts")).toArray();
    QCOMPARE(contacts.size(), 1);
    const QJsonObject other = accountRecord(m_stack->folder(), 1 - account);
    QCOMPARE(contacts.at(0).toObject().value(QStringLiteral("Username")), other.value(LocalStackFile::kUsername));
    QCOMPARE(contacts.at(0).toObject().value(QStringLiteral("Name")), other.value(LocalStackFile::kNickname));
    QCOMPARE(contacts.at(0).toObject().value(QStringLiteral("IsRegistered")).toString(), QStringLiteral("1"));
}

void tst_LocalStack::demoContentIsServed_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QVariantMap>("inputs");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString second = QStringLiteral("u_demo_second");
    QTest::newRow("the group and the channels the first account follows")
            << int(ApiProcedure::UserList) << QVariantMap() << "PrivateGroups/*/GroupJID;Channels/*/ChannelID"
            << "g_demo_friends;demo_news,demo_tips";
    QTest::newRow("the roles in them") << int(ApiProcedure::UserList) << QVariantMap()
                                       << "PrivateGroups/*/MyRole;Channels/*/MyRole" << "ADMIN;MEMBER,OWNER";
    QTest::newRow("the conversation list") << int(ApiProcedure::ConversationList) << QVariantMap()
                                           << "Conversations/*/Type" << "BOT,CHANNEL,CHANNEL,GROUP,USER";
    QTest::newRow("the chat's newest page and more") << int(ApiProcedure::UserChatArchive)
                                                     << QVariantMap{{"UserId", second}, {"Count", 30}, {"MessageId", ""}}
                                                     << "Messages/#;MoreMessagesExists" << "30;1";
    QTest::newRow("the group's newest page and more")
            << int(ApiProcedure::GroupArchive) << QVariantMap{{"GroupId", "g_demo_friends"}, {"Count", "20"}, {"MessageId", ""}}
            << "Messages/#;MoreMessagesExists" << "20;1";
    QTest::newRow("the channel's posts, a poll and a photo among them")
            << int(ApiProcedure::ChannelArchive)
            << QVariantMap{{"ChannelID", "demo_news"}, {"Offset", ""}, {"Count", "30"}, {"MessageID", ""}}
            << "Messages/#;Messages/*/MINOR_TYPE" << "23;FILE,POLL," + QString("TEXT,").repeated(21).chopped(1);
    QTest::newRow("a channel's followers by their names and roles")
            << int(ApiProcedure::ChannelGetMembers)
            << QVariantMap{{"ChannelID", "demo_tips"}, {"Offset", "0"}, {"Count", "20"}, {"ChannelMemberType", "0"}}
            << "Members/*/Nickname;Members/*/Role" << QString::fromUtf8("Sara (demo),ناشر نمونه · Demo Publisher;MEMBER,OWNER");
    QTest::newRow("the market's landing") << int(ApiProcedure::GetLanding) << QVariantMap{{"Landing_ID", "0"}}
                                          << "Rows/*/ty" << "BANNER,CATEGORY,SLIDER";
    QTest::newRow("the sticker store's landing") << int(ApiProcedure::GetLanding) << QVariantMap{{"Landing_ID", "3"}}
                                                 << "Rows/*/Items/#" << "1,2,2";
    QTest::newRow("a channel of the market found") << int(ApiProcedure::Lookup) << QVariantMap{{"Key", "demo_travel"}}
                                                   << "Type;MetaData/ID" << "CHANNEL_DATA;demo_travel";
    QTest::newRow("a sticker package found") << int(ApiProcedure::Lookup) << QVariantMap{{"Key", "1001"}}
                                             << "Type;MetaData/ID" << "STICKER_PACKAGE_DATA;1001";
    QTest::newRow("the bot") << int(ApiProcedure::BotGetData) << QVariantMap{{"BotID", "helper"}}
                             << "BotData/ID;BotData/Name" << "helper;دستیار · Helper";
    QTest::newRow("the support row's bot found") << int(ApiProcedure::Lookup) << QVariantMap{{"Key", "support"}}
                                                 << "Type;MetaData/ID;MetaData/Name"
                                                 << QString::fromUtf8("BOT_DATA;support;پشتیبانی · Support");
}

QJsonObject tst_LocalStack::replyTo(int procedure, const QVariantMap &inputs, int account)
{
    const QJsonObject signer = accountRecord(m_stack->folder(), account);
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Username, signer.value(LocalStackFile::kUsername).toString());
    settings->setSetting(ApiKeys::Token, signer.value(LocalStackFile::kToken).toString());
    settings->setSetting(ApiKeys::HashMethod, QStringLiteral("SHA256"));
    settings->setSetting(ApiKeys::PhoneNo, signer.value(LocalStackFile::kNumber).toString());
    KelvaniWebApi api;
    QSignalSpy reports(api.handler(), &ProcedureHandler::replyReport);
    QSignalSpy results(api.handler(), &ProcedureHandler::result);
    QHash<QString, QJsonValue> values;
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        values.insert(it.key(), QJsonValue::fromVariant(it.value()));
    api.handler()->start(ApiProcedure::Type(procedure), values);
    if (!QTest::qWaitFor([&] { return !results.isEmpty(); }, kWaitMs))
        return QJsonObject();
    QJsonObject reply = reports.isEmpty() ? QJsonObject() : reports.constFirst().at(1).toJsonObject();
    reply.insert(QStringLiteral("ResultCode"), results.constFirst().at(1).toInt());
    return reply;
}

QList<qint64> tst_LocalStack::demoChatTimes()
{
    const QJsonObject page = replyTo(ApiProcedure::UserChatArchive, {{QStringLiteral("UserId"), m_stack->username(LocalStack::Second)},
                                                                     {QStringLiteral("Count"), 30},
                                                                     {QStringLiteral("MessageId"), QString()}});
    QList<qint64> times;
    for (const QJsonValue &item : page.value(QStringLiteral("Messages")).toArray())
        times << qint64(item.toObject().value(QStringLiteral("M")).toObject().value(QStringLiteral("SEND_TIME_IN_GMT")).toDouble());
    return times;
}

// The stack serves its demo content to the first account as the service would: each
// procedure a screen asks for answers what the data file names.
void tst_LocalStack::demoContentIsServed()
{
    QFETCH(int, procedure);
    QFETCH(QVariantMap, inputs);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QJsonObject reply = replyTo(procedure, inputs);
    QVERIFY(!reply.isEmpty());
    QStringList found;
    for (const QString &keys : path.split(QLatin1Char(';')))
        found << valuesAt(reply, keys.split(QLatin1Char('/')));
    QCOMPARE(found.join(QLatin1Char(';')), expected);
}

// A name the demo's texts mention after "@" (a tip that says how to open a channel by its
// name, say) is a link whose lookup finds what it names.
void tst_LocalStack::everyNameTheDemoMentionsIsFound()
{
    const QJsonObject demo = LocalStackDemo::data();
    QStringList texts;
    for (const QJsonValue &channel : demo.value(QStringLiteral("channels")).toArray()) {
        for (const QJsonValue &post : channel.toObject().value(QStringLiteral("posts")).toArray())
            texts << post.toObject().value(QStringLiteral("text")).toString();
    }
    for (const QJsonValue &message : demo.value(QStringLiteral("chat")).toArray())
        texts << message.toObject().value(QStringLiteral("text")).toString();
    static const QRegularExpression mention(QStringLiteral("@([A-Za-z_0-9.]+)"));
    QStringList names;
    for (const QString &text : qAsConst(texts)) {
        for (auto it = mention.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
    }
    QVERIFY(!names.isEmpty());
    for (const QString &name : qAsConst(names)) {
        const QJsonObject found = replyTo(ApiProcedure::Lookup, {{QStringLiteral("Key"), name}});
        QVERIFY2(!found.value(QStringLiteral("Type")).toString().isEmpty(), qPrintable(name));
    }
}

void tst_LocalStack::peerEchoesAndMarksSeen()
{
    QStringList peerLines;
    // The peer goes on printing after this test: the connection ends with it.
    QObject scope;
    connect(m_stack.get(), &LocalStack::peerLine, &scope, [&peerLines](const QString &line) { peerLines << line; });
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    ServerInfo info;
    QVERIFY(info.fromJson(chatServerRecord(accountRecord(m_stack->folder(), 0))));
    ChatPeer me;
    QVERIFY(me.signIn(info));

    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    const QString second = m_stack->username(LocalStack::Second);
    Message text(MessageMajorType::SimpleChat, first, second, QStringLiteral("hello, peer"));
    text.generateMessageId();
    QSignalSpy echoed(m_stack.get(), &LocalStack::peerEchoed);
    QVERIFY(me.send(text, second));
    // The echo may come while the send still waits for the server's acknowledgement.
    QTRY_VERIFY2_WITH_TIMEOUT(!echoed.isEmpty(), qPrintable(peerLines.join(QLatin1Char('\n'))), kWaitMs);
    QCOMPARE(echoed.constFirst().at(0).toString(), text.messageId());
    QTRY_COMPARE_WITH_TIMEOUT(me.arrivedOfMinorType(MessageMinorType::Text).size(), 1, kWaitMs);
    const Message echo = me.arrivedOfMinorType(MessageMinorType::Text).constFirst();
    QCOMPARE(echo.messageBody(), text.messageBody());
    QCOMPARE(echo.userId(), second);
    QTRY_COMPARE_WITH_TIMEOUT(me.arrivedOfMinorType(MessageMinorType::Seen).size(), 1, kWaitMs);
    QCOMPARE(SeenMessage(me.arrivedOfMinorType(MessageMinorType::Seen).constFirst()).secondaryMessageId(),
             text.messageId());
}

// A seen notice names only the newest of what was read (at most twenty ids, however long
// the read): the conversation list the next sign-in gets counts none of the partner's
// messages below it unread, as the clients count them.
void tst_LocalStack::aReadNamingItsNewestLeavesNoneUnread()
{
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    ChatPeer me;
    QVERIFY(signInToTheGroup(me));
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    const QString second = m_stack->username(LocalStack::Second);
    const auto unreadOfTheChat = [this, &second] {
        const QJsonArray list = replyTo(ApiProcedure::ConversationList, {}).value(QStringLiteral("Conversations")).toArray();
        for (const QJsonValue &entry : list) {
            if (entry.toObject().value(QStringLiteral("Id")).toString().section('@', 0, 0) == second)
                return entry.toObject().value(QStringLiteral("UnreadCount")).toString();
        }
        return QString();
    };

    constexpr int kTexts = 3;
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < kTexts; ++i) {
        Message text(MessageMajorType::SimpleChat, first, second, QStringLiteral("read me %1 %2").arg(stamp).arg(i));
        QVERIFY(me.send(text, second));
    }
    // The server may first hand over an echo of an earlier test that was not taken then.
    const QString last = QStringLiteral("read me %1 %2").arg(stamp).arg(kTexts - 1);
    Message newest;
    const auto lastEchoed = [&] {
        for (const Message &arrived : me.arrivedOfMinorType(MessageMinorType::Text)) {
            if (arrived.messageBody() == last)
                newest = arrived;
        }
        return !newest.messageId().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(lastEchoed(), kWaitMs);
    // Echoes earlier tests left unread count too.
    QTRY_VERIFY_WITH_TIMEOUT(unreadOfTheChat().toInt() >= kTexts, kWaitMs);

    SeenMessage notice;
    notice.set(second, newest.messageId(), {newest.messageId()});
    Message receipt;
    receipt.setUserId(first);
    receipt.setContent(notice);
    QVERIFY(me.send(receipt, second));
    QTRY_COMPARE_WITH_TIMEOUT(unreadOfTheChat(), QStringLiteral("0"), kWaitMs);
}

void tst_LocalStack::peerAndBotAnswer_data()
{
    QTest::addColumn<int>("majorType");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answerMinorType");
    QTest::addColumn<QString>("answer");
    QTest::newRow("a text in the group is echoed there")
            << int(MessageMajorType::GroupChat) << "g_demo_friends" << "hello, group" << int(MessageMinorType::Text)
            << "hello, group";
    QTest::newRow("\"voice\" brings a voice message") << int(MessageMajorType::SimpleChat) << "u_demo_second" << "voice"
                                                     << int(MessageMinorType::File) << "FILE_TYPE_PUSH_TO_TALK";
    QTest::newRow("\"picture\" in Persian brings a picture")
            << int(MessageMajorType::SimpleChat) << "u_demo_second" << "\u0639\u06a9\u0633" << int(MessageMinorType::File)
            << "FILE_TYPE_IMAGE";
    QTest::newRow("\"file\" brings a file") << int(MessageMajorType::SimpleChat) << "u_demo_second" << "file"
                                           << int(MessageMinorType::File) << "FILE_TYPE_OTHER";
    QTest::newRow("a key pressed is answered by the bot with its keyboard")
            << int(MessageMajorType::Bot) << "helper" << "/hello" << int(MessageMinorType::Text) << "keyboard";
    QTest::newRow("the support bot answers what is written to it")
            << int(MessageMajorType::Bot) << "support" << "/faq" << int(MessageMinorType::Text) << "keyboard";
}

// The answering peer answers the first account in the group too and with the media its
// words ask for, each on the stack's file server; the demo bot answers a key with its
// keyboard. Each answer is younger than its question, also from a sender whose clock runs
// ahead (a chat orders its messages by their times).
void tst_LocalStack::peerAndBotAnswer()
{
    QFETCH(int, majorType);
    QFETCH(QString, to);
    QFETCH(QString, text);
    QFETCH(int, answerMinorType);
    QFETCH(QString, answer);
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    ChatPeer me;
    QVERIFY(signInToTheGroup(me));
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    const qint64 offset = ServerTime::offset();
    ServerTime::setOffset(offset + 1500);
    const auto restoreClock = qScopeGuard([offset] { ServerTime::setOffset(offset); });
    const qint64 sentAfter = ServerTime::currentMSecsSinceEpoch();
    Message message(majorType, first, to, text);
    QVERIFY(me.send(message, to));
    const auto answered = [&] {
        for (const Message &arrived : me.arrivedOfMinorType(answerMinorType)) {
            if (arrived.majorType() == majorType && arrived.userId() != first && arrived.from() == to)
                return arrived;
        }
        return Message();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!answered().isEmpty(), kWaitMs);
    const Message reply = answered();
    QVERIFY2(reply.sendTimeInGmt() > sentAfter,
             qPrintable(QStringLiteral("%1 answers one sent after %2").arg(reply.sendTimeInGmt()).arg(sentAfter)));
    if (answerMinorType == MessageMinorType::File) {
        const FileMessage file(reply);
        QCOMPARE(messageFileTypeName(file.getFileType()), answer);
        QVERIFY(QUrl(file.getFileUrl()).host() == QLatin1String("localhost"));
    } else if (answer == QLatin1String("keyboard")) {
        QVERIFY(!reply.jsonObject().value(QStringLiteral("KEYBOARD_DATA")).toString().isEmpty());
        QVERIFY(!reply.messageBody().isEmpty());
    } else {
        QCOMPARE(reply.messageBody(), answer);
    }
}

// Where a second client plays the second account (`--two`) the demo bots still answer, and
// nothing echoes the first account's texts in the second's name (before, the stack then ran
// no peer at all and the bots never answered).
void tst_LocalStack::botsAnswerBesideASecondClient()
{
    QVERIFY2(m_stack->startPeer(LocalStack::BotsOnly), qPrintable(m_stack->errorString()));
    const auto backToThePeer = qScopeGuard([this] { m_stack->startPeer(); });
    ChatPeer me;
    QVERIFY(signInToTheGroup(me));
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    const QString second = accountRecord(m_stack->folder(), 1).value(LocalStackFile::kUsername).toString();
    QVERIFY(me.send(Message(MessageMajorType::SimpleChat, first, second, QStringLiteral("no echo here")), second));
    QVERIFY(me.send(Message(MessageMajorType::Bot, first, QStringLiteral("helper"), QStringLiteral("/hello")),
                    QStringLiteral("helper")));
    const auto fromBot = [&] {
        for (const Message &arrived : me.arrivedOfMinorType(MessageMinorType::Text)) {
            if (arrived.majorType() == MessageMajorType::Bot && arrived.from() == QLatin1String("helper"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fromBot(), kWaitMs);
    for (const Message &arrived : me.arrivedOfMinorType(MessageMinorType::Text))
        QVERIFY2(arrived.userId() != second, qPrintable(arrived.messageBody()));
}

// The peer asks every 2 s which groups it is in; the test server's log (the stack's
// stack.log) names that poll once, not every 2 s, so that what a user did stays readable.
void tst_LocalStack::thePeersPollIsLoggedOnce()
{
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    QSignalSpy lines(m_stack.get(), &LocalStack::serverLine);
    // Three polls and more come in this time.
    QTest::qWait(7000);
    int polls = 0;
    for (const QList<QVariant> &line : qAsConst(lines))
        polls += line.at(0).toString().contains(QLatin1String("/GAPI/user/getlist/")) ? 1 : 0;
    QVERIFY2(polls <= 1, qPrintable(QString::number(polls)));
}

void tst_LocalStack::whatIsWrittenIsInTheArchives_data()
{
    QTest::addColumn<int>("majorType");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("archive");
    QTest::addColumn<QString>("chatKey");
    QTest::addColumn<QString>("conversation");
    QTest::newRow("a text to the other account and its echo") << int(MessageMajorType::SimpleChat) << "u_demo_second"
                                                              << int(ApiProcedure::UserChatArchive) << "UserId"
                                                              << "u_demo_second";
    QTest::newRow("a text to the bot and its answer") << int(MessageMajorType::Bot) << "helper"
                                                      << int(ApiProcedure::BotChatArchive) << "UserId" << "helper";
    QTest::newRow("a text in the group and its echo") << int(MessageMajorType::GroupChat) << "g_demo_friends"
                                                      << int(ApiProcedure::GroupArchive) << "GroupId" << "g_demo_friends";
}

// What an account writes in the stack and what it is answered is in the archives its next
// sign-in pages through, newest last, each by its sender, as the chat server routed it; the
// chat's entry in the conversation list names the newest; a text the other account read is
// seen.
void tst_LocalStack::whatIsWrittenIsInTheArchives()
{
    QFETCH(int, majorType);
    QFETCH(QString, to);
    QFETCH(int, archive);
    QFETCH(QString, chatKey);
    QFETCH(QString, conversation);
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    ChatPeer me;
    QVERIFY(signInToTheGroup(me));
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    const QString text = QStringLiteral("kept text %1").arg(QDateTime::currentMSecsSinceEpoch());
    Message message(majorType, first, to, text);
    message.generateMessageId();
    message.setSendTimeToNow();
    QVERIFY(me.send(message, to));
    const auto answered = [&] {
        for (const Message &arrived : me.arrived) {
            if (arrived.from() == to && arrived.userId() != first && arrived.majorType() == majorType
                && arrived.messageBody().contains(text))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered(), kWaitMs);

    // The newest page: the text, then the answer.
    QJsonArray items;
    int own = -1;
    const auto textAndAnswer = [&] {
        items = replyTo(archive, {{chatKey, to}, {QStringLiteral("Count"), 30}, {QStringLiteral("MessageId"), QString()}})
                        .value(QStringLiteral("Messages")).toArray();
        own = -1;
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).toObject().value(QStringLiteral("I")).toString() == message.messageId())
                own = i;
        }
        return own >= 0 && own + 1 < items.size();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(textAndAnswer(), qPrintable(QJsonDocument(items).toJson()), kWaitMs);
    const QJsonObject kept = items.at(own).toObject();
    QCOMPARE(kept.value(QStringLiteral("B")).toString(), text);
    QCOMPARE(kept.value(QStringLiteral("F")).toString().section('@', 0, 0), first);
    const QJsonObject answer = items.at(own + 1).toObject();
    QCOMPARE(answer.value(QStringLiteral("F")).toString().section('@', 0, 0),
             majorType == MessageMajorType::GroupChat ? m_stack->username(LocalStack::Second) : to);
    if (majorType == MessageMajorType::SimpleChat)
        QTRY_COMPARE_WITH_TIMEOUT(ownState(to, message.messageId()), QStringLiteral("3"), kWaitMs);

    // The conversation list names the newest message of the chat.
    const QJsonArray list = replyTo(ApiProcedure::ConversationList, {}).value(QStringLiteral("Conversations")).toArray();
    QString lastId;
    for (const QJsonValue &entry : list) {
        if (entry.toObject().value(QStringLiteral("Id")).toString().section('@', 0, 0) == conversation)
            lastId = entry.toObject().value(QStringLiteral("LastMessageId")).toString();
    }
    QCOMPARE(lastId, items.last().toObject().value(QStringLiteral("I")).toString());
}

bool tst_LocalStack::signInToTheGroup(ChatPeer &me)
{
    ServerInfo info;
    if (!info.fromJson(chatServerRecord(accountRecord(m_stack->folder(), 0))))
        return false;
    me.client.setRooms({QStringLiteral("g_demo_friends")});
    return me.signIn(info) && QTest::qWaitFor([&me] { return !me.client.joinedRoomJids().isEmpty(); }, kWaitMs);
}

QString tst_LocalStack::ownState(const QString &partner, const QString &messageId)
{
    const QJsonArray items = replyTo(ApiProcedure::UserChatArchive, {{QStringLiteral("UserId"), partner},
                                                                     {QStringLiteral("Count"), 30},
                                                                     {QStringLiteral("MessageId"), QString()}})
                                     .value(QStringLiteral("Messages")).toArray();
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("I")).toString() == messageId)
            return item.toObject().value(QStringLiteral("MS")).toString();
    }
    return QString();
}

// An account of the chat server that is no member of the demo group speaks in the group's
// room, which lets any account in: the answering peer does not echo it under the second
// account's name, and the group's history and its list entry do not hold it, while the
// first account's text after it is echoed and kept.
void tst_LocalStack::aThirdAccountsRoomTextIsNeitherKeptNorEchoed()
{
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    QSignalSpy echoed(m_stack.get(), &LocalStack::peerEchoed);
    const QString group = QStringLiteral("g_demo_friends");
    QVERIFY(m_stack->addChatAccount(QStringLiteral("eve"), QStringLiteral("eve-stack-pw")));
    QJsonObject record = chatServerRecord(accountRecord(m_stack->folder(), 0));
    record.insert(QStringLiteral("Username"), QStringLiteral("eve"));
    record.insert(QStringLiteral("Password"), QStringLiteral("eve-stack-pw"));
    ServerInfo info;
    QVERIFY(info.fromJson(record));
    ChatPeer eve;
    eve.client.setRooms({group});
    QVERIFY(eve.signIn(info));
    QTRY_VERIFY_WITH_TIMEOUT(!eve.client.joinedRoomJids().isEmpty(), kWaitMs);
    Message strangers(MessageMajorType::GroupChat, QStringLiteral("eve"), group, QStringLiteral("eve was here"));
    strangers.generateMessageId();
    strangers.setSendTimeToNow();
    QVERIFY(eve.send(strangers, group));

    ChatPeer me;
    QVERIFY(signInToTheGroup(me));
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    Message members(MessageMajorType::GroupChat, first, group, QStringLiteral("a member writes"));
    members.generateMessageId();
    members.setSendTimeToNow();
    QVERIFY(me.send(members, group));
    const auto echoes = [&](const QString &id) {
        return std::any_of(echoed.cbegin(), echoed.cend(), [&](const QList<QVariant> &line) { return line.at(0) == id; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(echoes(members.messageId()), kWaitMs);
    QVERIFY(!echoes(strangers.messageId()));

    QStringList ids;
    const auto pageHoldsTheMembersText = [&] {
        ids.clear();
        const QJsonArray items = replyTo(ApiProcedure::GroupArchive, {{QStringLiteral("GroupId"), group},
                                                                      {QStringLiteral("Count"), 30},
                                                                      {QStringLiteral("MessageId"), QString()}})
                                     .value(QStringLiteral("Messages")).toArray();
        for (const QJsonValue &item : items)
            ids << item.toObject().value(QStringLiteral("I")).toString();
        return ids.contains(members.messageId());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(pageHoldsTheMembersText(), qPrintable(ids.join(QLatin1Char(' '))), kWaitMs);
    QVERIFY(!ids.contains(strangers.messageId()));
}

// A group the user makes with the other account has the answering peer in its room: a text
// there is echoed by the peer, as in the demo group; the group is in both accounts' lists.
void tst_LocalStack::thePeerAnswersInAGroupItIsAddedTo()
{
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    QStringList peerLines;
    QObject scope;
    connect(m_stack.get(), &LocalStack::peerLine, &scope, [&peerLines](const QString &line) { peerLines << line; });
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    const QString second = m_stack->username(LocalStack::Second);
    const QString group = QStringLiteral("g_made_in_the_stack");
    const QJsonArray members{QJsonObject{{QStringLiteral("Username"), first}, {QStringLiteral("Role"), QStringLiteral("ADMIN")}},
                             QJsonObject{{QStringLiteral("Username"), second}, {QStringLiteral("Role"), QStringLiteral("MEMBER")}}};
    const QJsonObject created = replyTo(ApiProcedure::GroupCreate, {{QStringLiteral("GroupJID"), group},
                                                                    {QStringLiteral("GroupName"), QStringLiteral("Walkers")},
                                                                    {QStringLiteral("GroupAvatarURL"), QString()},
                                                                    {QStringLiteral("GroupAvatarThumbnailURL"), QString()},
                                                                    {QStringLiteral("Description"), QString()},
                                                                    {QStringLiteral("Members"), members.toVariantList()}});
    QVERIFY(!created.isEmpty());
    QTRY_VERIFY2_WITH_TIMEOUT(peerLines.contains(QStringLiteral("joined ") + group), qPrintable(peerLines.join('\n')), kWaitMs);

    ChatPeer me;
    ServerInfo info;
    QVERIFY(info.fromJson(chatServerRecord(accountRecord(m_stack->folder(), 0))));
    me.client.setRooms({group});
    QVERIFY(me.signIn(info));
    QTRY_VERIFY_WITH_TIMEOUT(!me.client.joinedRoomJids().isEmpty(), kWaitMs);
    Message text(MessageMajorType::GroupChat, first, group, QStringLiteral("who walks today?"));
    QVERIFY(me.send(text, group));
    const auto echoed = [&] {
        for (const Message &arrived : me.arrivedOfMinorType(MessageMinorType::Text)) {
            if (arrived.from() == group && arrived.userId() == second && arrived.messageBody() == text.messageBody())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(echoed(), kWaitMs);
    for (int account : {0, 1}) {
        const QJsonObject list = replyTo(ApiProcedure::ConversationList, {}, account);
        QVERIFY2(valuesAt(list, {QStringLiteral("Conversations"), QStringLiteral("*"), QStringLiteral("Id")}).contains(group),
                 qPrintable(QString::number(account)));
    }
}

// A channel just made has no post: its entry in the conversation list names when it was
// made, which a client sorts it by (before, nothing but a last-message time of 0, and after a
// new start the client listed it below every other conversation until its first post).
void tst_LocalStack::aChannelWithoutPostsIsListedByItsStart()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QVariantMap channel{{"ChannelID", "no_posts_yet"}, {"Name", "Quiet"}, {"CategoryID", "1"}, {"AvatarURL", ""},
                              {"AvatarThumbnailURL", ""}, {"Members", QVariantList()}, {"ReplyAllowed", "0"},
                              {"Description", ""}};
    QCOMPARE(replyTo(ApiProcedure::CreateChannel, channel).value(ApiKeys::ResultCode).toInt(), 200);
    QJsonObject listed;
    for (const QJsonValue &entry : replyTo(ApiProcedure::ConversationList, {}).value(QStringLiteral("Conversations")).toArray()) {
        if (entry.toObject().value(QStringLiteral("Id")).toString().startsWith(QLatin1String("no_posts_yet")))
            listed = entry.toObject();
    }
    QVERIFY(!listed.isEmpty());
    QCOMPARE(listed.value(QStringLiteral("LastMessageTime")).toString(), QStringLiteral("0"));
    QVERIFY2(listed.value(QStringLiteral("LastSeen")).toString().toLongLong() >= before,
             qPrintable(QJsonDocument(listed).toJson(QJsonDocument::Compact)));
}

void tst_LocalStack::whatIsDoneStaysAfterARestart_data()
{
    QTest::addColumn<QVariantList>("steps");
    QTest::addColumn<int>("look");
    QTest::addColumn<QVariantMap>("lookInputs");
    QTest::addColumn<QString>("paths");
    QTest::addColumn<QString>("expected");
    const auto step = [](ApiProcedure::Type procedure, const QVariantMap &inputs) {
        return QVariantList{int(procedure), inputs};
    };
    const QVariantMap newGroup{{"GroupJID", "g_left_before"}, {"GroupName", "Left"}, {"GroupAvatarURL", ""},
                               {"GroupAvatarThumbnailURL", ""}, {"Description", ""},
                               {"Members", QVariantList{QVariantMap{{"Username", "u_demo_first"}, {"Role", "ADMIN"}}}}};
    const QVariantMap newChannel{{"ChannelID", "kept_news"}, {"Name", "Kept"}, {"CategoryID", "1"}, {"AvatarURL", ""},
                                 {"AvatarThumbnailURL", ""}, {"Members", QVariantList()}, {"ReplyAllowed", "0"},
                                 {"Description", "first words"}};
    QTest::newRow("a group left stays left")
            << QVariantList{step(ApiProcedure::GroupCreate, newGroup), step(ApiProcedure::GroupLeave, {{"GroupJID", "g_left_before"}})}
            << int(ApiProcedure::GroupData) << QVariantMap{{"GroupJID", "g_left_before"}} << "MyRole;MembersCount" << "NONE;0";
    QTest::newRow("a channel made, edited and posted in")
            << QVariantList{step(ApiProcedure::CreateChannel, newChannel),
                            step(ApiProcedure::ChannelEdit, {{"ChannelID", "kept_news"}, {"Name", "Kept News"}, {"AvatarURL", ""},
                                                             {"AvatarThumbnailURL", ""}, {"Description", "better words"},
                                                             {"ReplyAllowed", "0"}, {"Link", "kept_news"}}),
                            step(ApiProcedure::ChannelSendMessage, {{"ChannelID", "kept_news"}, {"MessageID", "kept-post-1"},
                                                                    {"MessageBody", "a kept post"}, {"MessageParams", "{}"}})}
            << int(ApiProcedure::ChannelData) << QVariantMap{{"ChannelID", "kept_news"}} << "Name;Description;MyRole"
            << "Kept News;better words;OWNER";
    QTest::newRow("a channel's posts")
            << QVariantList() << int(ApiProcedure::ChannelArchive)
            << QVariantMap{{"ChannelID", "kept_news"}, {"Offset", ""}, {"Count", "20"}, {"MessageID", ""}}
            << "Messages/*/MESSAGE_BODY" << "a kept post";
    QTest::newRow("the own profile")
            << QVariantList{step(ApiProcedure::SetProfile, {{"Nickname", "Sara K"}, {"Motto", "kept motto"},
                                                            {"AvatarURL", "https://localhost/a.jpg"},
                                                            {"AvatarThumbnailURL", "https://localhost/a_t.jpg"}, {"KelvaniId", ""}})}
            << int(ApiProcedure::UserProfile) << QVariantMap() << "Members/*/Nickname;Members/*/Motto;Members/*/AvatarURL"
            << "Sara K;kept motto;https://localhost/a.jpg";
    QTest::newRow("the signed-in device") << QVariantList() << int(ApiProcedure::ActiveSessions) << QVariantMap()
                                          << "Sessions/*/OnlineStatus" << "1";
}

// What the accounts did (a group left, a channel made, edited and posted in, the own
// profile, the device signed in) is as they left it after the stack stops and starts again.
void tst_LocalStack::whatIsDoneStaysAfterARestart()
{
    QFETCH(QVariantList, steps);
    QFETCH(int, look);
    QFETCH(QVariantMap, lookInputs);
    QFETCH(QString, paths);
    QFETCH(QString, expected);
    for (const QVariant &step : steps) {
        const QVariantList parts = step.toList();
        QCOMPARE(replyTo(parts.at(0).toInt(), parts.at(1).toMap()).value(QStringLiteral("ResultCode")).toInt(), 200);
    }
    QCOMPARE(valuesOf(replyTo(look, lookInputs), paths), expected);
    QVERIFY(restart());
    QCOMPARE(valuesOf(replyTo(look, lookInputs), paths), expected);
}

void tst_LocalStack::aMessageIsAnsweredOnceAlsoAfterARestart_data()
{
    QTest::addColumn<int>("majorType");
    QTest::addColumn<QString>("to");
    QTest::newRow("the peer's echo") << int(MessageMajorType::SimpleChat) << "u_demo_second";
    QTest::newRow("the bot's answer") << int(MessageMajorType::Bot) << "helper";
}

// A message the chat server hands again (unacknowledged before a stop, kept offline) is
// answered only once, also by a stack started again: the peer and the bots keep what they
// answered.
void tst_LocalStack::aMessageIsAnsweredOnceAlsoAfterARestart()
{
    QFETCH(int, majorType);
    QFETCH(QString, to);
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
    Message message(majorType, first, to, QStringLiteral("only once %1").arg(QDateTime::currentMSecsSinceEpoch()));
    message.generateMessageId();
    const auto answers = [&message, &to](const ChatPeer &me) {
        int count = 0;
        for (const Message &arrived : me.arrivedOfMinorType(MessageMinorType::Text))
            count += arrived.from() == to && arrived.messageBody().contains(message.messageBody()) ? 1 : 0;
        return count;
    };
    ServerInfo info;
    QVERIFY(info.fromJson(chatServerRecord(accountRecord(m_stack->folder(), 0))));
    {
        ChatPeer me;
        QVERIFY(me.signIn(info));
        QVERIFY(me.send(message, to));
        QTRY_COMPARE_WITH_TIMEOUT(answers(me), 1, kWaitMs);
        // The same message handed again.
        QVERIFY(me.send(message, to));
        QTest::qWait(1500);
        QCOMPARE(answers(me), 1);
    }
    QVERIFY(restart());
    ChatPeer me;
    QVERIFY(info.fromJson(chatServerRecord(accountRecord(m_stack->folder(), 0))));
    QVERIFY(me.signIn(info));
    QVERIFY(me.send(message, to));
    QTest::qWait(1500);
    QCOMPARE(answers(me), 0);
}

bool tst_LocalStack::restart()
{
    m_stack->stop();
    if (!m_stack->start() || !m_stack->startPeer())
        return false;
    pointAtTheStack();
    return true;
}

QString tst_LocalStack::valuesOf(const QJsonObject &reply, const QString &paths)
{
    QStringList found;
    for (const QString &keys : paths.split(QLatin1Char(';')))
        found << valuesAt(reply, keys.split(QLatin1Char('/')));
    return found.join(QLatin1Char(';'));
}

void tst_LocalStack::stopEndsEveryChildAndARestartKeepsTheSecrets()
{
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    const QList<qint64> children = m_stack->processIds();
    QCOMPARE(children.size(), 3);
    const QJsonObject before = LocalStackFile::read(m_stack->folder() + QLatin1Char('/') + LocalStackFile::kFileName);
    // The demo history ends before the stack's first day, so that nothing the user writes
    // on it comes before the demo.
    const QList<qint64> times = demoChatTimes();
    QVERIFY(!times.isEmpty());
    const QDate firstDay = QDate::fromString(before.value(LocalStackFile::kDemoDay).toString(), Qt::ISODate);
    QVERIFY(firstDay.isValid());
    QVERIFY(*std::max_element(times.cbegin(), times.cend()) < QDateTime(firstDay, QTime(0, 0)).toMSecsSinceEpoch());
    m_stack->stop();
    QVERIFY(!m_stack->isRunning());
    QVERIFY(m_stack->processIds().isEmpty());
    for (const qint64 pid : children)
        QVERIFY2(!alive(pid), qPrintable(QString::number(pid)));

    QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    // A started stack listens on ports of its own, which the client it starts is told.
    pointAtTheStack();
    // The demo history keeps its times: it does not move among what was written since.
    QCOMPARE(demoChatTimes(), times);
    const QJsonArray kept = LocalStackFile::read(m_stack->folder() + QLatin1Char('/') + LocalStackFile::kFileName)
                                    .value(LocalStackFile::kAccounts).toArray();
    const QJsonArray old = before.value(LocalStackFile::kAccounts).toArray();
    for (int i = 0; i < 2; ++i) {
        for (const QString &key : {LocalStackFile::kPassword, LocalStackFile::kToken})
            QCOMPARE(kept.at(i).toObject().value(key), old.at(i).toObject().value(key));
    }
    // The kept password still signs in on the kept chat server.
    ServerInfo info;
    QVERIFY(info.fromJson(chatServerRecord(kept.at(1).toObject())));
    ChatPeer second;
    QVERIFY(second.signIn(info));
}

// A client keeps the chat server's record it was given at its first sign-in: a later run
// of the stack on the same folder (a new launcher) listens where the earlier one did.
void tst_LocalStack::aLaterRunOnTheFolderKeepsTheChatServersAddress()
{
    const auto chatServer = [this] {
        return accountRecord(m_stack->folder(), 0).value(LocalStackFile::kChatServer).toObject();
    };
    const QJsonObject before = chatServer();
    m_stack->stop();
    {
        LocalStack later(m_stack->folder());
        QVERIFY2(later.start(), qPrintable(later.errorString()));
        QCOMPARE(chatServer(), before);
    }
    QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
}

void tst_LocalStack::accountsWrittenByTheRigSignIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("letters and digits") << QStringLiteral("Xy7Qw2");
    QTest::newRow("quote, backslash, Lua brackets") << QStringLiteral("a\"b\\c]]--[[d'e");
    // Right-to-left letters only: a mix with digits would fail the password's SASLprep.
    QTest::newRow("not ASCII") << QStringLiteral("\u06af\u0630\u0631\u0648\u0627\u0698\u0647");
}

// The rig writes the account into the server's storage itself: what it wrote is the
// password the server checks, also once the server runs.
void tst_LocalStack::accountsWrittenByTheRigSignIn()
{
    QFETCH(QString, password);
    QVERIFY2(m_rig.start(), qPrintable(m_rig.errorString()));
    const QString user = QStringLiteral("u_written_%1").arg(++m_writtenAccounts);
    QVERIFY(!m_rig.hasAccount(user));
    QVERIFY2(m_rig.addAccount(user, password), qPrintable(m_rig.errorString()));
    QVERIFY(m_rig.hasAccount(user));
    // This server's certificate, not the stack's, for this sign-in.
    const QByteArray stackCertificate = qgetenv(ServiceEndpoints::kChatServerCertVariable);
    qputenv(ServiceEndpoints::kChatServerCertVariable, QFile::encodeName(m_rig.certificateDerPath()));
    const auto restore = qScopeGuard([&] { qputenv(ServiceEndpoints::kChatServerCertVariable, stackCertificate); });
    ServerInfo info;
    QVERIFY(info.fromJson(m_rig.serverRecord(user, password, QStringLiteral("tls"), QStringLiteral("plain"))));
    ChatPeer peer;
    QVERIFY(peer.signIn(info));
}

// A stack whose test server cannot start says so and leaves no child behind.
void tst_LocalStack::aFailedBackgroundStartIsReportedAndLeavesNothing()
{
    QTemporaryDir emptyBuild;
    LocalStack stack(m_sandbox.filePath(QStringLiteral("failing")), emptyBuild.path());
    QSignalSpy failed(&stack, &LocalStack::startFailed);
    QSignalSpy started(&stack, &LocalStack::started);
    stack.startInBackground(LocalStack::AnsweringPeer);
    QVERIFY(stack.isStarting());
    QVERIFY(failed.wait(kWaitMs));
    QVERIFY2(failed.constFirst().constFirst().toString().contains(QLatin1String("kelvani-testserver")),
             qPrintable(failed.constFirst().constFirst().toString()));
    QVERIFY(started.isEmpty());
    QVERIFY(!stack.isStarting());
    QVERIFY(!stack.isRunning());
    QVERIFY(stack.processIds().isEmpty());
}

// A client that ends with the restart code (a language change, a logout) is started again
// by the launcher, with the stack's environment and its servers still answering; the
// launcher ends the stack only once the client has ended for good, and nothing is left.
// The client here is a script that records each start and whether the web API answers.
void tst_LocalStack::theLauncherRestartsAClientInsideTheStack()
{
    QTemporaryDir work;
    const QString record = work.filePath(QStringLiteral("starts"));
    const QString client = work.filePath(QStringLiteral("client.sh"));
    QVERIFY(writeScript(client, QStringLiteral(R"SH(#!/bin/bash
port=${KELVANI_WEBAPI_URL##*:}; port=${port%/}
answers() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && echo up || echo down; }
starts=$(cat '%1' 2>/dev/null | wc -l)
if [ "$starts" = 0 ]; then
    # The first start comes up beside the servers: it waits for them.
    for i in $(seq 200); do [ "$(answers)" = up ] && break; sleep 0.1; done
fi
echo "$(answers) restart-by-parent=$KELVANI_RESTART_BY_PARENT" >> '%1'
echo "console log $KELVANI_CONSOLE_LOG" >&2
[ "$starts" = 0 ] && exit 1
exit 0
)SH").arg(record)));

    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    const QString folder = m_sandbox.filePath(QStringLiteral("launched"));
    launcher.start(TestSupport::builtProgram(QStringLiteral("tools/localstack/kelvani-localstack")),
                   {QStringLiteral("--dir"), folder, QStringLiteral("--client"), client});
    QVERIFY(launcher.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(launcher.readAll());
    QCOMPARE(launcher.exitCode(), 0);
    QFile starts(record);
    QVERIFY(starts.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(starts.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("up restart-by-parent=1"), QStringLiteral("up restart-by-parent=1")}));
    QVERIFY2(output.contains(QLatin1String("restarts (1)")), qPrintable(output));
    // The client's log in its HOME names each start, and what the client wrote follows it:
    // its warnings, asked for by the launcher.
    QFile clientLog(LocalStack(folder).clientHome(LocalStack::First) + QStringLiteral("/client.log"));
    QVERIFY(clientLog.open(QIODevice::ReadOnly));
    const QStringList logLines = QString::fromUtf8(clientLog.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(logLines.size(), 4);
    for (int start = 0; start < 2; ++start) {
        QVERIFY2(logLines.at(2 * start).startsWith(QLatin1String("---- client.sh started "))
                         && logLines.at(2 * start).endsWith(LocalStack::displayName(LocalStack::First)),
                 qPrintable(logLines.at(2 * start)));
        QCOMPARE(logLines.at(2 * start + 1), QStringLiteral("console log WARNING"));
    }
    // Everything the launcher started has ended, also what the peer ran (the system ends a
    // media maker with the peer; it may take a moment to go).
    QTRY_VERIFY2_WITH_TIMEOUT(programsOf(folder).isEmpty(), qPrintable(programsOf(folder).join(QLatin1Char(' '))),
                              5000);
}

// A launcher killed outright (no Ctrl+C, a crash) takes its servers, peer and client with
// it: none is left to answer beside the next stack on the folder, which listens where it
// did. The client here is a script that writes its process id and waits.
void tst_LocalStack::aKilledLauncherLeavesNoProgramOfItsStack()
{
    QTemporaryDir work;
    const QString record = work.filePath(QStringLiteral("client-pid"));
    const QString client = work.filePath(QStringLiteral("client.sh"));
    QVERIFY(writeScript(client, QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n").arg(record)));
    const auto clientPid = [&record] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    };

    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    const QString folder = m_sandbox.filePath(QStringLiteral("killed"));
    // A failing run ends what it left itself.
    const auto endLeftovers = qScopeGuard([&] {
        for (const QString &pid : programsOf(folder))
            ::kill(pid_t(pid.toLongLong()), SIGTERM);
        if (clientPid() > 0)
            ::kill(pid_t(clientPid()), SIGTERM);
    });
    launcher.start(TestSupport::builtProgram(QStringLiteral("tools/localstack/kelvani-localstack")),
                   {QStringLiteral("--dir"), folder, QStringLiteral("--client"), client});
    QString output;
    QVERIFY(QTest::qWaitFor([&] {
        launcher.waitForReadyRead(100);
        output += QString::fromLocal8Bit(launcher.readAll());
        return output.contains(QLatin1String(" up in ")) || launcher.state() == QProcess::NotRunning;
    }, kWaitMs));
    QVERIFY2(output.contains(QLatin1String(" up in ")), qPrintable(output));
    const QString stackFile = folder + QLatin1Char('/') + LocalStackFile::kFileName;
    const QJsonValue webPort = LocalStackFile::read(stackFile).value(LocalStackFile::kWebPort);
    // Prosody, the test server and the peer name the folder; the launcher does too (a
    // helper the stack runs for a moment may as well).
    QVERIFY(programsOf(folder).size() >= 4);
    // A process that ended and waits to be reaped has no command line any more.
    const auto clientRuns = [&clientPid] {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(clientPid()));
        return clientPid() > 0 && commandLine.open(QIODevice::ReadOnly) && !commandLine.readAll().isEmpty();
    };
    QTRY_VERIFY(clientRuns());
    ::kill(pid_t(launcher.processId()), SIGKILL);
    QVERIFY(launcher.waitForFinished(kWaitMs));
    QTRY_VERIFY2_WITH_TIMEOUT(programsOf(folder).isEmpty(), qPrintable(programsOf(folder).join(QLatin1Char(' '))),
                              10000);
    QTRY_VERIFY(!clientRuns());

    LocalStack later(folder);
    QVERIFY2(later.start(), qPrintable(later.errorString()));
    QCOMPARE(LocalStackFile::read(stackFile).value(LocalStackFile::kWebPort), webPort);
}

// A server's ports are chosen before it starts (its clients may be given the address first).
// From their choice on nobody else takes them: neither a bind to any free port nor an
// outgoing connection's own port, which the system hands out only where a socket could bind
// without sharing the address (what the stranger here tries). The server listens on them,
// finds them again after a stop, and once its rig or stack is gone they are free.
void tst_LocalStack::portsAreKeptForTheirServers()
{
    const auto strangerTakes = [](quint16 port) {
        QTcpSocket stranger;
        return port != 0 && stranger.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
    };
    QList<quint16> ports;
    {
        ProsodyRig rig;
        QVERIFY2(rig.configure(), qPrintable(rig.errorString()));
        ports = {rig.starttlsPort(), rig.directTlsPort()};
        for (const quint16 port : qAsConst(ports))
            QVERIFY2(!strangerTakes(port), qPrintable(QString::number(port)));
        QVERIFY2(rig.start(), qPrintable(rig.errorString()));
        rig.stop();
        for (const quint16 port : qAsConst(ports))
            QVERIFY2(!strangerTakes(port), qPrintable(QString::number(port)));
        QVERIFY2(rig.start(), qPrintable(rig.errorString()));
        QCOMPARE((QList<quint16>{rig.starttlsPort(), rig.directTlsPort()}), ports);
    }
    for (const quint16 port : qAsConst(ports))
        QVERIFY2(strangerTakes(port), qPrintable(QString::number(port)));

    LocalStack stack(m_sandbox.filePath(QStringLiteral("ports")));
    QVERIFY2(stack.prepare(), qPrintable(stack.errorString()));
    const QProcessEnvironment environment = stack.clientEnvironment(LocalStack::First);
    ports = {quint16(QUrl(environment.value(QLatin1String(ServiceEndpoints::kWebApiUrlVariable))).port()),
             quint16(QUrl(environment.value(QLatin1String(ServiceEndpoints::kStickerUrlVariable))).port())};
    for (const quint16 port : qAsConst(ports))
        QVERIFY2(!strangerTakes(port), qPrintable(QString::number(port)));
    stack.stop();
    for (const quint16 port : qAsConst(ports))
        QVERIFY2(strangerTakes(port), qPrintable(QString::number(port)));
}

// A kept stack's server listens where it did, also when it served connections just before it
// stopped: closed by the server first, they wait out their last packets on its port for a
// minute, and the reservation asked for that port has it all the same.
void tst_LocalStack::aPortWantedAgainIsHadWhileItsConnectionsWait()
{
    quint16 port = 0;
    {
        PortReservation held;
        QVERIFY(held.reserve());
        port = held.port();
        QTcpServer server;
        QVERIFY2(server.listen(QHostAddress::LocalHost, port), qPrintable(server.errorString()));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(server.waitForNewConnection(kWaitMs));
        QTcpSocket *served = server.nextPendingConnection();
        QVERIFY(client.waitForConnected(kWaitMs));
        served->disconnectFromHost();
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    }
    // Waiting: a bind without address reuse is refused.
    QTcpSocket stranger;
    QVERIFY(!stranger.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress));
    PortReservation again;
    QVERIFY(again.reserve(port));
    QCOMPARE(again.port(), port);
    // Still nobody else's.
    PortReservation another;
    QVERIFY(another.reserve(port));
    QVERIFY(another.port() != port);
}

QTEST_GUILESS_MAIN(tst_LocalStack)
#include "tst_localstack.moc"
