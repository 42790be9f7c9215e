#include "localstack/LocalStack.h"

#include "localstack/ProsodyRig.h"
#include "network/ServiceEndpoints.h"
#include "platform/CrashDumpUploader.h"
#include "testserver/LocalStackFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>

#include <grp.h>
#include <signal.h>
#include <unistd.h>

#ifndef KELVANI_LOCALSTACK_BUILD_DIR
#define KELVANI_LOCALSTACK_BUILD_DIR ""
#endif

namespace {

const int kStartTimeoutMs = 20000;
const int kStopTimeoutMs = 5000;
const QString kServerProgram = QStringLiteral("tools/testserver/kelvani-testserver");
const QString kPeerProgram = QStringLiteral("tools/testprograms/kelvani-testprogram");
const QString kProsodyFolder = QStringLiteral("prosody");
const QString kHomeFolder = QStringLiteral("home");
const QString kRuntimeFolder = QStringLiteral("run");
const QString kServerUser = QStringLiteral("prosody");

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

QString randomSecret(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return text;
}

bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kOwnerOnly);
}

} // namespace

LocalStack::LocalStack(const QString &folder, const QString &buildFolder, QObject *parent)
    : QObject(parent),
      m_folder(QDir(folder).absolutePath()),
      m_buildFolder(buildFolder.isEmpty() ? QStringLiteral(KELVANI_LOCALSTACK_BUILD_DIR) : buildFolder)
{
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_peer.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_server, &QProcess::readyRead, this, &LocalStack::readServer);
    connect(&m_peer, &QProcess::readyRead, this, &LocalStack::readPeer);
    const auto ended = [this](const QString &name) {
        return [this, name](int exitCode, QProcess::ExitStatus) {
            if (!m_stopping)
                emit childEnded(name, exitCode);
        };
    };
    connect(&m_server, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            ended(QStringLiteral("kelvani-testserver")));
    connect(&m_peer, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            ended(QStringLiteral("answering peer")));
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

