#pragma once

#include "runtime/AbstractJsonable.h"

#include <QMetaType>
#include <QString>

// A file the file server stores: its id, where it is fetched from and where its thumbnail
// is (which may be empty). What an upload hands back.
class UploadResult : public AbstractJsonable
{
public:
    UploadResult() = default;
    UploadResult(const UploadResult &) = default;
    UploadResult &operator=(const UploadResult &) = default;

    void clear() override;
    // No id or no file URL.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    // Absent keys empty their fields.
    bool fromJson(const QJsonObject &json) override;

    QString fileId() const { return m_fileId; }
    void setFileId(const QString &fileId) { m_fileId = fileId; }
    QString fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QString &fileUrl) { m_fileUrl = fileUrl; }
    QString thumbnailUrl() const { return m_thumbnailUrl; }
    void setThumbnailUrl(const QString &thumbnailUrl) { m_thumbnailUrl = thumbnailUrl; }

private:
    QString m_fileId;
    QString m_fileUrl;
    QString m_thumbnailUrl;
};

Q_DECLARE_METATYPE(UploadResult)
