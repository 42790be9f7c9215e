#include "localstack/LocalStack.h"

#include "localstack/ProsodyRig.h"
#include "model/file/FileServerHostTable.h"
#include "network/ServiceEndpoints.h"
#include "platform/CrashDumpUploader.h"
#include "testserver/LocalStackDemo.h"
#include "testserver/LocalStackFile.h"
#include "testserver/TestPki.h"
#include "testserver/UpdateTestService.h"
#include "testserver/WebApiTestService.h"
#include "webapi/RestartHook.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <grp.h>
#include <signal.h>
#include <unistd.h>

#ifndef KELVANI_LOCALSTACK_BUILD_DIR
#define KELVANI_LOCALSTACK_BUILD_DIR ""
#endif

namespace {

const int kStartTimeoutMs = 20000;
// How much of a child's other output a failed start tells.
const int kChildLogChars = 4096;
const int kStopTimeoutMs = 5000;
// How often a starting prosody is asked whether it listens (each ask takes well under 1 ms).
const int kProbeIntervalMs = 10;
const QString kServerProgram = QStringLiteral("tools/testserver/kelvani-testserver");
const QString kPeerProgram = QStringLiteral("tools/testprograms/kelvani-testprogram");
const QString kProsodyFolder = QStringLiteral("prosody");
const QString kHomeFolder = QStringLiteral("home");
const QString kRuntimeFolder = QStringLiteral("run");
const QString kPkiFolder = QStringLiteral("pki");
const QString kServerUser = QStringLiteral("prosody");
const QString kChatRecordName = QStringLiteral("message-record.jsonl");
const QString kServerStateName = QStringLiteral("server-state.json");
const QString kServerFilesFolder = QStringLiteral("server-files");
// The name the stack's file server would have on the service; its files come from localhost.
const QString kFileServerName = QStringLiteral("files.kelvani.test");

struct DemoAccount {
    const char *number;
    const char *nationalNumber;
    const char *username;
    const char *displayName;
    const char *homeName;
};

const DemoAccount kDemoAccounts[] = {
    {"989120000001", "9120000001", "u_demo_first", "Sara (demo)", "first"},
    {"989120000002", "9120000002", "u_demo_second", "Dara (demo)", "second"},
};

constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The whole lines read so far; a partial last line stays for the next read.
QStringList takeLines(QByteArray &pending, QProcess &process)
{
    pending += process.readAll();
    QStringList lines;
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        lines << QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
    }
    return lines;
}

bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerOnly);
}

} // namespace

LocalStack::LocalStack(const QString &folder, const QString &buildFolder, QObject *parent)
    : QObject(parent),
      m_folder(QDir(folder).absolutePath()),
      m_buildFolder(buildFolder.isEmpty() ? QStringLiteral(KELVANI_LOCALSTACK_BUILD_DIR) : buildFolder),
      // Children, so that the stack may be moved to a thread of its own.
      m_certificates(this),
      m_prosodyProbe(this),
      m_startDeadline(this),
      m_server(this),
      m_peer(this)
{
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_peer.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_server, &QProcess::readyRead, this, &LocalStack::readServer);
    connect(&m_peer, &QProcess::readyRead, this, &LocalStack::readPeer);
    // A child's last words come before the error that names them.
    const auto ended = [this](const QString &name, void (LocalStack::*readRest)(), const QString *log) {
        return [this, name, readRest, log](int exitCode, QProcess::ExitStatus) {
            if (m_stopping)
                return;
            (this->*readRest)();
            emit childEnded(name, exitCode);
            if (m_starting)
                failStart(QStringLiteral("%1 ended (%2) while the stack started %3").arg(name).arg(exitCode).arg(*log));
        };
    };
    connect(&m_server, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            ended(QStringLiteral("kelvani-testserver"), &LocalStack::readServer, &m_serverLog));
    connect(&m_peer, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            ended(QStringLiteral("answering peer"), &LocalStack::readPeer, &m_peerLog));
    connect(&m_certificates, &QFutureWatcher<QString>::finished, this, &LocalStack::certificatesMade);
    m_prosodyProbe.setInterval(kProbeIntervalMs);
    connect(&m_prosodyProbe, &QTimer::timeout, this, &LocalStack::probeProsody);
    m_startDeadline.setSingleShot(true);
    connect(&m_startDeadline, &QTimer::timeout, this, [this] {
        failStart(QStringLiteral("the stack did not come up in %1 s").arg(kStartTimeoutMs / 1000));
    });
}

