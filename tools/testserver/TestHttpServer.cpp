/*
 * Turns connections accepted on loopback into TestHttpConnection objects, and the requests they
 * parse into records, signals and replies. Control runs from incomingConnection() through the
 * connection's requestParsed signal to handleRequest(), which picks an answer with replyFor() and
 * hands it back to the same connection. The route tables, the queues and the fallback that a test
 * fills are what replyFor() reads. The listening port has to be set before a start, because
 * listen() takes it there.
 */
#include "testserver/TestHttpServer.h"

#include "testserver/TestHttpConnection.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

TestHttpServer::TestHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    // A queued signal connection can carry a RecordedRequest only once its type is registered.
    qRegisterMetaType<RecordedRequest>("RecordedRequest");
    fallback = [](const RecordedRequest &) { return ScriptedReply::raw("no route", 404); };
}

bool TestHttpServer::startPlain()
{
    tls = false;
    // Arrival times in the records count from here, so a second start begins them again at zero.
    clock.start();
    return listen(QHostAddress::LocalHost, listenPort);
}

bool TestHttpServer::startTls(const QSslCertificate &certificate, const QSslKey &key,
                              const QList<QSslCertificate> &chain)
{
    setIdentity(certificate, key, chain);
    tls = true;
    clock.start();
    return listen(QHostAddress::LocalHost, listenPort);
}

void TestHttpServer::setIdentity(const QSslCertificate &certificate, const QSslKey &key,
                                 const QList<QSslCertificate> &chain)
{
    this->certificate = certificate;
    this->key = key;
    this->chain = chain;
}

// Needs a running server: serverPort() is 0 until listen() has succeeded.
QString TestHttpServer::baseUrl() const
{
    // TLS names the host as the test certificates do; plain TCP needs no name.
    return QStringLiteral("%1://%2:%3/")
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"),
                 tls ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"))
            .arg(serverPort());
}

void TestHttpServer::setRoute(const QByteArray &path, const Handler &handler)
{
    routes.insert(path, handler);
}

void TestHttpServer::setRoute(const QByteArray &path, const ScriptedReply &reply)
{
    // The lambda keeps its own copy of the reply, so the route gives the same answer however often
    // it is asked.
    routes.insert(path, [reply](const RecordedRequest &) { return reply; });
}

void TestHttpServer::setPrefixRoute(const QByteArray &prefix, const Handler &handler)
{
    prefixRoutes.insert(prefix, handler);
}

void TestHttpServer::enqueue(const QByteArray &path, const ScriptedReply &reply)
{
    // Replies queued for one path go out in the order they were added, one per request.
    queued[path].enqueue(reply);
}

void TestHttpServer::setFallback(const Handler &handler)
{
    fallback = handler;
}

QList<RecordedRequest> TestHttpServer::requests() const
{
    return recorded;
}

QList<RecordedRequest> TestHttpServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : recorded) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void TestHttpServer::clearRecords()
{
    recorded.clear();
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The count covers requests recorded before the call too, so this may return without running
    // the loop. After clearRecords() it starts from zero again.
    while (recorded.size() < count && !deadline.hasExpired()) {
        QEventLoop loop;
        // The signal comes after the request is appended, so the size checked on waking already
        // includes it.
        connect(this, &TestHttpServer::requestReceived, &loop, &QEventLoop::quit);
        QTimer::singleShot(int(qMax<qint64>(1, deadline.remainingTime())), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return recorded.size() >= count;
}

void TestHttpServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        // No parent owns the socket yet; from the constructor below on, the connection does.
        delete socket;
        return;
    }
    // Counted before the TLS handshake, so a client that then refuses the certificate is included.
    ++connections;
    auto *connection = new TestHttpConnection(socket, tls, &streamedBytes, keepAlive, this);
    connect(connection, &TestHttpConnection::requestParsed, this,
            &TestHttpServer::handleRequest);
    if (!tls)
        return;
    auto *secure = static_cast<QSslSocket *>(socket);
    // The server's own certificate goes first, then its issuers. The identity is read for each
    // connection and must be in place before startServerEncryption().
    secure->setLocalCertificateChain(QList<QSslCertificate>{certificate} + chain);
    secure->setPrivateKey(key);
    secure->setPeerVerifyMode(QSslSocket::VerifyNone);
    // A client that refuses the certificate just goes away.
    connect(secure, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), secure,
            [secure] { secure->abort(); });
    secure->startServerEncryption();
}

void TestHttpServer::handleRequest(TestHttpConnection *connection, RecordedRequest request)
{
    request.receivedAtMs = clock.elapsed();
    // Only the record and its signal lose the body; the handler below still gets it whole.
    if (recordBodies) {
        recorded.append(request);
        emit requestReceived(request);
    } else {
        RecordedRequest withoutBody = request;
        withoutBody.body.clear();
        recorded.append(withoutBody);
        emit requestReceived(withoutBody);
    }
    // While silent, replyFor() is not called, so queued replies stay queued and no handler runs.
    const ScriptedReply reply = silent ? ScriptedReply::silence() : replyFor(request);
    request.body.clear();
    emit requestAnswered(request);
    connection->answer(reply);
}

ScriptedReply TestHttpServer::replyFor(const RecordedRequest &request)
{
    // The order is queued reply, exact route, longest prefix, fallback. The path is compared as it
    // stood in the request line, so a query string is part of it.
    auto waiting = queued.find(request.path);
    // A queue that has run empty stays in the table, so finding it is not enough.
    if (waiting != queued.end() && !waiting->isEmpty())
        return waiting->dequeue();
    const auto route = routes.constFind(request.path);
    if (route != routes.constEnd())
        return (*route)(request);
    const Handler *longest = nullptr;
    // Starting at -1 lets an empty prefix match as well. For "/images/p1/1.png", "/images/" (8)
    // loses to "/images/p1/" (11), in whichever order the hash yields them.
    int longestSize = -1;
    for (auto it = prefixRoutes.cbegin(); it != prefixRoutes.cend(); ++it) {
        if (request.path.startsWith(it.key()) && it.key().size() > longestSize) {
            longest = &it.value();
            longestSize = it.key().size();
        }
    }
    return longest ? (*longest)(request) : fallback(request);
}
