/*
 * Accepts HTTP connections on a free local port, keeps each complete request in memory and sends
 * back a status line with no body. Socket signals drive it: readyRead runs serve, which leaves the
 * bytes in the socket until a whole request is there, then records, answers, closes and emits
 * requestReceived. The recorded list is read back through requests, and formParts takes a recorded
 * multipart body apart without touching the server's state.
 */
#include "support/RecordingHttpServer.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QByteArray headerParameter(const QByteArray &header, const char *name)
{
    // The name must stand at the start or after a semicolon or space, so asking for "name" in
    // form-data; filename="a.png"; name="f" gives f, not a.png. Quotes are optional.
    const QRegularExpression pattern(QStringLiteral("(?:^|[;\\s])%1=\"?([^\";]*)\"?").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

} // namespace

RecordingHttpServer::RecordingHttpServer(int status, QObject *parent)
    : QObject(parent)
    , m_status(status)
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl RecordingHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QList<RecordingHttpServer::Request> RecordingHttpServer::requests() const
{
    return m_requests;
}

void RecordingHttpServer::setStatus(int status)
{
    m_status = status;
}

void RecordingHttpServer::serve(QTcpSocket *socket)
{
    // Peeks, so that an incomplete request stays buffered and is parsed from its start on the next
    // readyRead.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    const int headerEnd = pending.indexOf(kHeaderEnd);
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = pending.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length").toInt();
    const int bodyStart = headerEnd + kHeaderEnd.size();
    if (pending.size() < bodyStart + length)
        return;
    request.body = pending.mid(bodyStart, length);
    socket->read(bodyStart + length);
    m_requests.append(request);
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                  " Test\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    // Emitted after the append, so a slot already finds the request in requests().
    emit requestReceived();
}

QMap<QByteArray, RecordingHttpServer::FormPart> RecordingHttpServer::formParts(const Request &request)
{
    QMap<QByteArray, FormPart> parts;
    const QByteArray boundary = "--" + headerParameter(request.headers.value("content-type"), "boundary");
    // Only the two dashes are left when the header names no boundary.
    if (boundary.size() <= 2)
        return parts;
    int position = request.body.indexOf(boundary);
    while (position >= 0) {
        const int start = position + boundary.size() + kLineEnd.size();
        // For the body "--b\r\nH\r\n\r\nhi\r\n--b--" position is 0, start 5 and next 12, so the
        // section is the 7 bytes "H\r\n\r\nhi" and position moves to 14. The closing boundary has
        // no other after it, which ends the loop.
        const int next = request.body.indexOf(kLineEnd + boundary, start);
        if (next < 0)
            break;
        const QByteArray section = request.body.mid(start, next - start);
        const int split = section.indexOf(kHeaderEnd);
        FormPart part;
        QByteArray name;
        for (const QByteArray &line : section.left(split).split('\n')) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-disposition:")) {
                name = headerParameter(line, "name");
                part.fileName = headerParameter(line, "filename");
            } else if (lower.startsWith("content-type:")) {
                part.contentType = line.mid(line.indexOf(':') + 1).trimmed();
            }
        }
        part.body = section.mid(split + kHeaderEnd.size());
        parts.insert(name, part);
        position = next + kLineEnd.size();
    }
    return parts;
}
