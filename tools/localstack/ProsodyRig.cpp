#include "localstack/ProsodyRig.h"

#include "model/message/BotAddress.h"
#include "testserver/TestPki.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QTcpSocket>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

const QString kHost = QStringLiteral("kelvani.test");
const QString kRoomHost = QStringLiteral("conference.kelvani.test");
const QString kServerUser = QStringLiteral("prosody");
const QString kAuthority = QStringLiteral("Chat Test Authority");
const QString kServerIdentity = QStringLiteral("chat-server");
const QString kConfigName = QStringLiteral("prosody.cfg.lua");
const QString kLogName = QStringLiteral("prosody.log");
// A kept folder's ports, "<STARTTLS> <direct TLS>": a client keeps the chat server's
// record it was given, so a later start listens where the earlier one did when it can.
const QString kPortsName = QStringLiteral("ports");
const QString kPkiFolder = QStringLiteral("/pki");
const int kStartTimeoutMs = 15000;
const int kStopTimeoutMs = 5000;
// How long a loopback connection may take to be told, and how often a starting server is asked.
const int kProbeMs = 200;
const int kProbeIntervalMs = 10;

// The modules of the chat server the client relies on: stream management, carbons, last
// activity, privacy lists (from Debian's prosody-modules), ping, roster and discovery; rooms
// show every occupant's real address, which is what the client believes a member by.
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
plugin_paths = { "/usr/lib/prosody/modules", "@DIR@/plugins" }
modules_enabled = { "roster", "saslauth", "tls", "disco", "ping", "carbons", "smacks", "lastactivity", "privacy_lists", "stack_notices", "stack_server_time"@OFFLINE@@RECORDMODULE@ }
@RECORDOPTION@
modules_disabled = { "s2s" }
authentication = "internal_plain"
storage = "internal"
c2s_require_encryption = true
c2s_stanza_size_limit = @STANZALIMIT@
allow_registration = false
VirtualHost "@HOST@"
  ssl = { key = "@DIR@/certs/server.key", certificate = "@DIR@/certs/server.crt" }
  stack_notices_path = @NOTICES@
VirtualHost "@BOTHOST@"
  ssl = { key = "@DIR@/certs/server.key", certificate = "@DIR@/certs/server.crt" }
Component "@MUCHOST@" "muc"
  muc_room_locking = false
  muc_room_default_public_jids = true
  modules_enabled = { @MUCMODULES@ }
)";

const QString kRecordModuleName = QStringLiteral("stack_record");

// The message record: every message with a body the server routes, one JSON line each
// ("kind" "chat" with the bare "from" and "to", or "groupchat" with the "room" and the
// member's bare "from"; the server's "time" in ms; the "stanza" as routed), appended to the
// file its option names. A chat message is recorded on its way to its addressee's host, a
// room message as the room takes it: each once.
const char kRecordModule[] = R"(local json = require "util.json";
local now = require "util.time".now;
local jid_bare = require "util.jid".bare;
local path = module:get_option_string("stack_record_path");

local function record(entry)
	if not path then return; end
	entry.time = math.floor(now() * 1000);
	local file, err = io.open(path, "a");
	if not file then
		module:log("warn", "cannot record a message: %s", tostring(err));
		return;
	end
	file:write(json.encode(entry), "\n");
	file:close();
end

if module:get_host_type() == "component" then
	module:hook("muc-occupant-groupchat", function (event)
		local stanza = event.stanza;
		if not stanza:get_child("body") then return; end
		record({ kind = "groupchat", room = event.room.jid, from = jid_bare(event.from), stanza = tostring(stanza) });
	end, -1);
else
	local function routed(event)
		local stanza = event.stanza;
		local type = stanza.attr.type or "normal";
		if (type ~= "chat" and type ~= "normal") or not stanza:get_child("body") then return; end
		-- The service's notices are nobody's conversation: they ask not to be kept.
		if stanza:get_child("no-store", "urn:xmpp:hints") then return; end
		record({ kind = "chat", from = jid_bare(stanza.attr.from), to = jid_bare(stanza.attr.to), stanza = tostring(stanza) });
	end
	module:hook("message/bare", routed, 1);
	module:hook("message/full", routed, 1);
