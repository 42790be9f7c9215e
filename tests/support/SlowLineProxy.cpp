/*
 * Relays TCP bytes between local clients and a target port, and can slow, stall, duplicate or cut
 * them on request. accept pairs a client with its own socket to the target; take moves arriving
 * bytes into the direction's held buffer, and pass sends them on when the line allows it, so new
 * data, timers and a changed setting all lead to pass. close is the one place where a link is torn
 * down, and m_links tells whether a link is still alive.
 */
#include "support/SlowLineProxy.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// How long a socket that was ended in order may take to write what it still holds.
constexpr int kCloseGraceMs = 5000;

} // namespace

SlowLineProxy::SlowLineProxy(quint16 targetPort, quint32 seed, QObject *parent)
    : QObject(parent), m_targetPort(targetPort), m_random(seed)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SlowLineProxy::accept);
    m_stallEnd.setSingleShot(true);
    connect(&m_stallEnd, &QTimer::timeout, this, [this] {
        for (Link *link : qAsConst(m_links)) {
            pass(link->up);
            pass(link->down);
        }
    });
}

SlowLineProxy::~SlowLineProxy()
{
    // close takes the link out of m_links, which is what ends this loop.
    while (!m_links.isEmpty())
        close(m_links.first(), false);
}

bool SlowLineProxy::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void SlowLineProxy::setSlow(int maxGapMs)
{
    m_maxGapMs = qMax(0, maxGapMs);
    // Gives bytes held under the old setting a try at once; with a gap of 0 they can go in one
    // write.
    for (Link *link : qAsConst(m_links)) {
        pass(link->up);
        pass(link->down);
    }
}

void SlowLineProxy::cut()
{
    ++m_cuts;
    while (!m_links.isEmpty()) {
        Link *link = m_links.first();
        // A reset, not an orderly end: neither side hears a goodbye.
        close(link, false);
    }
}

void SlowLineProxy::stall(int ms)
{
    ++m_stalls;
    m_stallMs = ms;
    m_stallClock.start();
    m_stallEnd.start(ms);
}

bool SlowLineProxy::stalled() const
{
    return m_stallClock.isValid() && m_stallClock.elapsed() < m_stallMs;
}

void SlowLineProxy::accept()
{
    while (QTcpSocket *incoming = m_server.nextPendingConnection()) {
        ++m_connections;
        auto *link = new Link;
        link->client.reset(incoming);
        // The server made the socket its child; without this both the server and the link would
        // own it.
        link->client->setParent(nullptr);
        link->server = std::make_unique<QTcpSocket>();
        link->up.from = link->client.get();
        link->up.to = link->server.get();
        link->down.from = link->server.get();
        link->down.to = link->client.get();
        for (Direction *direction : {&link->up, &link->down}) {
            direction->pace.setSingleShot(true);
            connect(&direction->pace, &QTimer::timeout, this, [this, direction] { pass(*direction); });
            connect(direction->from, &QTcpSocket::readyRead, this,
                    [this, link, direction] { take(link, *direction); });
            // Queued, since close deletes the link and should not do so inside the socket's own
            // signal. A disconnect and an error may both be queued; the second finds the link gone
            // from m_links.
            connect(direction->from, &QTcpSocket::disconnected, this, [this, link] { close(link, true); },
                    Qt::QueuedConnection);
        }
        // What the client writes before the server's side is up waits in `held`.
        connect(link->server.get(), &QTcpSocket::connected, this, [this, link] { pass(link->up); });
        connect(link->server.get(), &QTcpSocket::errorOccurred, this, [this, link] { close(link, true); },
                Qt::QueuedConnection);
        // Listed before connecting, because take and close ignore a link that is not in m_links.
        m_links << link;
        link->server->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void SlowLineProxy::take(Link *link, Direction &direction)
{
    if (!m_links.contains(link))
        return;
    direction.held += direction.from->readAll();
    pass(direction);
}

void SlowLineProxy::pass(Direction &direction)
{
    if (direction.held.isEmpty() || direction.to->state() != QAbstractSocket::ConnectedState || stalled())
        return;
    if (m_maxGapMs == 0) {
        const QByteArray piece = direction.held;
        direction.held.clear();
        direction.to->write(piece);
        // The flag is spent on one piece: all held bytes here, a single byte on the slow path.
        if (m_duplicateNext) {
            m_duplicateNext = false;
            ++m_duplicates;
            direction.to->write(piece);
        }
        return;
    }
    // A gap is still running; its timeout calls pass again, so data arriving meanwhile waits in
    // held.
    if (direction.pace.isActive())
        return;
    const QByteArray piece = direction.held.left(1);
    direction.held.remove(0, 1);
    direction.to->write(piece);
    if (m_duplicateNext) {
        m_duplicateNext = false;
        ++m_duplicates;
        direction.to->write(piece);
    }
    direction.to->flush();
    // bounded excludes its upper limit, hence the + 1: a maximum of 20 gives gaps of 0 to 20 ms.
    if (!direction.held.isEmpty())
        direction.pace.start(int(m_random.bounded(m_maxGapMs + 1)));
}

void SlowLineProxy::close(Link *link, bool orderly)
{
    // Only the pointer is compared, so a late queued call for a deleted link returns without
    // touching it.
    if (!m_links.removeOne(link))
        return;
    for (Direction *direction : {&link->up, &link->down}) {
        direction->pace.stop();
        direction->from->disconnect(this);
        // An orderly end lets what the line still held go first, as the far side wrote it.
        if (orderly && direction->to->state() == QAbstractSocket::ConnectedState)
            direction->to->write(direction->from->readAll().prepend(direction->held));
    }
    // Released from the link because the sockets may outlive it while they finish writing.
    for (QTcpSocket *socket : {link->client.release(), link->server.release()}) {
        if (!orderly || socket->state() != QAbstractSocket::ConnectedState) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Gone once what it holds is written, or after a while if the far side reads nothing.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    }
    delete link;
}
