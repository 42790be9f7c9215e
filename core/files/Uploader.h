#pragma once

#include "files/UploadApiHandler.h"
#include "files/UploadHashCalculator.h"
#include "files/UploadSessionHandler.h"
#include "files/UploadTiming.h"
#include "model/file/UploadRequest.h"

#include <QObject>

// Carries one upload job through hashing, the existence check (or, for avatars, straight
// to the session start), the chunked transfer and the closing request, and reports how it
// ended: uploadDone with the stored file's id and URLs, or uploadFailed (code 100,
// "_uploadFailed"; the file server's own code when it forgot the session, which no retry
// of the same session can mend). One job at a time. Owned by the upload manager or a picture editor,
// on its owner's thread.
class Uploader : public QObject
{
    Q_OBJECT

public:
    // The failure code and text of the upload chain, but for a forgotten session.
    static constexpr int kUploadFailedCode = 100;
    static const QString kUploadFailedMessage;

    explicit Uploader(QObject *parent = nullptr);

    void setTiming(const UploadTiming &timing);
    // False, with no signal, for an empty path, a file over the size limit, while a job
    // runs (which goes on), or when hashing cannot start.
    bool startUpload(const UploadRequest &req, bool skipExistCheck);
    // Cancels the job when req names its file; uploadCanceled follows, never uploadFailed.
    void cancel(const UploadRequest &req);
    bool isBusy() const { return !m_currentRequest.isEmpty(); }

signals:
    void uploadProgress(QString filePath, qlonglong uploaded, qlonglong total);
    void uploadDone(QString filePath, QString fileId, QString fileURL, QString thumbnailURL);
    void uploadFailed(QString filePath, int ErrorCode, QString errorMessage);
    void uploadHashingStarted();
    void uploadCanceled(QString filePath);

private slots:
    void hashingStarted(const QString &filePath);
    void hashingFinished(const QString &filePath, const QString &hash);
    void hashingError(const QString &filePath);
    void fileExists(const UploadRequest &req, const UploadExistApiResult &result);
    void uploadSessionStarted(const UploadRequest &req, const UploadSession &session);
    void apiError();
    void sessionProgress(qlonglong uploaded, qlonglong total);
    void sessionFinished(const UploadSession &session, const UploadResult &result);
    void sessionError();

private:
    bool isCurrent(const QString &filePath) const;
    // `code`: the server's when it forgot the session (`UploadKeys::isSessionGone`); 0 for
    // every other failure, which reports kUploadFailedCode.
    void fail(int code = 0);
    void finish(const QString &filePath, const UploadResult &result);

    UploadRequest m_currentRequest;
    bool m_skipExistCheck = false;
    UploadApiHandler m_apiHandler;
    UploadSessionHandler m_sessionHandler;
    UploadHashCalculator m_hashCalculator;
};
