#include "bubbles/UploaderWidget.h"

UploaderWidget::UploaderWidget(QWidget *parent)
    : QWidget(parent)
{
}

UploaderWidget::~UploaderWidget()
{
    stopFollowingUploads();
}

void UploaderWidget::stopFollowingUploads()
{
    if (!m_followsUploads)
        return;
    m_followsUploads = false;
    UploadManager *manager = UploadManager::instance();
    disconnect(manager, nullptr, this, nullptr);
    disconnect(this, nullptr, manager, nullptr);
}

bool UploaderWidget::isOwnUpload(const QString &reportedPath, const QString &localPath)
{
    return !reportedPath.isEmpty() && reportedPath == localPath;
}

void UploaderWidget::retryUploadOf(const QString &localPath)
{
    UploadManager::instance()->uploadFileMessage(localPath, m_uploadRequest.category(), m_uploadRequest.sessionType(),
                                                 QString(), MessageFileType::None, 0);
}
