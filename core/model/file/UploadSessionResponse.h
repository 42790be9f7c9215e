#pragma once

#include "runtime/AbstractDBJsonable.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

// The file server's answer to a start-session request: the session's token and the URLs
// its thumbnail and file go to and that close it. Every key travels as a JSON string. One
// of the two bases of `UploadSession`.
class UploadSessionResponse : public virtual AbstractDBJsonable
{
public:
    UploadSessionResponse() = default;
    UploadSessionResponse(const UploadSessionResponse &) = default;
    UploadSessionResponse &operator=(const UploadSessionResponse &) = default;

    void clear() override;
    // No token, file URL, finish URL or server address; the thumbnail URL may be empty.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    // Absent keys empty their fields; URLs are parsed leniently.
    bool fromJson(const QJsonObject &json) override;
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;

    QString tokenId() const { return m_tokenId; }
    void setTokenId(const QString &tokenId) { m_tokenId = tokenId; }
    QUrl fileTokenUrl() const { return m_fileTokenUrl; }
    void setFileTokenUrl(const QUrl &url) { m_fileTokenUrl = url; }
    QUrl thumbnailTokenUrl() const { return m_thumbnailTokenUrl; }
    void setThumbnailTokenUrl(const QUrl &url) { m_thumbnailTokenUrl = url; }
    QUrl finishTokenUrl() const { return m_finishTokenUrl; }
    void setFinishTokenUrl(const QUrl &url) { m_finishTokenUrl = url; }
    QUrl serverAddress() const { return m_serverAddress; }
    void setServerAddress(const QUrl &url) { m_serverAddress = url; }

private:
    QString m_tokenId;
    QUrl m_fileTokenUrl;
    QUrl m_thumbnailTokenUrl;
    QUrl m_finishTokenUrl;
    QUrl m_serverAddress;
};

Q_DECLARE_METATYPE(UploadSessionResponse)
