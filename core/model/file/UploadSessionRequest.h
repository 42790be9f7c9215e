#pragma once

#include "model/file/UploadCategory.h"
#include "model/file/UploadSessionType.h"
#include "runtime/AbstractDBJsonable.h"

#include <QMetaType>
#include <QString>

class UploadFileInfo;

// The start-session request to the file server: the file and its thumbnail as the server
// is told them, with the local paths they are sent from and this request's retry state.
// Every wire value travels as a JSON string. One of the two bases of `UploadSession`.
class UploadSessionRequest : public virtual AbstractDBJsonable
{
public:
    UploadSessionRequest() = default;
    UploadSessionRequest(const UploadSessionRequest &) = default;
    UploadSessionRequest &operator=(const UploadSessionRequest &) = default;

    void clear() override;
    // No type, category, hash or size; or a thumbnail without a name or size.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    // Absent keys reset their fields; the local paths and retry state stay.
    bool fromJson(const QJsonObject &json) override;
    // The wire form plus the local paths; needs a filled request and, with a thumbnail,
    // its path.
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;

    void setFileInfo(const UploadFileInfo &info);
    void setThumbFileInfo(const UploadFileInfo &info);

    UploadSessionType::Type type() const { return m_type; }
    void setType(UploadSessionType::Type type) { m_type = type; }
    UploadCategory::Type category() const { return m_category; }
    void setCategory(UploadCategory::Type category) { m_category = category; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    QString fileHash() const { return m_fileHash; }
    void setFileHash(const QString &hash) { m_fileHash = hash; }
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 size) { m_fileSize = size; }
    bool hasThumbnail() const { return m_hasThumbnail; }
    void setHasThumbnail(bool hasThumbnail) { m_hasThumbnail = hasThumbnail; }
    QString thumbFileName() const { return m_thumbFileName; }
    void setThumbFileName(const QString &name) { m_thumbFileName = name; }
    qint64 thumbFileSize() const { return m_thumbFileSize; }
    void setThumbFileSize(qint64 size) { m_thumbFileSize = size; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString &path) { m_thumbnailPath = path; }
    int tries() const { return m_tries; }
    void setTries(int tries) { m_tries = tries; }
    void increaseTries() { ++m_tries; }
    bool timedOut() const { return m_timedOut; }
    void setTimedOut(bool timedOut) { m_timedOut = timedOut; }

private:
    UploadSessionType::Type m_type = UploadSessionType::None;
    UploadCategory::Type m_category = UploadCategory::None;
    QString m_fileName;
    QString m_fileHash;
    qint64 m_fileSize = 0;
    bool m_hasThumbnail = false;
    QString m_thumbFileName;
    qint64 m_thumbFileSize = 0;
    QString m_filePath;
    QString m_thumbnailPath;
    int m_tries = 0;
    bool m_timedOut = false;
};

Q_DECLARE_METATYPE(UploadSessionRequest)
