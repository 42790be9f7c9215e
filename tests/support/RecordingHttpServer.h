#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QUrl>

// A one-shot-per-connection HTTP server on 127.0.0.1 that records each request and
// answers every one with the same status. For tests of uploads and posts.
class RecordingHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct FormPart {
        QByteArray fileName;
        QByteArray contentType;
        QByteArray body;
    };

    explicit RecordingHttpServer(int status = 200, QObject *parent = nullptr);

    QUrl url(const QString &path) const;
    QList<Request> requests() const;
    void setStatus(int status);

    // The parts of a multipart/form-data body, by field name.
    static QMap<QByteArray, FormPart> formParts(const Request &request);

signals:
    void requestReceived();

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Request> m_requests;
    int m_status;
};