end
)";

const QString kNoticesModuleName = QStringLiteral("stack_notices");
const QString kNoticesFileName = QStringLiteral("/data/service-notices.jsonl");
// How often, in seconds, the server looks for new notices.
const char kNoticesInterval[] = "0.1";

// The service's notices: each line the service appends to the file its option names
// ({"from": bare address on the host, "to": bare address, "id": stanza id, "bodies":
// [[key, text], ...]}) leaves as a "chat" message, one body per key keyed by "xml:lang" (the
// empty key for the unkeyed body), as the service's server sends them, with the hint that it is not to be kept in the record.
// Lines there before the server started were for a server that is gone and are not sent
// again.
const char kNoticesModule[] = R"lua(local json = require "util.json";
local st = require "util.stanza";
local path = module:get_option_string("stack_notices_path");
local interval = @INTERVAL@;

local function size_of(name)
	local file = io.open(name, "r");
	if not file then return 0; end
	local size = file:seek("end") or 0;
	file:close();
	return size;
end

local offset = path and size_of(path) or 0;

local function send(line)
	local ok, notice = pcall(json.decode, line);
	if not ok or type(notice) ~= "table" or type(notice.to) ~= "string" or type(notice.bodies) ~= "table" then
		module:log("warn", "not a notice: %s", line);
		return;
	end
	local from = type(notice.from) == "string" and notice.from or module.host;
	local message = st.message({ from = from, to = notice.to, type = "chat", id = notice.id });
	for _, body in ipairs(notice.bodies) do
		if type(body) == "table" and type(body[1]) == "string" and type(body[2]) == "string" then
			-- The empty key is the plain body, the text a reader shows.
			local attributes = body[1] ~= "" and { ["xml:lang"] = body[1] } or {};
			message:tag("body", attributes):text(body[2]):up();
		end
	end
	message:tag("no-store", { xmlns = "urn:xmpp:hints" }):up();
	module:send(message);
end

local function read_on()
	local file = io.open(path, "r");
	if not file then return interval; end
	local size = file:seek("end") or 0;
	if size < offset then offset = 0; end
	file:seek("set", offset);
	local text = file:read("*a") or "";
	file:close();
	-- Whole lines only: the rest is still being written.
	local consumed = 0;
	for line, after in text:gmatch("([^\n]*)\n()") do
		consumed = after - 1;
		if line ~= "" then send(line); end
	end
	offset = offset + consumed;
	return interval;
end

if path then module:add_timer(interval, read_on); end
)lua";

const QString kServerTimeModuleName = QStringLiteral("stack_server_time");

// The service's server stamps its own clock on a message a client sends to its own connection
// (the time-sync message, whose echo times the client's clock against the server's): the send
// time the client wrote is replaced by the server's, in ms, as the message is taken. Every
// other message keeps the send time its sender wrote, as the service relays it.
const char kServerTimeModule[] = R"lua(local now = require "util.time".now;
local jid_prep = require "util.jid".prep;
local st = require "util.stanza";
local send_time_key = "SEND_TIME_IN_GMT";

module:hook("pre-message/full", function (event)
	local stanza, origin = event.stanza, event.origin;
	if origin.type ~= "c2s" or not origin.full_jid or jid_prep(stanza.attr.to) ~= origin.full_jid then return; end
	local stamp = string.format("%d", math.floor(now() * 1000));
	stanza:maptags(function (tag)
		if tag.name == "body" and tag.attr["xml:lang"] == send_time_key then
			return st.stanza("body", { ["xml:lang"] = send_time_key }):text(stamp);
		end
		return tag;
	end);
end, 10);
)lua";

// A Lua string literal holding `text`'s UTF-8 bytes, each one outside printable ASCII (and
// the quote and the backslash) as a decimal escape.
QString luaString(const QString &text)
{
    QString literal = QStringLiteral("\"");
    for (const char byte : text.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f && byte != '"' && byte != '\\')
            literal += QLatin1Char(byte);
        else
            literal += QStringLiteral("\\%1").arg(code, 3, 10, QLatin1Char('0'));
    }
    return literal + QLatin1Char('"');
}

