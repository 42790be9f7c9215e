#pragma once

#include "files/UploadManager.h"
#include "model/file/UploadRequest.h"

#include <QWidget>

// The base of the message widgets that can stand for a file being sent: keeps the upload
// request the widget represents, so the bubble and its file body can hand it on and start,
// cancel or retry the upload with it, and lets a body follow this device's uploads through
// UploadManager until its own upload is over. Draws nothing; owned by its parent; GUI thread.
class UploaderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UploaderWidget(QWidget *parent = nullptr);
    ~UploaderWidget() override;

    // A copy: the widget's request never follows later changes of the upload.
    UploadRequest uploadRequest() const { return m_uploadRequest; }
    void setUploadRequest(const UploadRequest &request) { m_uploadRequest = request; }

protected:
    // The manager's reports reach the body's slots (each connection unique, so a retry never
    // doubles them), and the body's cancel signal reaches the manager, until
    // stopFollowingUploads. Every report names a file; the body keeps only its own.
    template <typename Body>
    void followUploads(Body *body, void (Body::*progress)(const QString &, qlonglong, qlonglong),
                       void (Body::*done)(const QString &, const QString &, const QString &, const QString &),
                       void (Body::*failed)(const QString &, int, const QString &),
                       void (Body::*cancelSignal)(QString))
    {
        UploadManager *manager = UploadManager::instance();
        m_followsUploads = true;
        connect(manager, &UploadManager::uploadProgress, body, progress, Qt::UniqueConnection);
        connect(manager, &UploadManager::uploadDone, body, done, Qt::UniqueConnection);
        connect(manager, &UploadManager::uploadFailed, body, failed, Qt::UniqueConnection);
        connect(body, cancelSignal, manager, &UploadManager::cancelUpload, Qt::UniqueConnection);
    }
    // A finished, failed or cancelled upload is over: a later upload of the same file
    // belongs to another bubble.
    void stopFollowingUploads();
    // Whether a report naming reportedPath is about the body's file at localPath.
    static bool isOwnUpload(const QString &reportedPath, const QString &localPath);
    // Queues the file again with the stored request's category and session type.
    void retryUploadOf(const QString &localPath);

private:
    UploadRequest m_uploadRequest;
    bool m_followsUploads = false;
};
