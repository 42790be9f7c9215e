#include "localstack/PortReservation.h"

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
        || !((wanted && isUnused(wanted) && bindTo(m_socket, wanted)) || bindTo(m_socket, 0))) {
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
    return true;
}

void PortReservation::release()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_port = 0;
}