bool isRoot()
{
    return ::geteuid() == 0;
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
    m_keptPki = std::make_unique<TestPki>(m_folder + kPkiFolder);
}

QString ProsodyRig::certificateDerPath() const
{
    return m_certificateDer.isEmpty() && m_keptPki ? m_keptPki->derPath(kServerIdentity) : m_certificateDer;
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
    return m_botHost;
}

QJsonObject ProsodyRig::serverRecord(const QString &user, const QString &password, const QString &protocol,
                                     const QString &encryptionMode) const
{
    const quint16 port = protocol == QLatin1String("tls2") ? directTlsPort() : starttlsPort();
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
    const QString portsFile = m_folder + QLatin1Char('/') + kPortsName;
    QStringList kept;
    QFile ports(portsFile);
    if (m_kept && ports.open(QIODevice::ReadOnly))
        kept = QString::fromLatin1(ports.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ports.close();
    if (!m_starttlsPort.reserve(quint16(kept.value(0).toUInt()))
        || !m_directTlsPort.reserve(quint16(kept.value(1).toUInt())))
        return fail(QStringLiteral("no free loopback ports"));
    if (m_kept && (!ports.open(QIODevice::WriteOnly)
                   || ports.write(QStringLiteral("%1 %2").arg(starttlsPort()).arg(directTlsPort()).toLatin1()) < 0))
        return fail(QStringLiteral("cannot write ") + portsFile);
    ports.close();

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

    if (!writeRecordModule() || !writeNoticesModule() || !writeModule(kServerTimeModuleName, kServerTimeModule))
        return false;
    const bool recording = !m_recordPath.isEmpty();
    const QString recordModule = recording ? QStringLiteral(", \"%1\"").arg(kRecordModuleName) : QString();
    QString config = QString::fromUtf8(kConfigTemplate);
    config.replace(QStringLiteral("@RECORDMODULE@"), recordModule)
        .replace(QStringLiteral("@MUCMODULES@"), recording ? recordModule.mid(2) : QString())
        .replace(QStringLiteral("@RECORDOPTION@"),
                 recording ? QStringLiteral("stack_record_path = ") + luaString(m_recordPath) : QString())
        .replace(QStringLiteral("@NOTICES@"), luaString(serviceNoticesPath()))
        .replace(QStringLiteral("@DIR@"), m_folder)
        .replace(QStringLiteral("@HOST@"), kHost)
        .replace(QStringLiteral("@MUCHOST@"), kRoomHost)
        .replace(QStringLiteral("@BOTHOST@"), m_botHost)
        .replace(QStringLiteral("@PORT@"), QString::number(starttlsPort()))
        .replace(QStringLiteral("@TLSPORT@"), QString::number(directTlsPort()))
        .replace(QStringLiteral("@STANZALIMIT@"), QString::number(m_stanzaSizeLimit))
        .replace(QStringLiteral("@OFFLINE@"), m_offlineStorage ? QStringLiteral(", \"offline\"") : QString());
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

void ProsodyRig::setMessageRecord(const QString &path)
{
    m_recordPath = path;
}

bool ProsodyRig::writeModule(const QString &name, const QByteArray &text)
{
    const QString folder = m_folder + QStringLiteral("/plugins");
    QFile module(folder + QStringLiteral("/mod_") + name + QStringLiteral(".lua"));
    if (!QDir().mkpath(folder) || !module.open(QIODevice::WriteOnly) || module.write(text) < 0)
        return fail(QStringLiteral("cannot write the module %1 in %2").arg(name, folder));
    return true;
}

bool ProsodyRig::writeRecordModule()
{
    return writeModule(kRecordModuleName, kRecordModule);
}

QString ProsodyRig::serviceNoticesPath() const
{
    return m_folder.isEmpty() ? QString() : m_folder + kNoticesFileName;
}

bool ProsodyRig::writeNoticesModule()
{
    if (!writeModule(kNoticesModuleName, QByteArray(kNoticesModule).replace("@INTERVAL@", kNoticesInterval)))
        return false;
    // Made here, so that it is the server's user's to read when handed over below.
    QFile notices(serviceNoticesPath());
    if (!notices.open(QIODevice::Append))
        return fail(QStringLiteral("cannot make ") + serviceNoticesPath());
    return true;
}

bool ProsodyRig::configure()
{
    if (!m_configured)
        m_configured = makeFolder() && writeConfiguration();
    return m_configured;
}

bool ProsodyRig::makeCertificate(QString *error) const
{
    if (!m_kept)
        return true;
    TestPki pki(m_folder + kPkiFolder);
    if (!pki.server(kServerIdentity, kAuthority).isNull())
        return true;
    if (error)
        *error = pki.lastError();
    return false;
}

bool ProsodyRig::launch()
{
    if (isRunning())
        return true;
    // A stopped server starts again as it was: same ports, accounts and certificate.
    if (!configure())
        return false;
    m_server.start(QStringLiteral("setpriv"),
                   commandPrefix() << QStringLiteral("prosody") << QStringLiteral("--config")
                                   << m_folder + QLatin1Char('/') + kConfigName
                                   << QStringLiteral("-F"));
    if (!m_server.waitForStarted(kStartTimeoutMs))
        return fail(QStringLiteral("prosody did not start: ") + m_server.errorString());
    return true;
}

bool ProsodyRig::listens() const
{
    if (!isRunning())
        return false;
    // On loopback a refused connection, like an accepted one, is told at once.
    for (const quint16 port : {starttlsPort(), directTlsPort()}) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (!probe.waitForConnected(kProbeMs))
            return false;
    }
    return true;
}

QString ProsodyRig::startFailure()
{
    const QString output = QString::fromLocal8Bit(m_server.readAll());
    stop();
    m_error = QStringLiteral("prosody is not listening: ") + output + serverLog();
    return m_error;
}

bool ProsodyRig::start()
{
    if (!launch())
        return false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!listens()) {
        if (deadline.hasExpired() || !isRunning()) {
            startFailure();
            return false;
        }
        // Still loading its modules; an early end cuts the wait short.
        m_server.waitForFinished(kProbeIntervalMs);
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

QString ProsodyRig::storePath(const QString &store, const QString &user, const QString &host) const
{
    return m_folder + QStringLiteral("/data/") + storageName(host.isEmpty() ? kHost : host) + QLatin1Char('/') + store
            + QLatin1Char('/') + storageName(user) + QStringLiteral(".dat");
}

// The server reads its stores from these files at each use, so a record written here holds
// at once, also while it runs; `prosodyctl register` writes the same file, after a second of its own start.
bool ProsodyRig::writeStore(const QString &store, const QString &user, const QString &host, const QString &record)
{
    const QString path = storePath(store, user, host);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(QStringLiteral("cannot make the folder of ") + path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write((QStringLiteral("return ") + record + QStringLiteral(";\n")).toUtf8()) < 0)
        return fail(QStringLiteral("cannot write ") + path);
    file.close();
    if (isRoot() && !giveToServerUser(m_folder + QStringLiteral("/data")))
        return fail(QStringLiteral("cannot hand the server's data to the prosody user"));
    return true;
}

bool ProsodyRig::addAccount(const QString &user, const QString &password, const QString &host)
{
    // The store of `authentication = "internal_plain"`.
    return configure()
            && writeStore(QStringLiteral("accounts"), user, host,
                          QStringLiteral("{\n\t[\"password\"] = %1;\n}").arg(luaString(password)));
}

bool ProsodyRig::hasAccount(const QString &user, const QString &host) const
{
    return QFile::exists(storePath(QStringLiteral("accounts"), user, host));
}

bool ProsodyRig::addMutualSubscription(const QString &user, const QString &other)
{
    m_rosters[user] << other;
    m_rosters[other] << user;
    return writeRoster(user) && writeRoster(other);
}

bool ProsodyRig::writeRoster(const QString &user)
{
    QString text = QStringLiteral("{\n\t[false] = { [\"version\"] = 1; };\n");
    for (const QString &contact : m_rosters.value(user)) {
        text += QStringLiteral("\t[\"%1@%2\"] = { [\"subscription\"] = \"both\"; [\"groups\"] = {}; };\n")
                    .arg(contact, kHost);
    }
    return writeStore(QStringLiteral("roster"), user, QString(), text + QLatin1Char('}'));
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
