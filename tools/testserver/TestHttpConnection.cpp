#include "testserver/TestHttpConnection.h"

#include <QSslSocket>
#include <QTimer>

namespace {

const QByteArray kHeaderEnd = "\r\n\r\n";
const QByteArray kLineEnd = "\r\n";
const QByteArray kContentLength = "Content-Length";
// A streamed body is written in pieces of this size (unless the reply names another), and
// only while less than a few pieces wait in the socket: the server's memory stays small
// however much the client takes, and the socket never runs dry while the client reads.
constexpr qint64 kStreamPieceBytes = 64 * 1024;
constexpr int kStreamPiecesInFlight = 4;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The status line and the scripted headers, each line ended.
QByteArray statusAndHeaders(const ScriptedReply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
            + reasonPhrase(reply.status) + kLineEnd;
    for (const auto &header : reply.headers)
        out += header.first + ": " + header.second + kLineEnd;
    return out;
}

// What the socket still holds for the peer. Over TLS the plain buffer empties into the
// encrypted one at once, so counting only the plain bytes would let a stream to a peer that
// stopped reading grow without bound.
qint64 pendingBytes(const QTcpSocket &socket)
{
    qint64 pending = socket.bytesToWrite();
    if (const auto *tls = qobject_cast<const QSslSocket *>(&socket))
        pending += tls->encryptedBytesToWrite();
    return pending;
}

} // namespace

TestHttpConnection::TestHttpConnection(QTcpSocket *socket, bool encrypted,
                                       QAtomicInteger<qint64> *bodyBytesSent, bool keepAlive, QObject *parent)
    : QObject(parent), socket(socket), encrypted(encrypted), bodyBytesSent(bodyBytesSent), keepAlive(keepAlive)
{
    socket->setParent(this);
    // Replies are written whole: nothing gains from waiting for more to send.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &TestHttpConnection::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void TestHttpConnection::readAvailable()
{
    buffer += socket->readAll();
    while (parseOne()) {
    }
}

// Takes one complete request off the buffer; false while more bytes are needed.
bool TestHttpConnection::parseOne()
{
    const int headerEnd = buffer.indexOf(kHeaderEnd);
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qint64 contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare(kContentLength, Qt::CaseInsensitive) == 0 && contentLength == 0)
            contentLength = value.toLongLong();
    }
    const int bodyStart = headerEnd + kHeaderEnd.size();
    if (buffer.size() - bodyStart < contentLength)
        return false;
    request.body = buffer.mid(bodyStart, int(contentLength));
    request.encrypted = encrypted;
    buffer.remove(0, bodyStart + int(contentLength));
    emit requestParsed(this, request);
    return true;
}

void TestHttpConnection::answer(const ScriptedReply &reply)
{
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, [this, reply] { act(reply); });
    else
        act(reply);
}

void TestHttpConnection::act(const ScriptedReply &reply)
{
    if (!socket)
        return;
    switch (reply.kind) {
    case ScriptedReply::Kind::Silence:
        return;
    case ScriptedReply::Kind::Drop:
        socket->abort();
        return;
    case ScriptedReply::Kind::Stream:
        startStream(reply);
        return;
    case ScriptedReply::Kind::Respond:
        break;
    }
    QByteArray out = statusAndHeaders(reply);
    out += kContentLength + ": " + QByteArray::number(reply.body.size()) + kLineEnd;
    // Only a reply sent whole and at once can leave the connection to the next request.
    const bool staysOpen = keepAlive && reply.chunkBytes <= 0 && reply.cutAfterBytes < 0;
    if (!staysOpen)
        out += "Connection: close" + kLineEnd;
    out += kLineEnd;
    if (reply.chunkBytes > 0) {
        socket->write(out);
        trickle(reply.body, reply.chunkBytes, reply.chunkIntervalMs);
        return;
    }
    out += reply.cutAfterBytes >= 0 ? reply.body.left(reply.cutAfterBytes) : reply.body;
    socket->write(out);
    // On the wire now, not at the next turn of the event loop: what the server does after
    // answering does not hold the client up.
    socket->flush();
    if (!staysOpen)
        socket->disconnectFromHost();
}

void TestHttpConnection::startStream(const ScriptedReply &reply)
{
    streamLeft = reply.streamLength;
    streamChunked = reply.streamLength < 0;
    streamPieceBytes = reply.pieceBytes > 0 ? reply.pieceBytes : kStreamPieceBytes;
    QByteArray out = statusAndHeaders(reply);
    out += streamChunked ? QByteArray("Transfer-Encoding: chunked")
                         : kContentLength + ": " + QByteArray::number(reply.streamLength);
    out += kLineEnd + "Connection: close" + kLineEnd + kLineEnd;
    socket->write(out);
    if (reply.byteIntervalMs > 0) {
        auto *ticker = new QTimer(this);
        connect(ticker, &QTimer::timeout, this, [this, ticker] {
            if (!socket || streamLeft == 0) {
                ticker->stop();
                return;
            }
            writeBody(1);
        });
        ticker->start(reply.byteIntervalMs);
        return;
    }
    connect(socket, &QTcpSocket::bytesWritten, this, &TestHttpConnection::pumpStream);
    // Over TLS the plain bytes are counted out when encrypted, before they leave: the pump
    // also follows the encrypted ones leaving, or it stalls once a piece waits encrypted.
    if (auto *tls = qobject_cast<QSslSocket *>(socket.data()))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &TestHttpConnection::pumpStream);
    pumpStream();
}

void TestHttpConnection::pumpStream()
{
    while (socket && socket->state() == QAbstractSocket::ConnectedState && streamLeft != 0
           && pendingBytes(*socket) < kStreamPiecesInFlight * streamPieceBytes)
        writeBody(streamLeft < 0 ? streamPieceBytes : qMin(streamLeft, streamPieceBytes));
}

void TestHttpConnection::writeBody(qint64 size)
{
    const QByteArray piece(int(size), 'x');
    if (streamChunked)
        socket->write(QByteArray::number(size, 16) + kLineEnd + piece + kLineEnd);
    else
        socket->write(piece);
    bodyBytesSent->fetchAndAddRelaxed(size);
    if (streamLeft > 0)
        streamLeft -= size;
    if (streamLeft == 0)
        socket->disconnectFromHost();
}

void TestHttpConnection::trickle(const QByteArray &rest, int chunkBytes, int intervalMs)
{
    if (!socket)
        return;
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(chunkBytes));
    QTimer::singleShot(intervalMs, this, [this, rest, chunkBytes, intervalMs] {
        trickle(rest.mid(chunkBytes), chunkBytes, intervalMs);
    });
}
