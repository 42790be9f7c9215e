/*
 * Follows the upload of one file and turns the manager's reports into calls of the body's hooks.
 * Starting and retrying both show zero progress and connect to the manager; its reports are then
 * matched by file path, since it reports on other files too. Success, failure and cancelling each
 * end in stopFollowingUpload, after which no report arrives until the next start.
 */
#include "bubbles/UploaderWidget.h"

#include "bubbles/ProgressCircle.h"

UploaderWidget::UploaderWidget(QWidget *parent)
    : QWidget(parent)
{
}

UploaderWidget::~UploaderWidget()
{
    stopFollowingUpload();
}

void UploaderWidget::beginUpload(ProgressCircle *control, qlonglong size)
{
    control->setTransferKind(ProgressCircle::Upload);
    // Unique, so calling this again with the same control does not make one click cancel or retry
    // twice.
    connect(control, &ProgressCircle::cancel, this, &UploaderWidget::cancelOwnUpload, Qt::UniqueConnection);
    connect(control, &ProgressCircle::retryUpload, this, &UploaderWidget::retryOwnUpload, Qt::UniqueConnection);
    startUpload(size);
}

void UploaderWidget::startUpload(qlonglong size)
{
    // Kept for a retry, which starts again from zero against the same total.
    m_uploadSize = size;
    showUploadProgress(0, size);
    followUpload();
}

void UploaderWidget::cancelOwnUpload()
{
    showUploadStopped();
    // Must come before stopFollowingUpload, which cuts the connection that carries this signal to
    // the manager.
    emit cancelUpload(uploadFilePath());
    stopFollowingUpload();
}

void UploaderWidget::retryOwnUpload()
{
    // Following starts before the file is queued, so a report sent during the queueing call is not
    // missed.
    startUpload(m_uploadSize);
    // Queued again with the stored request's category and session type.
    UploadManager::instance()->uploadFileMessage(uploadFilePath(), m_uploadRequest.category(),
                                                 m_uploadRequest.sessionType(), QString(), MessageFileType::None, 0);
}

bool UploaderWidget::isOwnUpload(const QString &reportedPath, const QString &localPath)
{
    // The base uploadFilePath is empty, so without the first test a report with an empty path
    // would match a body that has no file.
    return !reportedPath.isEmpty() && reportedPath == localPath;
}

void UploaderWidget::showUploadProgress(qlonglong, qlonglong)
{
}

FileMessage UploaderWidget::completeUpload(const QString &, const QString &, const QString &)
{
    return FileMessage();
}

void UploaderWidget::followUpload()
{
    UploadManager *manager = UploadManager::instance();
    m_followsUpload = true;
    connect(manager, &UploadManager::uploadProgress, this, &UploaderWidget::uploadProgressed, Qt::UniqueConnection);
    connect(manager, &UploadManager::uploadDone, this, &UploaderWidget::uploadDone, Qt::UniqueConnection);
    connect(manager, &UploadManager::uploadFailed, this, &UploaderWidget::uploadFailed, Qt::UniqueConnection);
    connect(this, &UploaderWidget::cancelUpload, manager, &UploadManager::cancelUpload, Qt::UniqueConnection);
}

void UploaderWidget::stopFollowingUpload()
{
    if (!m_followsUpload)
        return;
    m_followsUpload = false;
    UploadManager *manager = UploadManager::instance();
    // Removes every connection from the manager to this object, including any that a subclass made
    // itself.
    disconnect(manager, nullptr, this, nullptr);
    disconnect(this, &UploaderWidget::cancelUpload, manager, nullptr);
}

void UploaderWidget::uploadProgressed(const QString &filePath, qlonglong done, qlonglong total)
{
    if (isOwnUpload(filePath, uploadFilePath()))
        showUploadProgress(done, total);
}

void UploaderWidget::uploadDone(const QString &filePath, const QString &fileId, const QString &fileUrl,
                                const QString &thumbnailUrl)
{
    if (!isOwnUpload(filePath, uploadFilePath()))
        return;
    stopFollowingUpload();
    // completeUpload runs before the signal goes out, so receivers find the body already updated
    // and no longer following.
    emit sendMessage(completeUpload(fileId, fileUrl, thumbnailUrl));
}

void UploaderWidget::uploadFailed(const QString &filePath, int errorCode, const QString &)
{
    if (!isOwnUpload(filePath, uploadFilePath()))
        return;
    stopFollowingUpload();
    showUploadStopped();
    emit uploadError(errorCode);
}
