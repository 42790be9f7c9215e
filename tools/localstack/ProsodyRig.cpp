#include "localstack/ProsodyRig.h"

#include "testserver/TestPki.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

const QString kHost = QStringLiteral("kelvani.test");
const QString kRoomHost = QStringLiteral("conference.kelvani.test");
const QString kBotHost = QStringLiteral("bot.kelvani.test");
const QString kServerUser = QStringLiteral("prosody");
const QString kAuthority = QStringLiteral("Chat Test Authority");
const QString kServerIdentity = QStringLiteral("chat-server");
const QString kConfigName = QStringLiteral("prosody.cfg.lua");
const QString kLogName = QStringLiteral("prosody.log");
const int kStartTimeoutMs = 15000;
const int kStopTimeoutMs = 5000;

// The modules of the chat server the client relies on: stream management, carbons, last
// activity, privacy lists (from Debian's prosody-modules), ping, roster and discovery.
const char kConfigTemplate[] = R"(-- A private prosody for one test executable.
pidfile = "@DIR@/prosody.pid"
data_path = "@DIR@/data"
log = { warn = "@DIR@/prosody.log" }
interfaces = { "127.0.0.1" }
c2s_ports = { @PORT@ }
c2s_direct_tls_ports = { @TLSPORT@ }
s2s_ports = { }
component_ports = { }
http_ports = { }
https_ports = { }
plugin_paths = { "/usr/lib/prosody/modules" }
modules_enabled = { "roster", "saslauth", "tls", "disco", "ping", "carbons", "smacks", "lastactivity", "privacy_lists" }
modules_disabled = { "s2s" }
authentication = "internal_plain"
storage = "internal"
c2s_require_encryption = true
allow_registration = false
VirtualHost "@HOST@"
  ssl = { key = "@DIR@/certs/server.key", certificate = "@DIR@/certs/server.crt" }
VirtualHost "@BOTHOST@"
  ssl = { key = "@DIR@/certs/server.key", certificate = "@DIR@/certs/server.crt" }
Component "@MUCHOST@" "muc"
  muc_room_locking = false
)";

bool isRoot()
{
    return ::geteuid() == 0;
}

quint16 freePort(QTcpServer &holder)
{
    return holder.listen(QHostAddress::LocalHost, 0) ? holder.serverPort() : 0;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Hands the folder to the server's user, which cannot read root's files.
bool giveToServerUser(const QString &path)
{
    const passwd *account = ::getpwnam(kServerUser.toLocal8Bit().constData());
    if (!account)
        return false;
    QStringList paths{path};
    QDir dir(path);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !giveToServerUser(entry.filePath()))
            return false;
        if (!entry.isDir())
            paths << entry.filePath();
    }
    for (const QString &item : paths) {
        if (::chown(QFile::encodeName(item).constData(), account->pw_uid, account->pw_gid) != 0)
            return false;
    }
    return true;
}

} // namespace

ProsodyRig::ProsodyRig()
{
    m_server.setProcessChannelMode(QProcess::MergedChannels);
}

ProsodyRig::ProsodyRig(const QString &folder)
    : ProsodyRig()
{
    m_folder = folder;
    m_kept = true;
}