LocalStack::~LocalStack()
{
    stop();
}

QString LocalStack::number(Account account)
{
    return QLatin1String(kDemoAccounts[account].number);
}

QString LocalStack::nationalNumber(Account account)
{
    return QLatin1String(kDemoAccounts[account].nationalNumber);
}

QString LocalStack::displayName(Account account)
{
    return QString::fromUtf8(kDemoAccounts[account].displayName);
}

QString LocalStack::username(Account account) const
{
    return QLatin1String(kDemoAccounts[account].username);
}

bool LocalStack::fail(const QString &what)
{
    m_error = what;
    stop();
    return false;
}

QString LocalStack::stackFile() const
{
    return m_folder + QLatin1Char('/') + LocalStackFile::kFileName;
}

QString LocalStack::chatRecordFile() const
{
    return m_folder + QLatin1Char('/') + kProsodyFolder + QStringLiteral("/data/") + kChatRecordName;
}

QString LocalStack::program(const QString &relative) const
{
    return m_buildFolder + QLatin1Char('/') + relative;
}

bool LocalStack::startTied(QProcess &process, const QString &path, const QStringList &arguments, QString *error)
{
    if (!QFileInfo(path).isExecutable()) {
        *error = QStringLiteral("%1 is missing").arg(path);
        return false;
    }
    // setpriv asks the system for the signal before it runs the program in its place.
    process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), path} + arguments);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        *error = QStringLiteral("%1 did not start: %2").arg(path, process.errorString());
        return false;
    }
    return true;
}

bool LocalStack::prepareFolder()
{
    if (!makePrivateFolder(m_folder))
        return false;
    if (::geteuid() == 0) {
        // Run as root, prosody runs as its own user and must pass through the stack folder
        // to its own part: its group may enter, not list or read.
        const group *serverGroup = ::getgrnam(kServerUser.toLocal8Bit().constData());
        if (!serverGroup || ::chown(QFile::encodeName(m_folder).constData(), 0, serverGroup->gr_gid) != 0
            || !QFile::setPermissions(m_folder, kOwnerOnly | QFileDevice::ExeGroup))
            return false;
    }
    for (const DemoAccount &account : kDemoAccounts) {
        for (const QString &sub : {kHomeFolder, kRuntimeFolder}) {
            if (!makePrivateFolder(m_folder + QLatin1Char('/') + sub)
                || !makePrivateFolder(m_folder + QLatin1Char('/') + sub + QLatin1Char('/')
                                      + QLatin1String(account.homeName)))
                return false;
        }
    }
    return true;
}

