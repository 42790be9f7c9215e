#pragma once

#include "files/UploadManager.h"
#include "model/file/UploadRequest.h"
#include "model/message/FileMessage.h"

#include <QWidget>

class ProgressCircle;

// The base of the message widgets that can stand for a file being sent: keeps the upload
// request the widget represents, so the bubble and its file body can hand it on. A file body
// (picture, video, GIF, voice, any other file) runs its upload through here: it follows this
// device's upload of its file through UploadManager until the upload is over, cancels and
// retries it, and tells its bubble how it ended by one pair of signals for every kind; the
// body's hooks show each step its own way. Draws nothing; owned by its parent; GUI thread.
class UploaderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UploaderWidget(QWidget *parent = nullptr);
    ~UploaderWidget() override;

    // A copy: the widget's request never follows later changes of the upload.
    UploadRequest uploadRequest() const { return m_uploadRequest; }
    void setUploadRequest(const UploadRequest &request) { m_uploadRequest = request; }

    // Whether the body follows an upload that is not over yet.
    bool isFollowingUpload() const { return m_followsUpload; }

signals:
    // The body's upload is done: its file part, completed with the server's addresses, goes
    // out in the message.
    void sendMessage(const FileMessage &file);
    // The body's upload failed with the upload chain's code (the file server's, for a
    // session it forgot); the body shows its failure state and offers a retry.
    void uploadError(int errorCode);
    // To the upload queue: the user cancelled the body's upload.
    void cancelUpload(QString filePath);

public slots:
    // The body's transfer control: cancel the running upload, or send the file again.
    void cancelOwnUpload();
    void retryOwnUpload();

protected:
    // Starts following the upload of the body's file (`uploadFilePath`), `size` bytes long,
    // from nothing done; `control` becomes an upload control whose cancel and retry go to
    // this upload.
    void beginUpload(ProgressCircle *control, qlonglong size);
    // Whether a report naming reportedPath is about the body's file at localPath.
    static bool isOwnUpload(const QString &reportedPath, const QString &localPath);

    // Hooks, each body's own look. The local file the body sends.
    virtual QString uploadFilePath() const { return QString(); }
    // So much of the file is with the server.
    virtual void showUploadProgress(qlonglong done, qlonglong total);
    // The upload is over without a result (failed or cancelled): idle, ready to retry.
    virtual void showUploadStopped() {}
    // The server has the file: the body takes its id and addresses, shows the file as sent
    // and returns the file part the message carries.
    virtual FileMessage completeUpload(const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl);

private slots:
    void uploadProgressed(const QString &filePath, qlonglong done, qlonglong total);
    void uploadDone(const QString &filePath, const QString &fileId, const QString &fileUrl,
                    const QString &thumbnailUrl);
    void uploadFailed(const QString &filePath, int errorCode, const QString &errorMessage);

private:
    // The manager's reports reach the body (each connection unique, so a retry never doubles
    // them), and the body's cancel reaches the manager, until stopFollowingUpload. Every
    // report names a file; the body keeps only its own.
    void followUpload();
    // A finished, failed or cancelled upload is over: a later upload of the same file belongs
    // to another bubble.
    void stopFollowingUpload();

    void startUpload(qlonglong size);

    UploadRequest m_uploadRequest;
    qlonglong m_uploadSize = 0;
    bool m_followsUpload = false;
};
