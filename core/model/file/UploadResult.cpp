/*
 * Carries a stored file's id and URLs to and from JSON; the thumbnail URL may stay empty without
 * making the result empty.
 */
#include "model/file/UploadResult.h"

#include "model/JsonRead.h"
#include "model/file/UploadKeys.h"

void UploadResult::clear()
{
    *this = UploadResult();
}

bool UploadResult::isEmpty() const
{
    return m_fileId.isEmpty() || m_fileUrl.isEmpty();
}

QJsonObject UploadResult::toJson() const
{
    return {
        {UploadKeys::FileId, m_fileId},
        {UploadKeys::FileUrl, m_fileUrl},
        {UploadKeys::ThumbnailUrl, m_thumbnailUrl},
    };
}

bool UploadResult::fromJson(const QJsonObject &json)
{
    JsonRead::readTexts<UploadResult>(json,
                                      {{UploadKeys::FileId, &UploadResult::m_fileId},
                                       {UploadKeys::FileUrl, &UploadResult::m_fileUrl},
                                       {UploadKeys::ThumbnailUrl, &UploadResult::m_thumbnailUrl}},
                                      this);
    // The qualified call judges only the id and URL. A virtual call on an UploadExistApiResult
    // would run its override, which also weighs the existence flag.
    return !UploadResult::isEmpty();
}