void LocalStack::loadOrMakeKeptValues()
{
    // Passwords and tokens are made once and kept, so that a client signed in on an
    // earlier run stays signed in; so is the demo's first day.
    const QJsonObject kept = LocalStackFile::read(stackFile());
    QHash<QString, QString> keptBots;
    const QJsonObject earlierBot = kept.value(LocalStackFile::kBot).toObject();
    keptBots.insert(earlierBot.value(LocalStackFile::kUsername).toString(), earlierBot.value(LocalStackFile::kPassword).toString());
    for (const QJsonValue &bot : kept.value(LocalStackFile::kBots).toArray())
        keptBots.insert(bot.toObject().value(LocalStackFile::kUsername).toString(),
                        bot.toObject().value(LocalStackFile::kPassword).toString());
    m_bots.clear();
    for (const QJsonValue &bot : LocalStackDemo::data().value(QStringLiteral("bots")).toArray()) {
        AccountRecord record;
        record.username = bot.toObject().value(QStringLiteral("id")).toString();
        record.password = keptBots.value(record.username);
        record.madeNow = record.password.isEmpty();
        if (record.madeNow)
            record.password = WebApiTestService::randomText(24);
        m_bots.append(record);
    }
    m_webPort = quint16(kept.value(LocalStackFile::kWebPort).toInt());
    m_stickerPort = quint16(kept.value(LocalStackFile::kStickerPort).toInt());
    // The demo is dated before the folder's first day, at every start the same.
    m_demoDay = kept.value(LocalStackFile::kDemoDay).toString();
    if (!QDate::fromString(m_demoDay, Qt::ISODate).isValid())
        m_demoDay = QDate::currentDate().toString(Qt::ISODate);
    const QJsonArray accounts = kept.value(LocalStackFile::kAccounts).toArray();
    for (int i = 0; i < 2; ++i) {
        const QJsonObject old = accounts.at(i).toObject();
        AccountRecord &record = m_accounts[i];
        record.username = QLatin1String(kDemoAccounts[i].username);
        record.password = old.value(LocalStackFile::kPassword).toString();
        record.token = old.value(LocalStackFile::kToken).toString();
        record.madeNow = record.password.isEmpty();
        if (record.madeNow)
            record.password = WebApiTestService::randomText(24);
        if (record.token.isEmpty())
            record.token = WebApiTestService::randomText(40);
    }
}

bool LocalStack::writeStackFile()
{
    QJsonArray accounts;
    for (int i = 0; i < 2; ++i) {
        const AccountRecord &record = m_accounts[i];
        accounts.append(QJsonObject{
            {LocalStackFile::kNumber, number(Account(i))},
            {LocalStackFile::kUsername, record.username},
            {LocalStackFile::kNickname, displayName(Account(i))},
            {LocalStackFile::kPassword, record.password},
            {LocalStackFile::kToken, record.token},
            {LocalStackFile::kChatServer, m_prosody->serverRecord(record.username, record.password)},
        });
    }
    QJsonArray bots;
    for (const AccountRecord &bot : qAsConst(m_bots))
        bots.append(QJsonObject{{LocalStackFile::kUsername, bot.username}, {LocalStackFile::kPassword, bot.password}});
    const QJsonObject stack{
        {LocalStackFile::kAccounts, accounts},
        {LocalStackFile::kChatCertificate, m_prosody->certificateDerPath()},
        {LocalStackFile::kPkiFolder, m_folder + QLatin1Char('/') + kPkiFolder},
        {LocalStackFile::kWebPort, m_webPort},
        {LocalStackFile::kStickerPort, m_stickerPort},
        {LocalStackFile::kBotHost, m_prosody->botHost()},
        {LocalStackFile::kDemoDay, m_demoDay},
        {LocalStackFile::kChatRecord, chatRecordFile()},
        {LocalStackFile::kServiceNotices, m_prosody->serviceNoticesPath()},
        {LocalStackFile::kServerState, m_folder + QLatin1Char('/') + kServerStateName},
        {LocalStackFile::kServerFiles, m_folder + QLatin1Char('/') + kServerFilesFolder},
        {LocalStackFile::kBots, bots},
    };
    return LocalStackFile::write(stackFile(), stack);
}

bool LocalStack::prepare()
{
    if (m_prepared)
        return true;
    m_error.clear();
    if (!prepareFolder())
        return fail(QStringLiteral("cannot make the stack folder ") + m_folder);
    loadOrMakeKeptValues();
    m_prosody = std::make_unique<ProsodyRig>(m_folder + QLatin1Char('/') + kProsodyFolder);
    // The chat server's own record of what it routed: the archives a client signing in again
    // pages through, kept with the server's data.
    m_prosody->setMessageRecord(chatRecordFile());
    // Made (or found still valid) as the stack starts: a client reads them at its first
    // request, which no server answers before they are there.
    const TestPki pki(m_folder + QLatin1Char('/') + kPkiFolder);
    m_pinnedCertificate = pki.derPath(LocalStackFile::kServerIdentity);
    m_authority = pki.derPath(LocalStackFile::kAuthorityIdentity);
    // A kept stack listens where it did, so that the addresses its clients keep (a picture's,
    // a sticker's) still lead to it; the ports are held for the test server until it listens.
    if (!m_webHold.reserve(m_webPort) || !m_stickerHold.reserve(m_stickerPort))
        return fail(QStringLiteral("no free loopback ports"));
    m_webPort = m_webHold.port();
    m_stickerPort = m_stickerHold.port();
    m_webApiUrl = QStringLiteral("https://localhost:%1/").arg(m_webPort);
    m_stickerUrl = QStringLiteral("https://localhost:%1/").arg(m_stickerPort);
    m_prepared = true;
    return true;
}

