#pragma once

#include "testserver/TestHttpTypes.h"

#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <atomic>
#include <functional>

class TestHttpConnection;

// A scriptable HTTP/1.1 server on loopback, plain or over TLS, for tests of the client's
// network code. Routes are keyed by request path; one-shot replies queued for a path come
// before its standing route. Every request is recorded. Lives on the test's thread.
class TestHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit TestHttpServer(QObject *parent = nullptr);

    // The port the next start listens on; 0 (the default) picks a free one.
    void setListenPort(quint16 port) { listenPort = port; }
    // Listens on 127.0.0.1 on a free port; false when that fails.
    bool startPlain();
    // The same over TLS with this identity (and the chain sent after it).
    bool startTls(const QSslCertificate &certificate, const QSslKey &key,
                  const QList<QSslCertificate> &chain = {});
    // Changes the identity presented to later connections.
    void setIdentity(const QSslCertificate &certificate, const QSslKey &key,
                     const QList<QSslCertificate> &chain = {});

    // "http://127.0.0.1:<port>/" or "https://localhost:<port>/", ending in "/".
    QString baseUrl() const;

    void setRoute(const QByteArray &path, const Handler &handler);
    void setRoute(const QByteArray &path, const ScriptedReply &reply);
    // What a path that starts with `prefix` gets when it has no route of its own (the
    // longest such prefix wins), before the fallback.
    void setPrefixRoute(const QByteArray &prefix, const Handler &handler);
    void enqueue(const QByteArray &path, const ScriptedReply &reply);
    // What a path without route gets; 404 unless set.
    void setFallback(const Handler &handler);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    void clearRecords();
    // False: requests are recorded without their bodies (a benchmark's server keeps no
    // copy of what it was sent).
    void setRecordBodies(bool record) { recordBodies = record; }
    // The body bytes of streamed replies written so far, on every connection; safe from any
    // thread (the server may serve from a thread of its own).
    qint64 streamedBodyBytes() const { return streamedBytes.loadRelaxed(); }
    // True: a whole reply leaves the connection open for the client's next request, as
    // HTTP/1.1 servers do; by default every reply closes its connection.
    void setKeepAlive(bool keep) { keepAlive = keep; }
    // True: a web API that stopped answering: every request is taken in and recorded, its
    // connection kept open and never answered (whatever its route), until set back.
    void setSilent(bool silent) { this->silent = silent; }
    // The connections accepted since the start (each a TLS handshake over TLS).
    int connectionCount() const { return connections; }
    // Runs the event loop until `count` requests in all were recorded or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived(RecordedRequest request);
    // A request's reply is made and about to be sent: what it changed is in place.
    void requestAnswered(RecordedRequest request);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void handleRequest(TestHttpConnection *connection, RecordedRequest request);
    ScriptedReply replyFor(const RecordedRequest &request);

    bool tls = false;
    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> chain;
    QHash<QByteArray, Handler> routes;
    QHash<QByteArray, Handler> prefixRoutes;
    QHash<QByteArray, QQueue<ScriptedReply>> queued;
    Handler fallback;
    QList<RecordedRequest> recorded;
    bool recordBodies = true;
    bool keepAlive = false;
    std::atomic<bool> silent{false};
    int connections = 0;
    quint16 listenPort = 0;
    QElapsedTimer clock;
    QAtomicInteger<qint64> streamedBytes{0};
};
