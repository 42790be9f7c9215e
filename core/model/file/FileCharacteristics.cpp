/*
 * Stores the path, URL and digest of a file under fixed keys and reads them back. A record counts
 * only when all three are filled, so fromJson reports false if one is missing.
 */
#include "model/file/FileCharacteristics.h"

namespace {

const QString kPath = QStringLiteral("_path");
const QString kUrl = QStringLiteral("_url");
const QString kHash = QStringLiteral("_hash");

} // namespace

void FileCharacteristics::clear()
{
    m_path.clear();
    m_url.clear();
    m_hash.clear();
}

bool FileCharacteristics::isEmpty() const
{
    return m_path.isEmpty() || m_url.isEmpty() || m_hash.isEmpty();
}

QJsonObject FileCharacteristics::toJson() const
{
    return QJsonObject{{kPath, m_path}, {kUrl, m_url}, {kHash, m_hash}};
}

bool FileCharacteristics::fromJson(const QJsonObject &json)
{
    m_path = json.value(kPath).toString();
    m_url = json.value(kUrl).toString();
    m_hash = json.value(kHash).toString();
    // The fields are already replaced when this returns false.
    return !isEmpty();
}
