/*
 * Converts a start-session request between its fields and two JSON forms: the wire form for the
 * server, and a stored form that adds the local paths. Both readers fill the fields first and then
 * report whether the request is complete, so a false return can leave it partly filled.
 */
#include "model/file/UploadSessionRequest.h"

#include "model/JsonRead.h"
#include "model/file/UploadFileInfo.h"
#include "model/file/UploadKeys.h"

namespace {

// A size as the server takes it: decimal text, empty when there is none.
QString sizeText(qint64 size)
{
    // A size of 2048 gives "2048"; 0 or a negative size gives an empty string.
    return size > 0 ? QString::number(size) : QString();
}

} // namespace

void UploadSessionRequest::clear()
{
    *this = UploadSessionRequest();
}

bool UploadSessionRequest::isEmpty() const
{
    // Thumbnail details count only while the flag is set; with it off, a missing thumbnail name or
    // size does no harm.
    return m_type == UploadSessionType::None || m_fileName.isEmpty() || m_fileHash.isEmpty()
        || m_fileSize <= 0 || m_category == UploadCategory::None
        || (m_hasThumbnail && (m_thumbFileName.isEmpty() || m_thumbFileSize <= 0));
}

QJsonObject UploadSessionRequest::toJson() const
{
    // Every key is written even without a thumbnail; its name and size then go out as empty
    // strings, whatever the fields still hold.
    return {
        {UploadKeys::Type, UploadSessionType::toString(m_type)},
        {UploadKeys::Category, UploadCategory::toString(m_category)},
        {UploadKeys::FileName, m_fileName},
        {UploadKeys::FileHash, m_fileHash},
        {UploadKeys::FileSize, sizeText(m_fileSize)},
        {UploadKeys::HasThumbnail, JsonRead::flagText(m_hasThumbnail)},
        {UploadKeys::ThumbFileName, m_hasThumbnail ? m_thumbFileName : QString()},
        {UploadKeys::ThumbFileSize, m_hasThumbnail ? sizeText(m_thumbFileSize) : QString()},
    };
}

bool UploadSessionRequest::fromJson(const QJsonObject &json)
{
    m_type = UploadSessionType::fromString(JsonRead::text(json, UploadKeys::Type));
    m_category = UploadCategory::fromString(JsonRead::text(json, UploadKeys::Category));
    m_fileName = JsonRead::text(json, UploadKeys::FileName);
    m_fileHash = JsonRead::text(json, UploadKeys::FileHash);
    m_fileSize = JsonRead::decimalInt64(JsonRead::text(json, UploadKeys::FileSize));
    m_hasThumbnail = JsonRead::textFlag(json, UploadKeys::HasThumbnail);
    m_thumbFileName = JsonRead::text(json, UploadKeys::ThumbFileName);
    m_thumbFileSize = JsonRead::decimalInt64(JsonRead::text(json, UploadKeys::ThumbFileSize));
    return !UploadSessionRequest::isEmpty();
}

QJsonObject UploadSessionRequest::toDBJson() const
{
    // The qualified call keeps to this half. On an UploadSession a virtual call would run the
    // merging override and bring in the response's keys.
    QJsonObject json = UploadSessionRequest::toJson();
    json.insert(UploadKeys::FilePath, m_filePath);
    json.insert(UploadKeys::ThumbnailPath, m_thumbnailPath);
    return json;
}

bool UploadSessionRequest::fromDBJson(const QJsonObject &json)
{
    // An incomplete wire part ends the reading here, before the local paths are touched.
    if (!UploadSessionRequest::fromJson(json))
        return false;
    m_filePath = JsonRead::text(json, UploadKeys::FilePath);
    m_thumbnailPath = JsonRead::text(json, UploadKeys::ThumbnailPath);
    // Without a thumbnail the file path alone is enough; with one, both paths must be present.
    return !m_filePath.isEmpty() && (!m_hasThumbnail || !m_thumbnailPath.isEmpty());
}

void UploadSessionRequest::setFileInfo(const UploadFileInfo &info)
{
    m_fileName = info.fileName();
    m_fileSize = info.fileSize();
}

// Does not raise the thumbnail flag. Until setHasThumbnail(true) is called, toJson leaves this
// name and size blank.
void UploadSessionRequest::setThumbFileInfo(const UploadFileInfo &info)
{
    m_thumbFileName = info.fileName();
    m_thumbFileSize = info.fileSize();
}
