#include "localstack/PortReservation.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool bindTo(int socket, quint16 port)
{
    const sockaddr_in address = loopback(port);
    return ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// Whether a bind without address reuse succeeds: no socket of any kind holds the port, another
// reservation included.
bool isUnused(quint16 port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool unused = bindTo(probe, port);
    ::close(probe);
    return unused;
}

// The ports this process's reservations hold. Never destroyed: a reservation kept in a static
// (a test's closed port) is released after the other statics are gone.
QMutex &heldLock()
{
    static QMutex *const lock = new QMutex;
    return *lock;
}

QSet<quint16> &heldHere()
{
    static QSet<quint16> *const held = new QSet<quint16>;
    return *held;
}

// Whether connections of an ended server wait out their last packets on `port` (TIME_WAIT):
// they keep a bind without address reuse away, not the server binding it again. No other
// process's reservation can share the port with them: the system hands out only ports nothing
// is bound to.
bool onlyEndedConnectionsUse(quint16 port)
{
    {
        const QMutexLocker locker(&heldLock());
        if (heldHere().contains(port))
            return false;
    }
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray waiting = "06";
    table.readLine();
    while (!table.atEnd()) {
        // "sl local_address rem_address st ...", addresses as HEXADDRESS:HEXPORT.
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 3 && fields.at(1).split(':').value(1).toUShort(nullptr, 16) == port
            && fields.at(3) == waiting)
            return true;
    }
    return false;
}

} // namespace

PortReservation::~PortReservation()
{
    release();
}

bool PortReservation::reserve(quint16 wanted)
{
    release();
    // Not handed to the servers this process starts.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    const int on = 1;
    if (::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || !((wanted && (isUnused(wanted) || onlyEndedConnectionsUse(wanted)) && bindTo(m_socket, wanted))
             || bindTo(m_socket, 0))) {
        release();
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr *>(&bound), &length) != 0) {
        release();
        return false;
    }
    m_port = ntohs(bound.sin_port);
    const QMutexLocker locker(&heldLock());
    heldHere().insert(m_port);
    return true;
}

void PortReservation::release()
{
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_port) {
        const QMutexLocker locker(&heldLock());
        heldHere().remove(m_port);
    }
    m_socket = -1;
    m_port = 0;
}
