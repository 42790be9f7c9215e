/*
 * Reads values out of a recorded request and builds the replies that a connection carries out. On
 * the request side, formParts() finds its boundary through header() and headerParameter(), then
 * cuts the body into parts. On the reply side, the static makers set the kind and content, and the
 * modifiers return a changed copy, so they chain, as in raw(body).delayed(50).trickled(10, 5).
 * Nothing is sent here: TestHttpConnection acts on the fields.
 */
#include "testserver/TestHttpTypes.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// A parameter of a header value: `boundary` of a content type, `name` of a disposition.
QByteArray headerParameter(const QByteArray &header, const char *name)
{
    // The parameter must follow the start, a ";" or a space, so asking for "name" does not match
    // inside "filename=". The quotes are optional and are not captured.
    const QRegularExpression pattern(
        QStringLiteral("(?:^|[;\\s])%1=\"?([^\";]*)\"?").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        // Names compare without case, and the first of several equal headers wins; headerCount()
        // tells whether there were more.
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &entry : headers)
        count += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

QJsonObject RecordedRequest::json() const
{
    // A body that is not valid JSON, or whose top level is not an object, gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

QMap<QByteArray, RecordedRequest::FormPart> RecordedRequest::formParts() const
{
    QMap<QByteArray, FormPart> parts;
    const QByteArray boundary = "--" + headerParameter(header("content-type"), "boundary");
    // Just the two dashes means that the content type named no boundary.
    if (boundary.size() <= 2)
        return parts;
    int position = body.indexOf(boundary);
    while (position >= 0) {
        // With boundary "B" and body "--B\r\nH\r\n\r\nhi\r\n--B--", start is 5 and next is 12, so
        // the section is "H\r\n\r\nhi" and the part's body "hi".
        const int start = position + boundary.size() + kLineEnd.size();
        // The line end before a boundary belongs to the delimiter, so searching for both together
        // keeps it out of the part's body.
        const int next = body.indexOf(kLineEnd + boundary, start);
        // Reached after the closing boundary, and also for a part cut short, which is left out.
        if (next < 0)
            break;
        const QByteArray section = body.mid(start, next - start);
        const int split = section.indexOf(kHeaderEnd);
        FormPart part;
        QByteArray name;
        for (const QByteArray &line : section.left(split).split('\n')) {
            // The lower-case copy only recognises the header; values come from the original line
            // and keep their case.
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-disposition:")) {
                name = headerParameter(line, "name");
                part.fileName = headerParameter(line, "filename");
            } else if (lower.startsWith("content-type:")) {
                part.contentType = line.mid(line.indexOf(':') + 1).trimmed();
            }
        }
        part.body = section.mid(split + kHeaderEnd.size());
        // A later part with the same name replaces the earlier one.
        parts.insert(name, part);
        // Steps over the line end to stand on the next boundary, as the loop expects.
        position = next + kLineEnd.size();
    }
    return parts;
}

ScriptedReply ScriptedReply::json(const QJsonObject &object, int status)
{
    return jsonText(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

ScriptedReply ScriptedReply::jsonText(const QByteArray &text, int status)
{
    ScriptedReply reply = raw(text, status);
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return reply;
}

ScriptedReply ScriptedReply::raw(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::file(const QByteArray &body, const QByteArray &fileName)
{
    ScriptedReply reply = raw(body);
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    reply.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                   "attachment; filename=\"" + fileName + '"'));
    return reply;
}

ScriptedReply ScriptedReply::drop()
{
    ScriptedReply reply;
    // The connection aborts the socket without writing anything.
    reply.kind = Kind::Drop;
    return reply;
}

ScriptedReply ScriptedReply::silence()
{
    ScriptedReply reply;
    // The connection writes nothing and leaves the socket open, so the client is left waiting.
    reply.kind = Kind::Silence;
    return reply;
}

ScriptedReply ScriptedReply::stream(qint64 length, int byteIntervalMs)
{
    ScriptedReply reply;
    reply.kind = Kind::Stream;
    // A negative length makes the body endless and chunked; otherwise it is announced as
    // Content-Length. With a positive interval one byte goes out per tick.
    reply.streamLength = length;
    reply.byteIntervalMs = byteIntervalMs;
    return reply;
}

ScriptedReply ScriptedReply::inPieces(int bytes) const
{
    ScriptedReply reply = *this;
    // Counts only for a stream without a byte interval; zero or less means the connection's
    // default size.
    reply.pieceBytes = bytes;
    return reply;
}

ScriptedReply ScriptedReply::delayed(int ms) const
{
    ScriptedReply reply = *this;
    reply.delayMs = ms;
    return reply;
}

ScriptedReply ScriptedReply::withStatus(int status) const
{
    ScriptedReply reply = *this;
    reply.status = status;
    return reply;
}

ScriptedReply ScriptedReply::trickled(int chunkBytes, int intervalMs) const
{
    ScriptedReply reply = *this;
    // A positive size takes precedence over cutAfter(): the whole body is then sent in chunks.
    reply.chunkBytes = chunkBytes;
    reply.chunkIntervalMs = intervalMs;
    return reply;
}

ScriptedReply ScriptedReply::cutAfter(int bytes) const
{
    ScriptedReply reply = *this;
    // Content-Length still gives the full size: a 100-byte body cut after 10 announces 100, sends
    // 10 and closes. Zero sends the headers alone.
    reply.cutAfterBytes = bytes;
    return reply;
}
