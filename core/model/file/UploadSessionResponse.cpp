/*
 * Holds the token and URLs of an opened session and converts them to and from JSON, with the same
 * form for wire and storage. Reading replaces all five fields before judging them, so a false
 * return does not mean the old values were kept.
 */
#include "model/file/UploadSessionResponse.h"

#include "model/JsonRead.h"
#include "model/file/UploadKeys.h"

namespace {

QUrl urlOf(const QJsonObject &json, const QString &key)
{
    return QUrl(JsonRead::text(json, key), QUrl::TolerantMode);
}

} // namespace

void UploadSessionResponse::clear()
{
    *this = UploadSessionResponse();
}

bool UploadSessionResponse::isEmpty() const
{
    // The thumbnail URL is left out of the test, so a session without one still counts as filled.
    return m_tokenId.isEmpty() || m_fileTokenUrl.isEmpty() || m_finishTokenUrl.isEmpty()
        || m_serverAddress.isEmpty();
}

QJsonObject UploadSessionResponse::toJson() const
{
    return {
        {UploadKeys::TokenId, m_tokenId},
        {UploadKeys::FileTokenUrl, m_fileTokenUrl.toString()},
        {UploadKeys::ThumbnailTokenUrl, m_thumbnailTokenUrl.toString()},
        {UploadKeys::FinishTokenUrl, m_finishTokenUrl.toString()},
        {UploadKeys::ServerAddress, m_serverAddress.toString()},
    };
}

bool UploadSessionResponse::fromJson(const QJsonObject &json)
{
    m_tokenId = JsonRead::text(json, UploadKeys::TokenId);
    m_fileTokenUrl = urlOf(json, UploadKeys::FileTokenUrl);
    m_thumbnailTokenUrl = urlOf(json, UploadKeys::ThumbnailTokenUrl);
    m_finishTokenUrl = urlOf(json, UploadKeys::FinishTokenUrl);
    m_serverAddress = urlOf(json, UploadKeys::ServerAddress);
    return !UploadSessionResponse::isEmpty();
}

QJsonObject UploadSessionResponse::toDBJson() const
{
    // There are no local-only fields to add. The qualified call matters in an UploadSession, where
    // a virtual one would merge in the request's keys.
    return UploadSessionResponse::toJson();
}

bool UploadSessionResponse::fromDBJson(const QJsonObject &json)
{
    // Qualified for the same reason: a virtual call in an UploadSession would read the request
    // half a second time.
    return UploadSessionResponse::fromJson(json);
}
