/*
 * Adds an existence flag to the stored-file record and leaves the file fields to the base class.
 */
#include "model/file/UploadExistApiResult.h"

#include "model/JsonRead.h"
#include "model/file/UploadKeys.h"

void UploadExistApiResult::clear()
{
    UploadResult::clear();
    m_exists = false;
}

bool UploadExistApiResult::isEmpty() const
{
    return m_exists && UploadResult::isEmpty();
}

QJsonObject UploadExistApiResult::toJson() const
{
    QJsonObject json = UploadResult::toJson();
    json.insert(UploadKeys::State, m_exists ? UploadKeys::Exists : UploadKeys::NotExists);
    return json;
}

bool UploadExistApiResult::fromJson(const QJsonObject &json)
{
    if (!json.contains(UploadKeys::State))
        return false;
    m_exists = JsonRead::isWord(json, UploadKeys::State, UploadKeys::Exists);
    // The base's verdict is dropped: a "notExists" answer may lack id and URL and still be valid,
    // so the check below decides with m_exists already set.
    UploadResult::fromJson(json);
    return !UploadExistApiResult::isEmpty();
}
