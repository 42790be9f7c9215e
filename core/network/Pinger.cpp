/*
 * Tests whether a TCP connection to a host opens, without blocking the caller. startPing runs the
 * static ping on a pool thread, and the watcher then triggers finished, which emits the outcome
 * with the stored host.
 */
#include "network/Pinger.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent>

namespace {
enum ProbeOutcome { Reached = 0, NotReached = 1 };
}

Pinger::Pinger(QObject *parent)
    : QObject(parent)
{
}

void Pinger::setTarget(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void Pinger::startPing(const QString &host, quint16 port)
{
    if (!host.isEmpty())
        setTarget(host, port);
    // startPing runs again every round; without the unique connection each round would add another
    // emission per result.
    connect(&watcher, &QFutureWatcher<int>::finished, this, &Pinger::finished,
            Qt::UniqueConnection);
    future = QtConcurrent::run(&Pinger::ping, m_host, m_port);
    watcher.setFuture(future);
}

int Pinger::ping(const QString &host, quint16 port)
{
    // Not `waitForConnected`: it resolves a host name synchronously, outside its time
    // limit, so a slow name server would hold the pool thread far longer. Here the limit
    // covers the lookup too.
    QTcpSocket socket;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ConnectTimeoutMs);
    socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const auto settled = [&socket] {
        return socket.state() == QAbstractSocket::ConnectedState
               || socket.state() == QAbstractSocket::UnconnectedState;
    };
    // connectToHost can fail at once, and a quit() sent before exec() is lost, so the loop would
    // then wait for the whole deadline.
    if (!settled())
        loop.exec();
    // After a time-out the socket is still looking up or connecting, which counts as not reached.
    const bool reached = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return reached ? Reached : NotReached;
}

void Pinger::finished()
{
    emit pingResult(m_host, future.result());
}
