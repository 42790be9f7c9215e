#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

// One reachability probe target of `ConnectivityChecker`: a TCP connection attempt to
// `host` on `port`, run on Qt's global thread pool, whose outcome comes back on the
// pinger's own thread. Owned by the checker.
class Pinger : public QObject
{
    Q_OBJECT

public:
    // How long one probe waits for the connection.
    static constexpr int ConnectTimeoutMs = 1000;

    explicit Pinger(QObject *parent = nullptr);

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    void setTarget(const QString &host, quint16 port);

    // Starts one probe; an empty `host` keeps the stored target. A probe still running is
    // no longer watched: only the newest probe's outcome is reported.
    void startPing(const QString &host = QString(), quint16 port = 0);

    // The probe itself, blocking for at most `ConnectTimeoutMs`, name lookup included: 0
    // when a TCP connection to `host` on `port` was made, 1 otherwise (refused,
    // unreachable, unresolvable, too slow). Safe on any thread: the socket is made and
    // destroyed inside, and it waits in an event loop of its own.
    static int ping(const QString &host, quint16 port);

signals:
    void pingResult(const QString &host, int result);

public slots:
    // The watched probe has ended.
    void finished();

private:
    QFuture<int> future;
    QFutureWatcher<int> watcher;
    QString m_host;
    quint16 m_port = 0;
};
