#pragma once

#include "testserver/TestHttpTypes.h"

#include <QAtomicInteger>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

// One client connection of the test server: reads HTTP/1.1 requests off the socket and
// writes the replies it is handed. Owned by the server, which it tells of each request.
class TestHttpConnection : public QObject
{
    Q_OBJECT

public:
    // bodyBytesSent counts every body byte this connection writes; with keepAlive a whole
    // reply leaves the connection open for the next request.
    TestHttpConnection(QTcpSocket *socket, bool encrypted, QAtomicInteger<qint64> *bodyBytesSent, bool keepAlive,
                       QObject *parent);

    // Carries out a reply to the request last reported (after its delay, if any).
    void answer(const ScriptedReply &reply);

signals:
    void requestParsed(TestHttpConnection *connection, RecordedRequest request);

private:
    void readAvailable();
    bool parseOne();
    void act(const ScriptedReply &reply);
    void startStream(const ScriptedReply &reply);
    void pumpStream();
    void writeBody(qint64 size);
    // Writes the body a piece at a time, then closes.
    void trickle(const QByteArray &rest, int chunkBytes, int intervalMs);

    QPointer<QTcpSocket> socket;
    bool encrypted;
    QAtomicInteger<qint64> *bodyBytesSent;
    bool keepAlive;
    QByteArray buffer;
    qint64 streamLeft = 0;      // -1: endless
    bool streamChunked = false;
    qint64 streamPieceBytes = 0;
};
