/*
 * Takes the name and size the file server is told from a file on disk.
 */
#include "model/file/UploadFileInfo.h"

#include <QFileInfo>

void UploadFileInfo::clear()
{
    m_fileName.clear();
    m_fileSize = 0;
}

bool UploadFileInfo::isEmpty() const
{
    return m_fileName.isEmpty() || m_fileSize <= 0;
}

bool UploadFileInfo::fromFile(const QString &filePath, UploadFileInfo &info)
{
    if (filePath.isEmpty())
        return false;
    const QFileInfo file(filePath);
    // The isFile test turns away folders, which also exist. A zero-byte file passes, but its info
    // then counts as empty.
    if (!file.exists() || !file.isFile())
        return false;
    info.m_fileName = file.fileName();
    info.m_fileSize = file.size();
    return true;
}
