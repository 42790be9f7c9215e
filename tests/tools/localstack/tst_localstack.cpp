#include "localstack/LocalStack.h"
#include "localstack/ProsodyRig.h"
#include "model/control/SeenMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "network/KelvaniNetworkHandler.h"
#include "network/ServiceEndpoints.h"
#include "runtime/SettingsStore.h"
#include "support/CoreOnServers.h"
#include "support/TestSupport.h"
#include "testserver/LocalStackFile.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiProcedure.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"
#include "webapi/WebApiMetaTypes.h"
#include "xmpp/ServerInfo.h"

#include <QHostAddress>
#include <QJsonArray>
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
    void signInPicksTheAccountByNumber_data();
    void signInPicksTheAccountByNumber();
    void demoContentIsServed_data();
    void demoContentIsServed();
    void peerEchoesAndMarksSeen();
    void peerAndBotAnswer_data();
    void peerAndBotAnswer();
    void stopEndsEveryChildAndARestartKeepsTheSecrets();
    void aLaterRunOnTheFolderKeepsTheChatServersAddress();
    void accountsWrittenByTheRigSignIn_data();
    void accountsWrittenByTheRigSignIn();
    void aFailedBackgroundStartIsReportedAndLeavesNothing();
    void theLauncherRestartsAClientInsideTheStack();
    void portsAreKeptForTheirServers();

private:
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
                             ServiceEndpoints::kDownloadSiteVariable, ServiceEndpoints::kStorageUrlVariable,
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
}

// The stack serves its demo content to the first account as the service would: each
// procedure a screen asks for answers what the data file names.
void tst_LocalStack::demoContentIsServed()
{
    QFETCH(int, procedure);
    QFETCH(QVariantMap, inputs);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QJsonObject first = accountRecord(m_stack->folder(), 0);
    SettingsStore *settings = SettingsStore::instance();
    settings->setSetting(ApiKeys::Username, first.value(LocalStackFile::kUsername).toString());
    settings->setSetting(ApiKeys::Token, first.value(LocalStackFile::kToken).toString());
    settings->setSetting(ApiKeys::HashMethod, QStringLiteral("SHA256"));
    settings->setSetting(ApiKeys::PhoneNo, first.value(LocalStackFile::kNumber).toString());
    KelvaniWebApi api;
    QSignalSpy reports(api.handler(), &ProcedureHandler::replyReport);
    QHash<QString, QJsonValue> values;
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        values.insert(it.key(), QJsonValue::fromVariant(it.value()));
    api.handler()->start(ApiProcedure::Type(procedure), values);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), kWaitMs);
    const QJsonObject reply = reports.constFirst().at(1).toJsonObject();
    QStringList found;
    for (const QString &keys : path.split(QLatin1Char(';')))
        found << valuesAt(reply, keys.split(QLatin1Char('/')));
    QCOMPARE(found.join(QLatin1Char(';')), expected);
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
}

// The answering peer answers the first account in the group too and with the media its
// words ask for, each on the stack's file server; the demo bot answers a key with its
// keyboard.
void tst_LocalStack::peerAndBotAnswer()
{
    QFETCH(int, majorType);
    QFETCH(QString, to);
    QFETCH(QString, text);
    QFETCH(int, answerMinorType);
    QFETCH(QString, answer);
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    ServerInfo info;
    QVERIFY(info.fromJson(chatServerRecord(accountRecord(m_stack->folder(), 0))));
    ChatPeer me;
    me.client.setRooms({QStringLiteral("g_demo_friends")});
    QVERIFY(me.signIn(info));
    QTRY_VERIFY_WITH_TIMEOUT(!me.client.joinedRoomJids().isEmpty(), kWaitMs);
    const QString first = accountRecord(m_stack->folder(), 0).value(LocalStackFile::kUsername).toString();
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

void tst_LocalStack::stopEndsEveryChildAndARestartKeepsTheSecrets()
{
    QVERIFY2(m_stack->startPeer(), qPrintable(m_stack->errorString()));
    const QList<qint64> children = m_stack->processIds();
    QCOMPARE(children.size(), 3);
    const QJsonObject before = LocalStackFile::read(m_stack->folder() + QLatin1Char('/') + LocalStackFile::kFileName);
    m_stack->stop();
    QVERIFY(!m_stack->isRunning());
    QVERIFY(m_stack->processIds().isEmpty());
    for (const qint64 pid : children)
        QVERIFY2(!alive(pid), qPrintable(QString::number(pid)));

    QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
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
    stack.startInBackground(true);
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
    QFile script(client);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral(R"SH(#!/bin/bash
port=${KELVANI_WEBAPI_URL##*:}; port=${port%/}
answers() { (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && echo up || echo down; }
starts=$(cat '%1' 2>/dev/null | wc -l)
if [ "$starts" = 0 ]; then
    # The first start comes up beside the servers: it waits for them.
    for i in $(seq 200); do [ "$(answers)" = up ] && break; sleep 0.1; done
fi
echo "$(answers) restart-by-parent=$KELVANI_RESTART_BY_PARENT" >> '%1'
[ "$starts" = 0 ] && exit 1
exit 0
)SH").arg(record).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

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
    // Everything the launcher started has ended.
    const QStringList running = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : running) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (commandLine.open(QIODevice::ReadOnly))
            QVERIFY2(!commandLine.readAll().contains(folder.toLocal8Bit()), qPrintable(entry));
    }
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

QTEST_GUILESS_MAIN(tst_LocalStack)
#include "tst_localstack.moc"
