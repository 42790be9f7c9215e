#pragma once

#include <QtGlobal>

// A loopback TCP port held for a server that another process starts later: a socket bound to
// it with address reuse that never listens. Nothing else gets the port meanwhile (neither a
// bind to port 0 nor an outgoing connection's own port), while the server, which binds with
// address reuse as prosody and `QTcpServer` do, may listen on it. Held until destroyed, so a
// stopped server finds its port again; with no server listening a connection to it is refused.
// A port wanted again (a kept stack's) is had also while an ended server's connections wait on it.
class PortReservation
{
public:
    PortReservation() = default;
    ~PortReservation();
    PortReservation(const PortReservation &) = delete;
    PortReservation &operator=(const PortReservation &) = delete;

    // Holds `wanted` when nothing uses it, else a free port of the system's choice; false when
    // neither could be had. A reservation held already is given up first.
    bool reserve(quint16 wanted = 0);
    // The held port; 0 when none is held.
    quint16 port() const { return m_port; }
    void release();

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
