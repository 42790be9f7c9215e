#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>
#include <QString>

// The name and size of a local file as the file server is told them; handed from the
// existence check to the session start.
class UploadFileInfo : public AbstractData
{
public:
    UploadFileInfo() = default;
    UploadFileInfo(const QString &fileName, qint64 fileSize)
        : m_fileName(fileName), m_fileSize(fileSize) {}
    UploadFileInfo(const UploadFileInfo &) = default;
    UploadFileInfo &operator=(const UploadFileInfo &) = default;
    virtual ~UploadFileInfo() = default;

    void clear() override;
    // No name, or a size of 0 or less.
    bool isEmpty() const override;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 fileSize) { m_fileSize = fileSize; }

    // The name (without folders) and the current size of the file at filePath; false, with
    // info untouched, when no file exists there.
    static bool fromFile(const QString &filePath, UploadFileInfo &info);

private:
    QString m_fileName;
    qint64 m_fileSize = 0;
};

Q_DECLARE_METATYPE(UploadFileInfo)
