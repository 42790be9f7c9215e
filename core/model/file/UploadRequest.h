#pragma once

#include "model/file/UploadCategory.h"
#include "model/file/UploadSessionType.h"
#include "model/message/FileMessage.h"

#include <QMetaType>
#include <QString>

class VideoFileInfo;

// One upload job: the local file and its thumbnail, the file part of the message that will
// carry it, the session type and category asked for, the content hash once known and the
// existence check's retry state. A plain value, copied through the upload chain.
class UploadRequest
{
public:
    UploadRequest() = default;
    // The file part is filled from the local file by type: image, GIF, voice (with its
    // duration) or other file; any other type leaves a default part.
    UploadRequest(const QString &filePath, UploadCategory::Type category,
                  UploadSessionType::Type sessionType, int fileType, int pttDuration);
    UploadRequest(const VideoFileInfo &videoInfo, UploadCategory::Type category,
                  const QString &thumbnailFilePath, UploadSessionType::Type sessionType);

    // A `MessageFileType::Type`; 0 in a refused request.
    int fileType() const { return m_fileType; }
    void setFileType(int fileType) { m_fileType = fileType; }
    UploadSessionType::Type sessionType() const { return m_sessionType; }
    void setSessionType(UploadSessionType::Type type) { m_sessionType = type; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QString thumbnailFilePath() const { return m_thumbnailFilePath; }
    // Also points the file part's thumbnail URL at the local thumbnail.
    void setThumbnailFilePath(const QString &path);
    FileMessage fileMessage() const { return m_fileMessage; }
    void setFileMessage(const FileMessage &fileMessage) { m_fileMessage = fileMessage; }
    // Lowercase hex SHA-1 of the content, set when hashing ends.
    QString fileHash() const { return m_fileHash; }
    void setFileHash(const QString &hash) { m_fileHash = hash; }
    UploadCategory::Type category() const { return m_category; }
    void setCategory(UploadCategory::Type category) { m_category = category; }
    int tries() const { return m_tries; }
    void setTries(int tries) { m_tries = tries; }
    void increaseTries() { ++m_tries; }
    bool timedOut() const { return m_timedOut; }
    void setTimedOut(bool timedOut) { m_timedOut = timedOut; }

    // Empty when it names no file.
    bool isEmpty() const { return m_filePath.isEmpty(); }
    // A thumbnail path is set and a file exists there.
    bool hasThumbnail() const;
    void clear();

private:
    int m_fileType = 0;
    UploadSessionType::Type m_sessionType = UploadSessionType::None;
    QString m_filePath;
    QString m_thumbnailFilePath;
    FileMessage m_fileMessage;
    QString m_fileHash;
    UploadCategory::Type m_category = UploadCategory::None;
    int m_tries = 0;
    bool m_timedOut = false;
};

Q_DECLARE_METATYPE(UploadRequest)
