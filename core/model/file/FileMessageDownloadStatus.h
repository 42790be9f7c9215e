#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>
#include <QString>

// Whether the thumbnail and the file of a file message have intact local copies, and
// where: the file database's answer, kept and updated by the message widgets.
class FileMessageDownloadStatus : public AbstractData
{
public:
    FileMessageDownloadStatus() = default;

    // Both states 0, both paths empty.
    void clear() override;
    // Empty when both paths are.
    bool isEmpty() const override { return m_thumbnailPath.isEmpty() && m_filePath.isEmpty(); }

    // 1 when the local copy is present and intact, else 0.
    int thumbnailStatus() const { return m_thumbnailStatus; }
    void setThumbnailStatus(int status) { m_thumbnailStatus = status; }
    int fileStatus() const { return m_fileStatus; }
    void setFileStatus(int status) { m_fileStatus = status; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString &path) { m_thumbnailPath = path; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    bool isFileDownloaded() const { return m_fileStatus == 1; }

private:
    int m_thumbnailStatus = 0;
    int m_fileStatus = 0;
    QString m_thumbnailPath;
    QString m_filePath;
};

Q_DECLARE_METATYPE(FileMessageDownloadStatus)