ProsodyRig::~ProsodyRig()
{
    stop();
    if (!m_kept && !m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QString ProsodyRig::host() const
{
    return kHost;
}

QString ProsodyRig::roomHost() const
{
    return kRoomHost;
}

QString ProsodyRig::botHost() const
{
    return kBotHost;
}

QJsonObject ProsodyRig::serverRecord(const QString &user, const QString &password, const QString &protocol,
                                     const QString &encryptionMode) const
{
    const quint16 port = protocol == QLatin1String("tls2") ? m_directTlsPort : m_starttlsPort;
    return {
        {QStringLiteral("Application"), QStringLiteral("chat")},
        {QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("PortNo"), QString::number(port)},
        {QStringLiteral("Protocol"), QJsonArray{protocol}},
        {QStringLiteral("Hostname"), host()},
        {QStringLiteral("GroupHostname"), roomHost()},
        {QStringLiteral("Username"), user},
        {QStringLiteral("Password"), password},
        {QStringLiteral("EncryptionMode"), encryptionMode},
        {QStringLiteral("GProto"), QStringLiteral("proto1")},
    };
}

bool ProsodyRig::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool ProsodyRig::makeFolder()
{
    if (m_kept) {
        QDir dir(m_folder);
        if (!dir.mkpath(QStringLiteral("data")) || !dir.mkpath(QStringLiteral("certs")))
            return fail(QStringLiteral("cannot make the server's folders in ") + m_folder);
        // Its keys and account data are nobody else's to read.
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_keptPki = std::make_unique<TestPki>(m_folder + QStringLiteral("/pki"));
        return true;
    }
    // The test sandbox is root's own (mode 700); run as root, the server's user could not
    // reach a folder inside it.
    const QString base = isRoot() ? QStringLiteral("/tmp") : QDir::tempPath();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/kelvani-prosody-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return fail(QStringLiteral("no temporary folder under ") + base);
    m_folder = QFile::decodeName(pattern);
    QDir dir(m_folder);
    return (dir.mkpath(QStringLiteral("data")) && dir.mkpath(QStringLiteral("certs")))
        || fail(QStringLiteral("cannot make the server's folders"));
}

bool ProsodyRig::writeConfiguration()
{
    QTcpServer first;
    QTcpServer second;
    m_starttlsPort = freePort(first);
    m_directTlsPort = freePort(second);
    if (!m_starttlsPort || !m_directTlsPort)
        return fail(QStringLiteral("no free loopback ports"));

    TestPki &pki = m_keptPki ? *m_keptPki : TestPki::instance();
    TestPki::Identity identity = pki.server(kServerIdentity, kAuthority);
    if (identity.isNull())
        return fail(QStringLiteral("certificate: ") + pki.lastError());
    const QString certs = m_folder + QStringLiteral("/certs/");
    if (!copyFile(identity.certificatePath, certs + QStringLiteral("server.crt"))
        || !copyFile(identity.certificatePath.chopped(4) + QStringLiteral(".key"),
                     certs + QStringLiteral("server.key")))
        return fail(QStringLiteral("cannot copy the server's certificate"));
    m_certificate = identity.certificate;
    m_certificateDer = identity.derPath;

    QString config = QString::fromUtf8(kConfigTemplate);
    config.replace(QStringLiteral("@DIR@"), m_folder)
        .replace(QStringLiteral("@HOST@"), kHost)
        .replace(QStringLiteral("@MUCHOST@"), kRoomHost)
        .replace(QStringLiteral("@BOTHOST@"), kBotHost)
        .replace(QStringLiteral("@PORT@"), QString::number(m_starttlsPort))
        .replace(QStringLiteral("@TLSPORT@"), QString::number(m_directTlsPort));
    QFile file(m_folder + QLatin1Char('/') + kConfigName);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
        return fail(QStringLiteral("cannot write the configuration"));
    file.close();
    if (isRoot() && !giveToServerUser(m_folder))
        return fail(QStringLiteral("cannot hand the folder to the prosody user"));
    return true;
}

QStringList ProsodyRig::commandPrefix() const
{
    // The server dies with the test executable, even one that crashed.
    QStringList prefix{QStringLiteral("--pdeathsig"), QStringLiteral("KILL")};
    if (isRoot()) {
        prefix << QStringLiteral("--reuid=") + kServerUser << QStringLiteral("--regid=") + kServerUser
               << QStringLiteral("--init-groups");
    }
    return prefix;
}

bool ProsodyRig::runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("setpriv"), commandPrefix() << program
                                                          << QStringLiteral("--config")
                                                          << m_folder + QLatin1Char('/') + kConfigName
                                                          << arguments);
    if (!tool.waitForFinished(kStartTimeoutMs) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return fail(program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAll()));
    return true;
}