bool LocalStack::start()
{
    if (isRunning())
        return true;
    QEventLoop loop;
    connect(this, &LocalStack::started, &loop, &QEventLoop::quit);
    connect(this, &LocalStack::startFailed, &loop, &QEventLoop::quit);
    startInBackground(NoPeer);
    if (m_starting)
        loop.exec();
    return isRunning();
}

void LocalStack::startInBackground(Peer peer)
{
    if (m_starting)
        return;
    m_starting = true;
    m_peerMode = peer;
    if (isRunning()) {
        advanceStart();
        return;
    }
    m_stopping = false;
    if (!prepare()) {
        failStart(m_error);
        return;
    }
    m_startDeadline.start(kStartTimeoutMs);
    // Key making is most of a first start: the chat server's and the web servers' at once,
    // off this thread. The test server finds its identity in the stack's folder.
    const ProsodyRig *rig = m_prosody.get();
    const QString webFolder = m_folder + QLatin1Char('/') + kPkiFolder;
    m_certificates.setFuture(QtConcurrent::run([rig, webFolder] {
        QFuture<QString> chat = QtConcurrent::run([rig] {
            QString error;
            return rig->makeCertificate(&error) ? QString() : QStringLiteral("prosody certificate: ") + error;
        });
        TestPki pki(webFolder);
        const bool webMade = !pki.server(LocalStackFile::kServerIdentity, LocalStackFile::kAuthorityIdentity).isNull();
        const QString chatError = chat.result();
        return webMade ? chatError : QStringLiteral("certificates: ") + pki.lastError();
    }));
}

void LocalStack::certificatesMade()
{
    if (!m_starting)
        return;
    if (const QString error = m_certificates.result(); !error.isEmpty()) {
        failStart(error);
        return;
    }
    if (!m_prosody->configure()) {
        failStart(QStringLiteral("prosody: ") + m_prosody->errorString());
        return;
    }
    for (const AccountRecord &record : m_accounts) {
        // An account kept with its password is left as it is.
        const bool needed = record.madeNow || !m_prosody->hasAccount(record.username);
        if (needed && !m_prosody->addAccount(record.username, record.password)) {
            failStart(QStringLiteral("prosody account: ") + m_prosody->errorString());
            return;
        }
    }
    for (const AccountRecord &bot : qAsConst(m_bots)) {
        const bool botNeeded = bot.madeNow || !m_prosody->hasAccount(bot.username, m_prosody->botHost());
        if (bot.username.isEmpty()
            || (botNeeded && !m_prosody->addAccount(bot.username, bot.password, m_prosody->botHost()))) {
            failStart(QStringLiteral("prosody bot account: ") + m_prosody->errorString());
            return;
        }
    }
    if (!m_prosody->addMutualSubscription(m_accounts[First].username, m_accounts[Second].username)) {
        failStart(QStringLiteral("prosody roster: ") + m_prosody->errorString());
        return;
    }
    if (!writeStackFile()) {
        failStart(QStringLiteral("cannot write ") + stackFile());
        return;
    }
    // The test server needs only the stack file: both servers come up side by side.
    if (!m_prosody->launch()) {
        failStart(QStringLiteral("prosody: ") + m_prosody->errorString());
        return;
    }
    m_serverPending.clear();
    m_serverLog.clear();
    if (!startTied(m_server, program(kServerProgram), {QStringLiteral("--stack"), stackFile()}, &m_error)) {
        failStart(m_error);
        return;
    }
    // The peer starts beside prosody too and signs in once it listens.
    if (m_peerMode != NoPeer && !launchPeer()) {
        failStart(m_error);
        return;
    }
    m_prosodyProbe.start();
}

