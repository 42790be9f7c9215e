#include "network/Pinger.h"

#include <QTcpSocket>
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
    connect(&watcher, &QFutureWatcher<int>::finished, this, &Pinger::finished,
            Qt::UniqueConnection);
    future = QtConcurrent::run(&Pinger::ping, m_host, m_port);
    watcher.setFuture(future);
}

int Pinger::ping(const QString &host, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const bool reached = socket.waitForConnected(ConnectTimeoutMs);
    socket.abort();
    return reached ? Reached : NotReached;
}

void Pinger::finished()
{
    emit pingResult(m_host, future.result());
}
