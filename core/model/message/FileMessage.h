#pragma once

#include "model/file/FileServerUrl.h"

#include <QJsonObject>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>

class VideoFileInfo;

class Message;

// The file part of a FILE message: a picture, video, GIF, recorded voice message or any
// other file. The local path of the file being sent or of the downloaded copy exists only
// in the stored form. URLs are handed out through the file-server host rewrite, and a copy
// holds the rewritten URLs.
//
// Sizes are 64-bit: a file of 2 GiB or more keeps its true size on the wire. Peers and the
// file server take sizes up to maxFileSize() only, so the upload path asks
// exceedsSizeLimit() and refuses larger files with a message of its own.
class FileMessage
{
public:
    FileMessage() = default;
    // The file part of a FILE message with its local path; empty for any other minor
    // type (MessageContent.cpp).
    explicit FileMessage(const Message &message);
    ~FileMessage() = default;

    static FileMessage fromJsonObject(const QJsonObject &json);
    // Records for sending: the file's id and thumbnail are empty until the upload ends,
    // and its URL holds the local path until then.
    static FileMessage forFile(const QString &path);
    static FileMessage forVoice(const QString &path, int durationMs);
    static FileMessage forImage(const QString &path);
    static FileMessage forGif(const QString &path);
    static FileMessage forVideo(const VideoFileInfo &video);

    QString getFilePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QString getFileId() const { return m_fileId; }
    void setFileId(const QString &id) { m_fileId = id; }
    QString getFileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    qint64 getFileSize() const { return m_fileSize; }
    void setFileSize(const qint64 &size) { m_fileSize = size; }
    // The stored URL through the file-server host rewrite.
    QString getFileUrl() const;
    void setFileUrl(const QString &url) { m_fileUrl = url; }
    QString getThumbnailUrl() const;
    void setThumbnailUrl(const QString &url) { m_thumbnailUrl = url; }
    // A `MessageFileType::Type`.
    int getFileType() const { return m_fileType; }
    void setFileType(const int &type) { m_fileType = type; }
    int getVideoDuration() const { return m_videoDuration; }
    void setVideoDuration(const int &duration) { m_videoDuration = duration; }
    int getImageWidth() const { return m_imageWidth; }
    void setImageWidth(const int &width) { m_imageWidth = width; }
    int getImageHeight() const { return m_imageHeight; }
    void setImageHeight(const int &height) { m_imageHeight = height; }
    QSize getImageSize() const { return QSize(m_imageWidth, m_imageHeight); }
    int getPushToTalkDuration() const { return m_pushToTalkDuration; }
    void setPushToTalkDuration(const int &duration) { m_pushToTalkDuration = duration; }

    // The largest size peers and the file server accept: 2 GiB less one byte.
    static constexpr qint64 maxFileSize() { return 2147483647; }
    bool exceedsSizeLimit() const { return m_fileSize > maxFileSize(); }

    // Empty when the kind of file is 0.
    bool isEmpty() const;
    bool fileIdHasExtension() const;
    void resetType();

    // The keys a kind adds to the five that every file message has.
    static QStringList typeKeys(int fileType);
    static const QStringList &commonKeys();
    static bool checkFields(const QJsonObject &json);
    // Every key of the kind "FILE_TYPE" names is present; false for an unknown kind.
    static bool checkTypeFields(const QJsonObject &json);

    QJsonObject toJson() const;
    // The wire form plus the local path when there is one.
    QJsonObject toDBJson() const;
    // Resets only the kind; members whose key is absent keep their values.
    void fromJson(const QJsonObject &json);
    void fromDBJson(const QJsonObject &json);

private:
    static FileMessage forLocalFile(const QString &path, int fileType);
    static QSize decodedPictureSize(const QString &path);

    QString m_filePath;
    QString m_fileId;
    QString m_fileName;
    qint64 m_fileSize = 0;
    FileServerUrl m_fileUrl;
    FileServerUrl m_thumbnailUrl;
    int m_fileType = 0;
    int m_videoDuration = 0;
    int m_imageWidth = -1;
    int m_imageHeight = -1;
    int m_pushToTalkDuration = 0;
};

Q_DECLARE_METATYPE(FileMessage)
