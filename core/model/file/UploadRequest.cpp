/*
 * Builds an upload job from a local path or a video's details and fills the message's file part at
 * construction. Changing the path or type later does not rebuild that part, while a new thumbnail
 * path is written to both the job and the part.
 */
#include "model/file/UploadRequest.h"

#include "model/file/VideoFileInfo.h"
#include "model/message/MessageEnums.h"

#include <QFileInfo>

namespace {

// The duration matters only for voice. A video type gets a default part here, since its part needs
// a VideoFileInfo, which the other constructor takes.
FileMessage localFilePart(const QString &filePath, int fileType, int pttDuration)
{
    switch (fileType) {
    case MessageFileType::Image:
        return FileMessage::forImage(filePath);
    case MessageFileType::Other:
        return FileMessage::forFile(filePath);
    case MessageFileType::PushToTalk:
        return FileMessage::forVoice(filePath, pttDuration);
    case MessageFileType::Gif:
        return FileMessage::forGif(filePath);
    default:
        return FileMessage();
    }
}

} // namespace

UploadRequest::UploadRequest(const QString &filePath, UploadCategory::Type category,
                             UploadSessionType::Type sessionType, int fileType, int pttDuration)
    : m_fileType(fileType)
    , m_sessionType(sessionType)
    , m_filePath(filePath)
    , m_fileMessage(localFilePart(filePath, fileType, pttDuration))
    , m_category(category)
{
}

UploadRequest::UploadRequest(const VideoFileInfo &videoInfo, UploadCategory::Type category,
                             const QString &thumbnailFilePath, UploadSessionType::Type sessionType)
    : m_fileType(MessageFileType::Video)
    , m_sessionType(sessionType)
    , m_filePath(videoInfo.filePath())
    , m_fileMessage(FileMessage::forVideo(videoInfo))
    , m_category(category)
{
    // The file part is already built when the body runs, so the thumbnail path goes into the part
    // that forVideo made.
    setThumbnailFilePath(thumbnailFilePath);
}

void UploadRequest::setThumbnailFilePath(const QString &path)
{
    m_thumbnailFilePath = path;
    m_fileMessage.setThumbnailUrl(path);
}

bool UploadRequest::hasThumbnail() const
{
    // Looks at the disk on each call, so the answer turns false once the thumbnail file is
    // deleted.
    return !m_thumbnailFilePath.isEmpty() && QFileInfo::exists(m_thumbnailFilePath);
}

void UploadRequest::clear()
{
    m_filePath.clear();
    m_thumbnailFilePath.clear();
    m_fileHash.clear();
    m_fileType = 0;
    m_category = UploadCategory::None;
    m_tries = 0;
    m_timedOut = false;
    m_fileMessage.resetType();
}
