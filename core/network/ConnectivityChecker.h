#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class Pinger;

// Watches whether registered servers can be reached: on every tick each registered host
// is probed with a TCP connection, and the first probe that connects reports the host
// through `connected` and forgets it. A process-wide singleton living on the thread that
// first asks for it (the core thread).
class ConnectivityChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 5000;

    static ConnectivityChecker *instance();
    static void deleteInstance();

    // The time between two rounds of probes; `CheckIntervalMs` unless changed.
    void setCheckInterval(int milliseconds);
    // The hosts being watched, for callers that show the state.
    QStringList watchedHosts() const { return pingers.keys(); }

signals:
    void connected(const QString &host);

public slots:
    // Registers `host` for probing from the next tick on; a host already registered keeps
    // its first port.
    void startChecking(const QString &host, quint16 port);
    // The outcome of one probe: 0 reached, anything else not (probed again next tick).
    void pingResult(const QString &host, int returnedCode);
    // Kept for the core's shutdown wiring: probing goes on until the process ends.
    void stopThread();

private slots:
    void check();

private:
    explicit ConnectivityChecker(QObject *parent = nullptr);

    QTimer timer;
    QHash<QString, Pinger *> pingers;
};