QString LocalStack::program(const QString &relative) const
{
    return m_buildFolder + QLatin1Char('/') + relative;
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

bool LocalStack::loadOrMakeAccounts()
{
    // Passwords and tokens are made once and kept, so that a client signed in on an
    // earlier run stays signed in.
    const QJsonObject kept = LocalStackFile::read(stackFile());
    const QJsonArray accounts = kept.value(LocalStackFile::kAccounts).toArray();
    for (int i = 0; i < 2; ++i) {
        const QJsonObject old = accounts.at(i).toObject();
        AccountRecord &record = m_accounts[i];
        record.username = QLatin1String(kDemoAccounts[i].username);
        record.password = old.value(LocalStackFile::kPassword).toString();
        record.token = old.value(LocalStackFile::kToken).toString();
        record.madeNow = record.password.isEmpty();
        if (record.madeNow)
            record.password = randomSecret(24);
        if (record.token.isEmpty())
            record.token = randomSecret(40);
    }
    return true;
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
    const QJsonObject stack{
        {LocalStackFile::kAccounts, accounts},
        {LocalStackFile::kChatCertificate, m_prosody->certificateDerPath()},
        {LocalStackFile::kPkiFolder, m_folder + QStringLiteral("/pki")},
    };
    return LocalStackFile::write(stackFile(), stack);
}

bool LocalStack::start()
{
    if (isRunning())
        return true;
    m_error.clear();
    m_stopping = false;
    if (!prepareFolder())
        return fail(QStringLiteral("cannot make the stack folder ") + m_folder);
    if (!loadOrMakeAccounts())
        return false;
    m_prosody = std::make_unique<ProsodyRig>(m_folder + QLatin1Char('/') + kProsodyFolder);
    if (!m_prosody->start())
        return fail(QStringLiteral("prosody: ") + m_prosody->errorString());
    for (const AccountRecord &record : m_accounts) {
        // Registering takes a second each: an account kept with its password is left as is.
        const bool needed = record.madeNow || !m_prosody->hasAccount(record.username);
        if (needed && !m_prosody->addAccount(record.username, record.password))
            return fail(QStringLiteral("prosody account: ") + m_prosody->errorString());
    }
    if (!m_prosody->addMutualSubscription(m_accounts[First].username, m_accounts[Second].username))
        return fail(QStringLiteral("prosody roster: ") + m_prosody->errorString());
    if (!writeStackFile())
        return fail(QStringLiteral("cannot write ") + stackFile());
    return startServer();
}

bool LocalStack::startServer()
{
    m_serverPending.clear();
    m_webApiUrl.clear();
    m_server.start(program(kServerProgram), {QStringLiteral("--stack"), stackFile()});
    if (!m_server.waitForStarted(kStartTimeoutMs))
        return fail(QStringLiteral("kelvani-testserver did not start: ") + m_server.errorString());
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!m_serverReady && !deadline.hasExpired() && m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    if (!m_serverReady)
        return fail(QStringLiteral("kelvani-testserver did not come up"));
    return true;
}

void LocalStack::readServer()
{
    m_serverPending += m_server.readAll();
    int end;
    while ((end = m_serverPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_serverPending.left(end));
        m_serverPending.remove(0, end + 1);
        handleServerLine(line);
    }
}

void LocalStack::handleServerLine(const QString &line)
{
    emit serverLine(line);
    QString value;
    if (LocalStackFile::lineValue(line, LocalStackFile::kWebApiLine, &value)) {
        m_webApiUrl = value.section(QLatin1Char(' '), 0, 0);
    } else if (LocalStackFile::lineValue(line, LocalStackFile::kStickerLine, &value)) {
        m_stickerUrl = value.section(QLatin1Char(' '), 0, 0);
    } else if (LocalStackFile::lineValue(line, LocalStackFile::kPinnedLine, &value)) {
        m_pinnedCertificate = value;
    } else if (LocalStackFile::lineValue(line, LocalStackFile::kAuthorityLine, &value)) {
        m_authority = value;
    } else if (line == LocalStackFile::kReadyLine) {
        m_serverReady = !m_webApiUrl.isEmpty() && !m_pinnedCertificate.isEmpty();
    } else if (LocalStackFile::lineValue(line, LocalStackFile::kCodeLine, &value)) {
        const int colon = value.lastIndexOf(QStringLiteral(": "));
        if (colon > 0)
            emit activationCodePrinted(value.left(colon), value.mid(colon + 2));
    }
}

bool LocalStack::startPeer()
{
    if (m_peer.state() != QProcess::NotRunning)
        return true;
    if (!isRunning())
        return fail(QStringLiteral("the stack is not running"));
    m_peerPending.clear();
    m_peerReady = false;
    QProcessEnvironment environment = clientEnvironment(Second);
    // The peer keeps no data of its own beyond what its core writes into its HOME.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_peer.setProcessEnvironment(environment);
    m_peer.start(program(kPeerProgram), {QStringLiteral("echopeer"), stackFile()});
    if (!m_peer.waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("the answering peer did not start: ") + m_peer.errorString();
        return false;
    }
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

void LocalStack::readPeer()
{
    m_peerPending += m_peer.readAll();
    int end;
    while ((end = m_peerPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_peerPending.left(end));
        m_peerPending.remove(0, end + 1);
        emit peerLine(line);
        QString value;
        if (line == LocalStackFile::kReadyLine)
            m_peerReady = true;
        else if (LocalStackFile::lineValue(line, LocalStackFile::kEchoedLine, &value))
            emit peerEchoed(value);
        else if (m_peerLog.size() < 4096)
            m_peerLog += line + QLatin1Char('\n');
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
    endChild(m_peer);
    endChild(m_server);
    m_serverReady = false;
    if (m_prosody)
        m_prosody->stop();
}

bool LocalStack::isRunning() const
{
    return m_serverReady && m_server.state() == QProcess::Running && m_prosody && m_prosody->isRunning();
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
        {ServiceEndpoints::kUpdateUrlVariable, m_webApiUrl + QStringLiteral("update/")},
        {ServiceEndpoints::kDownloadSiteVariable, m_webApiUrl},
        {CrashDumpUploader::UploadUrlVariable, m_webApiUrl + QStringLiteral("crash/post")},
        {ServiceEndpoints::kStorageUrlVariable, m_webApiUrl.chopped(1)},
    };
    for (const auto &entry : overrides)
        environment.insert(QLatin1String(entry.first), entry.second);
    return environment;
}