void LocalStack::probeProsody()
{
    if (m_prosody->listens()) {
        m_prosodyProbe.stop();
        m_prosodyUp = true;
        advanceStart();
    } else if (!m_prosody->isRunning()) {
        failStart(m_prosody->startFailure());
    }
}

void LocalStack::advanceStart()
{
    if (!m_starting || !m_prosodyUp)
        return;
    // Started with the servers; on a stack already running, now.
    if (m_peerMode != NoPeer && !m_peerReady && m_peer.state() == QProcess::NotRunning && !launchPeer()) {
        failStart(m_error);
        return;
    }
    if (!m_serverReady || (m_peerMode != NoPeer && !m_peerReady))
        return;
    m_starting = false;
    m_startDeadline.stop();
    emit started();
}

void LocalStack::failStart(const QString &what)
{
    m_starting = false;
    m_startDeadline.stop();
    m_prosodyProbe.stop();
    fail(what);
    emit startFailed(m_error);
}

void LocalStack::readServer()
{
    for (const QString &line : takeLines(m_serverPending, m_server))
        handleServerLine(line);
}

void LocalStack::handleServerLine(const QString &line)
{
    emit serverLine(line);
    QString value;
    if (line == LocalStackFile::kReadyLine) {
        m_serverReady = true;
        advanceStart();
    } else if (LocalStackFile::lineValue(line, LocalStackFile::kCodeLine, &value)) {
        const int colon = value.lastIndexOf(QStringLiteral(": "));
        if (colon > 0)
            emit activationCodePrinted(value.left(colon), value.mid(colon + 2));
    } else if (m_serverLog.size() < kChildLogChars) {
        m_serverLog += line + QLatin1Char('\n');
    }
}

bool LocalStack::addChatAccount(const QString &user, const QString &password)
{
    return m_prosody && m_prosody->addAccount(user, password);
}

bool LocalStack::startPeer(Peer peer)
{
    if (peer == NoPeer || (m_peer.state() != QProcess::NotRunning && m_peerMode == peer))
        return true;
    if (!isRunning())
        return fail(QStringLiteral("the stack is not running"));
    // One process plays the account and runs the bots: the one running gives way.
    stopPeer();
    m_peerMode = peer;
    if (!launchPeer())
        return false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!m_peerReady && !deadline.hasExpired() && m_peer.state() == QProcess::Running)
        m_peer.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    if (!m_peerReady) {
        m_error = QStringLiteral("the answering peer did not sign in: ") + m_peerLog;
        stopPeer();
        return false;
    }
    return true;
}

bool LocalStack::launchPeer()
{
    m_peerPending.clear();
    m_peerLog.clear();
    m_peerReady = false;
    QProcessEnvironment environment = clientEnvironment(Second);
    // The peer keeps no data of its own beyond what its core writes into its HOME.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_peer.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("echopeer"), stackFile()};
    if (m_peerMode == BotsOnly)
        arguments << QLatin1String(LocalStackFile::kBotsOnlyArgument);
    return startTied(m_peer, program(kPeerProgram), arguments, &m_error);
}

void LocalStack::readPeer()
{
    for (const QString &line : takeLines(m_peerPending, m_peer)) {
        emit peerLine(line);
        QString value;
        if (line == LocalStackFile::kReadyLine) {
            m_peerReady = true;
            advanceStart();
        } else if (LocalStackFile::lineValue(line, LocalStackFile::kEchoedLine, &value)) {
            emit peerEchoed(value);
        } else if (LocalStackFile::lineValue(line, LocalStackFile::kReceivedLine, &value)) {
            emit peerReceived(value);
        } else if (m_peerLog.size() < kChildLogChars) {
            m_peerLog += line + QLatin1Char('\n');
        }
    }
}

