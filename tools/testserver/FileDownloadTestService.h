#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class TestHttpServer;

// The file server's downloads as the test server plays them: each file at its path with a
// Content-Disposition, and a file with an id also at its authenticated addresses
// ("<path>/<user>/<hash method>/<digest>/<request id>", the digest over id, user, request
// id and token), which are checked and refused with 403 when they do not hold. Faults are
// scripted on the server as usual (queued replies come first). Installs its routes and the
// server's fallback; owned by the test.
class FileDownloadTestService
{
public:
    explicit FileDownloadTestService(TestHttpServer *server);

    void setCredentials(const QString &userName, const QString &token);
    void addFile(const QByteArray &path, const QByteArray &content, const QByteArray &fileName);
    void addAuthenticatedFile(const QByteArray &path, const QString &fileId,
                              const QByteArray &content, const QByteArray &fileName);

    int authenticatedServed() const { return served; }
    int authenticatedRefused() const { return refused; }

private:
    struct File {
        QString fileId;
        QByteArray content;
        QByteArray fileName;
    };

    ScriptedReply authenticated(const RecordedRequest &request);

    TestHttpServer *server;
    QString userName;
    QString token;
    QHash<QByteArray, File> authenticatedFiles;
    int served = 0;
    int refused = 0;
};
