#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the test server: what the client really put on the wire.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;            // the request target, query included ("/register/")
    HttpHeaderList headers;     // in arrival order, names as the client wrote them
    QByteArray body;
    bool encrypted = false;     // arrived over TLS
    qint64 receivedAtMs = 0;    // milliseconds since the server started

    // First value of the header, matched without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
    // The body as a JSON object; empty when it is not one.
    QJsonObject json() const;

    // One part of a multipart/form-data body.
    struct FormPart {
        QByteArray fileName;
        QByteArray contentType;
        QByteArray body;
    };
    // The parts of a multipart/form-data body, by field name; empty for any other body.
    QMap<QByteArray, FormPart> formParts() const;
};

// What the server does with one request.
struct ScriptedReply
{
    enum class Kind {
        Respond,    // send status, headers and body
        Drop,       // close the connection without answering
        Silence,    // keep the connection open and never answer
        Stream      // send status and headers, then a long or endless body made on the fly
    };

    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body;
    HttpHeaderList headers;
    int delayMs = 0;            // wait this long before acting
    qint64 streamLength = -1;   // Stream: the declared and sent body size; -1, endless and chunked
    int byteIntervalMs = 0;     // Stream: one byte per interval instead of as fast as read
    int pieceBytes = 0;         // Stream: the size of each write (and chunk); 0, 64 KiB
    int chunkBytes = 0;         // above 0: the body goes out in pieces of this size...
    int chunkIntervalMs = 0;    // ...this far apart
    int cutAfterBytes = -1;     // 0 or more: the connection closes after this much body

    static ScriptedReply json(const QJsonObject &object, int status = 200);
    // A JSON text written already, sent as it stands.
    static ScriptedReply jsonText(const QByteArray &text, int status = 200);
    static ScriptedReply raw(const QByteArray &body, int status = 200);
    // A file download: the body with "Content-Disposition: attachment; filename=...".
    static ScriptedReply file(const QByteArray &body, const QByteArray &fileName);
    static ScriptedReply drop();
    static ScriptedReply silence();
    // A body of `length` bytes (with that Content-Length), or an endless chunked one, that
    // costs the server no memory; with an interval it comes one byte at a time.
    static ScriptedReply stream(qint64 length = -1, int byteIntervalMs = 0);
    // The same stream, written (and chunked) in pieces of this size.
    ScriptedReply inPieces(int bytes) const;
    ScriptedReply delayed(int ms) const;
    ScriptedReply withStatus(int status) const;
    // The same reply, its body sent slowly.
    ScriptedReply trickled(int chunkBytes, int intervalMs) const;
    // The same reply, the connection closed part way through the body (headers announce
    // the whole length).
    ScriptedReply cutAfter(int bytes) const;
};

Q_DECLARE_METATYPE(RecordedRequest)
Q_DECLARE_METATYPE(ScriptedReply)