void LocalStack::endChild(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(kStopTimeoutMs)) {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(kStopTimeoutMs);
    }
}

void LocalStack::stopPeer()
{
    const bool was = m_stopping;
    m_stopping = true;
    endChild(m_peer);
    m_stopping = was;
}

void LocalStack::stop()
{
    m_stopping = true;
    m_starting = false;
    m_startDeadline.stop();
    m_prosodyProbe.stop();
    // A certificate still being made uses the rig.
    m_certificates.waitForFinished();
    endChild(m_peer);
    endChild(m_server);
    m_serverReady = false;
    m_prosodyUp = false;
    m_prepared = false;
    // The ports go with the servers: a later stack on the folder finds them free.
    m_prosody.reset();
    m_webHold.release();
    m_stickerHold.release();
}

bool LocalStack::isRunning() const
{
    return m_prosodyUp && m_serverReady && m_server.state() == QProcess::Running && m_prosody && m_prosody->isRunning();
}

QList<qint64> LocalStack::processIds() const
{
    QList<qint64> ids;
    if (m_prosody && m_prosody->isRunning())
        ids << m_prosody->processId();
    for (const QProcess *process : {&m_server, &m_peer}) {
        if (process->state() != QProcess::NotRunning)
            ids << process->processId();
    }
    return ids;
}

QString LocalStack::clientHome(Account account) const
{
    return m_folder + QLatin1Char('/') + kHomeFolder + QLatin1Char('/') + QLatin1String(kDemoAccounts[account].homeName);
}

QProcessEnvironment LocalStack::clientEnvironment(Account account, const QProcessEnvironment &base) const
{
    QProcessEnvironment environment = base.isEmpty() ? QProcessEnvironment::systemEnvironment() : base;
    const QString home = clientHome(account);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder + QLatin1Char('/') + kRuntimeFolder
                                                                  + QLatin1Char('/') + QLatin1String(kDemoAccounts[account].homeName));
    // Every address of the service is the stack's.
    const QString pinned = m_pinnedCertificate + QDir::listSeparator() + m_authority;
    const QList<QPair<const char *, QString>> overrides{
        {ServiceEndpoints::kWebApiUrlVariable, m_webApiUrl},
        {ServiceEndpoints::kStickerUrlVariable, m_stickerUrl},
        {ServiceEndpoints::kFileServerUrlVariable, m_webApiUrl},
        {ServiceEndpoints::kCurrentSetVariable, pinned},
        {ServiceEndpoints::kFallbackSetVariable, pinned},
        {ServiceEndpoints::kChatServerCertVariable, m_prosody ? m_prosody->certificateDerPath() : QString()},
        // The file and sticker servers' uploads and downloads keep the default trust.
        {ServiceEndpoints::kFileServerAuthoritiesVariable, m_authority},
        // The stack's file server is the one of the host table that hands out its files.
        {ServiceEndpoints::kFileServerHostsVariable,
         FileServerHostTable::toSettingText({{kFileServerName, QStringLiteral("localhost")}})},
        // The stack's server answers the update check as the service does when this build is
        // the newest; a refused check is asked again every minute and warned of each time.
        {ServiceEndpoints::kUpdateUrlVariable, m_webApiUrl + QString::fromLatin1(UpdateTestService::folder().mid(1))},
        {ServiceEndpoints::kDownloadSiteVariable, m_webApiUrl},
        // The web site's pages a user opens (a channel's page, the terms) are the stack's.
        {ServiceEndpoints::kWebSiteVariable, m_webApiUrl},
        {CrashDumpUploader::UploadUrlVariable, m_webApiUrl + QStringLiteral("crash/post")},
        {ServiceEndpoints::kStorageUrlVariable, m_webApiUrl.chopped(1)},
    };
    for (const auto &entry : overrides)
        environment.insert(QLatin1String(entry.first), entry.second);
    // A restart (a language, font or scale change, a logout) ends the client with the
    // restart code and leaves the start to the launcher, inside the stack.
    environment.insert(QLatin1String(RestartHook::kParentRestartsVariable), QStringLiteral("1"));
    return environment;
}
