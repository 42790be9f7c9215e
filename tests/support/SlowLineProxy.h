#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

#include <memory>

class QTcpSocket;

// A bad line between a client and a server on loopback, for soak tests: it listens on a port
// of its own and forwards each connection to the server's port, and on request splits what
// passes into 1-byte pieces some milliseconds apart, cuts every connection, stalls them all
// for a while (what arrives meanwhile is kept and sent afterwards) or sends one piece twice.
// Test thread.
class SlowLineProxy : public QObject
{
    Q_OBJECT

public:
    // Forwards to `targetPort` on loopback; `seed` picks the pieces' gaps.
    SlowLineProxy(quint16 targetPort, quint32 seed, QObject *parent = nullptr);
    ~SlowLineProxy() override;

    // Listens on a free loopback port; false when it could not.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    // From now on, each direction passes one byte at a time, each 0 to `maxGapMs` apart; off
    // with 0 (what is held then leaves at once).
    void setSlow(int maxGapMs);
    bool isSlow() const { return m_maxGapMs > 0; }
    // Ends every connection at once, both sides, as a line that went away.
    void cut();
    // Holds every byte of every connection for `ms`, then lets it go on.
    void stall(int ms);
    // The next piece that leaves, in either direction, leaves twice.
    void duplicateNext() { m_duplicateNext = true; }

    int connections() const { return m_connections; }
    int cuts() const { return m_cuts; }
    int stalls() const { return m_stalls; }
    int duplicates() const { return m_duplicates; }

private:
    struct Direction {
        QTcpSocket *from = nullptr;
        QTcpSocket *to = nullptr;
        QByteArray held;
        QTimer pace;
    };
    struct Link {
        std::unique_ptr<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> server;
        Direction up;
        Direction down;
    };

    void accept();
    void take(Link *link, Direction &direction);
    void pass(Direction &direction);
    // `orderly`: what is held is written first and each side is ended in turn; else reset.
    void close(Link *link, bool orderly);
    bool stalled() const;

    quint16 m_targetPort;
    QTcpServer m_server;
    QRandomGenerator m_random;
    QList<Link *> m_links;
    int m_maxGapMs = 0;
    QElapsedTimer m_stallClock;
    int m_stallMs = 0;
    QTimer m_stallEnd;
    bool m_duplicateNext = false;
    int m_connections = 0;
    int m_cuts = 0;
    int m_stalls = 0;
    int m_duplicates = 0;
};