bool ProsodyRig::waitForPort(quint16 port)
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (m_server.state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            return true;
        // The server is still loading its modules; a refused connection returns at once.
        m_server.waitForFinished(50);
    }
    return false;
}

bool ProsodyRig::start()
{
    if (isRunning())
        return true;
    // A stopped server starts again as it was: same ports, accounts and certificate.
    if (!m_configured) {
        if (!makeFolder() || !writeConfiguration())
            return false;
        m_configured = true;
    }
    m_server.start(QStringLiteral("setpriv"),
                   commandPrefix() << QStringLiteral("prosody") << QStringLiteral("--config")
                                   << m_folder + QLatin1Char('/') + kConfigName
                                   << QStringLiteral("-F"));
    if (!m_server.waitForStarted(kStartTimeoutMs))
        return fail(QStringLiteral("prosody did not start: ") + m_server.errorString());
    if (!waitForPort(m_starttlsPort) || !waitForPort(m_directTlsPort)) {
        const QString output = QString::fromLocal8Bit(m_server.readAll());
        stop();
        return fail(QStringLiteral("prosody is not listening: ") + output + serverLog());
    }
    return true;
}

void ProsodyRig::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // A paused server takes no signal but KILL until it runs again.
    ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT);
    m_server.terminate();
    if (!m_server.waitForFinished(kStopTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished(kStopTimeoutMs);
    }
}

bool ProsodyRig::isRunning() const
{
    return m_server.state() == QProcess::Running;
}

bool ProsodyRig::addAccount(const QString &user, const QString &password, const QString &host)
{
    return runTool(QStringLiteral("prosodyctl"),
                   {QStringLiteral("register"), user, host.isEmpty() ? kHost : host, password});
}

namespace {

// Prosody's file storage names: every character but a letter or digit as "%xx".
QString storageName(const QString &name)
{
    QString encoded;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            encoded += c;
        else
            encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return encoded;
}

} // namespace

bool ProsodyRig::hasAccount(const QString &user, const QString &host) const
{
    return QFile::exists(m_folder + QStringLiteral("/data/") + storageName(host.isEmpty() ? kHost : host)
                         + QStringLiteral("/accounts/") + storageName(user) + QStringLiteral(".dat"));
}

bool ProsodyRig::addMutualSubscription(const QString &user, const QString &other)
{
    m_rosters[user] << other;
    m_rosters[other] << user;
    return writeRoster(user) && writeRoster(other);
}

bool ProsodyRig::writeRoster(const QString &user)
{
    const QString folder = m_folder + QStringLiteral("/data/") + storageName(kHost) + QStringLiteral("/roster");
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make the roster folder"));
    QString text = QStringLiteral("return {\n\t[false] = { [\"version\"] = 1; };\n");
    for (const QString &contact : m_rosters.value(user)) {
        text += QStringLiteral("\t[\"%1@%2\"] = { [\"subscription\"] = \"both\"; [\"groups\"] = {}; };\n")
                    .arg(contact, kHost);
    }
    text += QStringLiteral("};\n");
    QFile file(folder + QLatin1Char('/') + storageName(user) + QStringLiteral(".dat"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return fail(QStringLiteral("cannot write the roster of ") + user);
    file.close();
    if (isRoot() && !giveToServerUser(m_folder + QStringLiteral("/data")))
        return fail(QStringLiteral("cannot hand the roster to the prosody user"));
    return true;
}

bool ProsodyRig::pause()
{
    return isRunning() && ::kill(static_cast<pid_t>(m_server.processId()), SIGSTOP) == 0;
}

bool ProsodyRig::resume()
{
    return isRunning() && ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT) == 0;
}

QString ProsodyRig::serverLog() const
{
    QFile file(m_folder + QLatin1Char('/') + kLogName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
