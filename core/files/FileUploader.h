#pragma once

#include "files/UploadApiBase.h"
#include "files/UploadTiming.h"
#include "model/file/UploadSession.h"
#include "model/file/UploadStatus.h"

#include <QString>
#include <QUrl>

class UploadNetworkHandler;

// Sends one file of an upload session (the file itself, or in thumbnail mode its
// thumbnail) to its token URL by the resumable protocol: asks how much the server holds,
// then posts chunks of at most kChunkBytes from the offset each reply names until the
// server holds the whole file. Holds at most one chunk in memory. Owned by the session
// handler, on its thread.
class FileUploader : public UploadApiBase
{
    Q_OBJECT

public:
    static constexpr qint64 kChunkBytes = 200000;
    // POSTs of one chunk in a row that may fail before the transfer fails.
    static constexpr int kMaxChunkTries = 4;

    explicit FileUploader(QObject *parent = nullptr);

    void setThumbnailMode(bool thumbnailMode) { m_thumbnailMode = thumbnailMode; }
    bool thumbnailMode() const { return m_thumbnailMode; }
    void setTiming(const UploadTiming &timing) { m_timing = timing; }
    // Starts sending the session's file or thumbnail, by mode.
    void uploadFile(const UploadSession &session);
    // Drops the requests in flight; no signal.
    void cancel();
    // Why the last transfer failed: the server's code when it forgot the session
    // (`UploadKeys::isSessionGone`), else 0.
    int failureCode() const { return m_failureCode; }

signals:
    void finished();
    void error();
    // Bytes of the file the server holds or has received so far, of its length.
    void uploadProgress(qlonglong uploaded, qlonglong total);

private slots:
    void nhUploadProgress(qint64 uploaded, qint64 total);
    void stateError();
    void stateTimeout();
    void uploadError();
    void uploadTimeout();
    void uploadReplyReady(const QByteArray &array);
    void uploadStateReplyReady(const QByteArray &array);

private:
    bool extractFilePathAndFileUrl(const UploadSession &session);
    void fetchStatus();
    void processStatus(const UploadStatus &status);
    void goToNextChunk(const UploadStatus &status);
    void uploadChunk(const UploadStatus &status, const QByteArray &bytes);
    bool processUploadResponse(const QByteArray &array);
    // Whether a chunk reply's offset passes the chunk's start; false once too many replies
    // in a row did not.
    bool advancing(qint64 offset);
    // A reply saying the server forgot the session ends the transfer with its code; false
    // for any other code.
    bool sessionGone(int resultCode);
    void tryAgain();
    void reset();
    void doError();
    void doFinished();
    void doProgress();

    QString m_filePath;
    QUrl m_url;
    UploadStatus m_status;
    int m_tries = 0;
    bool m_thumbnailMode = false;
    int m_failureCode = 0;
    UploadTiming m_timing;
    int m_stalledReplies = 0;
    UploadNetworkHandler *m_chunkHandler;
    UploadNetworkHandler *m_statusHandler;
};
