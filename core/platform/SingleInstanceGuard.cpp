#include "platform/SingleInstanceGuard.h"

#include "platform/Logger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kRaiseMessage = QByteArrayLiteral("Raise");
const QByteArray kLinkMarker = QByteArrayLiteral("kelvani://");
const QString kSocketPrefix = QStringLiteral("/kelvani-");
const QString kSocketSuffix = QStringLiteral(".sock");
const QString kLockSuffix = QStringLiteral(".lock");

// Every message travels as a 4-byte big-endian length and the bytes.
constexpr int kHeaderBytes = 4;
// A connection that has not delivered its message by then is dropped.
constexpr int kReadTimeoutMs = 1000;
constexpr int kConnectRetryMs = 10;
// How long a start waits to learn whether an instance listens without a lock.
constexpr int kConnectProbeMs = 200;

bool isValidUtf8Text(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

SingleInstanceGuard *g_current = nullptr;

// Whether the process a lock names still runs (one of another user counts as running).
bool isRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool peerIsThisUser(QLocalSocket *socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(int timeoutMs, QObject *parent)
    : QObject(parent)
{
    g_current = this;
    const QString path = socketPath();
    if (path.isEmpty()) {
        // No private runtime folder: run alone rather than share a key in a public place.
        m_primary = true;
        return;
    }
    m_lock = std::make_unique<QLockFile>(path + kLockSuffix);
    // Only a lock whose process is gone counts as stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(timeoutMs)) {
        m_primary = true;
        listen();
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError)
        return;
    // No lock can be made (a full or unwritable runtime folder): an instance that runs
    // there anyway (one that took over an abandoned lock, say) still listens; without one,
    // run alone rather than hand a message to nobody and end.
    m_primary = !someoneListens();
    if (m_primary)
        listen();
}

bool SingleInstanceGuard::someoneListens()
{
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    const bool listening = probe.waitForConnected(kConnectProbeMs);
    probe.abort();
    return listening;
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (g_current == this)
        g_current = nullptr;
}

SingleInstanceGuard *SingleInstanceGuard::current()
{
    return g_current;
}

bool SingleInstanceGuard::isPrimary() const
{
    return m_primary;
}

bool SingleInstanceGuard::isSecondary() const
{
    return !m_primary;
}

QString SingleInstanceGuard::socketPath()
{
    // The version and install path stay out of the key so that every build of this
    // user's client meets the same instance.
    const QByteArray identity = QCoreApplication::applicationName().toUtf8() + '\n' +
        QCoreApplication::organizationDomain().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeFolder.isEmpty())
        return QString();
    return runtimeFolder + kSocketPrefix + QString::fromLatin1(digest) + kSocketSuffix;
}

QByteArray SingleInstanceGuard::raiseMessage()
{
    return kRaiseMessage;
}

bool SingleInstanceGuard::isLink(const QByteArray &message)
{
    return message.startsWith(kLinkMarker);
}

bool SingleInstanceGuard::isAcceptedMessage(const QByteArray &message)
{
    if (message.size() > MaxMessageBytes)
        return false;
    return message == kRaiseMessage || (isLink(message) && isValidUtf8Text(message));
}

bool SingleInstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptConnections);
    // We hold the lock, so a socket file left here belongs to a process that is gone.
    QLocalServer::removeServer(socketPath());
    return m_server->listen(socketPath());
}

void SingleInstanceGuard::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kHeaderBytes + MaxMessageBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void SingleInstanceGuard::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    const QByteArray header = socket->peek(kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > quint32(MaxMessageBytes)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
        return;
    socket->read(kHeaderBytes);
    const QByteArray message = socket->read(length);
    socket->disconnectFromServer();
    if (isAcceptedMessage(message))
        emit receivedMessage(m_nextInstanceId++, message);
}

bool SingleInstanceGuard::takeOverAbandonedLock()
{
    if (m_primary)
        return true;
    if (!m_lock)
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    // A lock that names no process (its writing cut short) holds nobody either.
    if (m_lock->getLockInfo(&pid, &host, &application) && isRunning(pid))
        return false;
    // Removing takes no room: it works in a full folder, where the lock's own stale handling
    // fails for want of room for its helper file.
    QFile::remove(socketPath() + kLockSuffix);
    m_primary = true;
    if (!m_lock->tryLock(0))
        KLOG(Logger::Warning, QStringLiteral("runs without a lock: the runtime folder takes none"));
    listen();
    return true;
}

bool SingleInstanceGuard::sendMessage(const QByteArray &message, int timeoutMs)
{
    if (m_primary || !isAcceptedMessage(message) || socketPath().isEmpty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The primary may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kConnectRetryMs);
    }
    char header[kHeaderBytes];
    qToBigEndian<quint32>(quint32(message.size()), header);
    socket.write(header, kHeaderBytes);
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}
