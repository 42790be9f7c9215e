#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct evp_md_ctx_st;
class TestHttpServer;
class WebApiTestService;

// The file server's upload side as the test server plays it: the signed existence check
// ("file_exists/") and session start ("ru/start_session"), then per session a status and
// chunk route for the file and its thumbnail and a closing route. Every request is
// checked (signature, keys, headers, offsets, sizes, the content's SHA-1 at closing); what
// breaks a rule is refused and written down in refusals(). A session of an unfinished file
// is handed out again, so an upload resumes from what the server holds. Stored files are
// kept whole (or, for benchmarks, as digest and size only) and served, with their
// thumbnails, at their URLs and at the authenticated addresses a message's file is fetched
// from by any account of the web-API service ("<URL>/<user>/<hash method>/<digest>/<request
// id>", the digest over the file id, user, request id and the user's token; others get 403).
// A stored file's id comes from its name and content, so that the same file has the same
// addresses in every run. Owned by the test; uses the server given and the web-API
// service's user and token.
class FileUploadTestService
{
public:
    struct StoredFile {
        QString fileId;
        QString fileName;
        QByteArray hash;        // lowercase hex SHA-1
        qint64 size = 0;
        QByteArray content;     // empty unless content is kept
        QByteArray thumbnail;
        QString fileUrl;
        QString thumbnailUrl;
    };

    FileUploadTestService(TestHttpServer *server, const WebApiTestService *signer);

    // False: bytes are only counted and hashed (the server's memory stays small).
    void setKeepContent(bool keep) { keepContent = keep; }
    // From now on every stored file (and thumbnail) is also written into `folder`, so that
    // `restoreKeptState` serves it again in a later run.
    void setKeptFolder(const QString &folder) { keptFolder = folder; }
    // The files written into the kept folder, as JSON, and those files served again (their
    // content read back from the folder); false, serving nothing new, for JSON it cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);
    // A file the server holds already (with its thumbnail, when one is given), as an
    // earlier upload would have left it.
    StoredFile addStoredFile(const QByteArray &content, const QString &fileName,
                             const QByteArray &thumbnail = QByteArray());
    // The next `count` chunk POSTs at or past `fromOffset` fail (status 500) and their bytes
    // are dropped. A failed status, not a cut connection: Qt sends a request again by itself
    // on a connection closed before any answer, which would hide the failure.
    void failChunks(int count, qint64 fromOffset = 0);
    // From now on every status or chunk request of a session answers `resultCode` (the
    // server forgot its sessions, say 340); 0 serves them again.
    void forgetSessions(int resultCode) { forgottenCode = resultCode; }

    QList<StoredFile> storedFiles() const { return stored; }
    // The stored file of that content hash; an empty record when there is none.
    StoredFile storedFile(const QByteArray &hash) const;
    int sessionsStarted() const { return sessionCount; }
    // What was refused and why, in order.
    QStringList refusals() const { return refused; }
    // The token path a session's file or thumbnail is sent to ("/upload/<token>/file").
    static QByteArray partPath(const QString &token, bool thumbnail);
    static QByteArray finishPath(const QString &token);

    static constexpr qint64 kMaxChunkBytes = 200000;

private:
    struct DigestDeleter {
        void operator()(evp_md_ctx_st *context) const;
    };
    struct Part {
        qint64 declared = 0;
        qint64 received = 0;
        QByteArray content;
        // The running SHA-1 of what was received (OpenSSL's: the server must not be what a
        // benchmark of the client measures). Chunks wait in `undigested` until the reply
        // that acknowledges them is on its way, and join the digest before it is read.
        std::unique_ptr<evp_md_ctx_st, DigestDeleter> digest;
        QList<QByteArray> undigested;
        void startDigest();
        void addToDigest(const QByteArray &bytes);
        void digestWaiting();
        QByteArray hexDigest();
    };
    struct Session {
        QString token;
        QString user;
        QString fileName;
        QByteArray fileHash;
        Part file;
        bool hasThumbnail = false;
        Part thumbnail;
    };

    ScriptedReply existReply(const RecordedRequest &request);
    ScriptedReply startSessionReply(const RecordedRequest &request);
    ScriptedReply partReply(const RecordedRequest &request, const QString &token, bool thumbnail);
    ScriptedReply finishReply(const RecordedRequest &request, const QString &token);
    ScriptedReply refuse(const QString &why, int code = 400);
    QString signedUser(const RecordedRequest &request, QString &why) const;
    StoredFile store(Session &session);
    // Serves a stored file (and its thumbnail) at its addresses.
    void serve(const StoredFile &file, bool hasThumbnail);
    // `copy` when the request is an authenticated address of the file (or its thumbnail)
    // at `filePath`.
    ScriptedReply authenticatedCopy(const RecordedRequest &request, const QByteArray &filePath, const QString &fileId,
                                    const ScriptedReply &copy) const;
    QString openSession(const QString &user, const QJsonObject &body);

    TestHttpServer *server;
    const WebApiTestService *signer;
    bool keepContent = true;
    QHash<QString, std::shared_ptr<Session>> sessions;   // by token
    QList<StoredFile> stored;
    QString keptFolder;
    // The ids of the stored files written into the kept folder.
    QStringList kept;
    QStringList refused;
    int sessionCount = 0;
    int failBudget = 0;
    int forgottenCode = 0;
    qint64 failFrom = 0;
};
