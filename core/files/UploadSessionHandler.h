#pragma once

#include "files/UploadTiming.h"
#include "model/file/UploadResult.h"
#include "model/file/UploadSession.h"

#include <QObject>

class FileUploader;
class UploadFinalizer;

// Runs one opened upload session at a time: sends its thumbnail (when it has one), then
// its file, then closes it. Owned by an Uploader, on its thread; reusable after every end.
class UploadSessionHandler : public QObject
{
    Q_OBJECT

public:
    explicit UploadSessionHandler(QObject *parent = nullptr);

    void setTiming(const UploadTiming &timing);
    // False for an empty session or while one runs (which goes on untouched).
    bool upload(const UploadSession &session);
    // Clears the session and stops every request; no signal.
    void cancel();
    // Why the last session failed: the server's code when it forgot the session, else 0.
    int failureCode() const { return m_failureCode; }

signals:
    // Bytes of the session's file (not its thumbnail) on the server, of its length.
    void uploadProgress(qlonglong uploaded, qlonglong total);
    void error();
    void finished(UploadSession session, UploadResult result);

private slots:
    void thumbnailUploadFinished();
    void fileUploadFinished();
    void thumbnailError();
    void fileError();
    void finalizeError();
    void finalized(const QString &filePath, const UploadResult &result);
    void fileUploadProgress(qlonglong uploaded, qlonglong total);

private:
    void fail(int code = 0);

    UploadSession m_session;
    FileUploader *m_fileUploader;
    FileUploader *m_thumbnailUploader;
    UploadFinalizer *m_finalizer;
    int m_failureCode = 0;
};
