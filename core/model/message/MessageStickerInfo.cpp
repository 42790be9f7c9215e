/*
 * Reads and writes the three texts that identify a sticker. The same key list serves the check
 * before reading, and a record lacking any of the texts writes no keys at all. The sender's name
 * takes no part in the JSON, so it has to be set separately.
 */
#include "model/message/MessageStickerInfo.h"

#include "model/JsonRead.h"

namespace {
const QString kStickerId = QStringLiteral("STICKER_ID");
const QString kStickerPackageId = QStringLiteral("STICKER_PACKAGE_ID");
const QString kStickerVersion = QStringLiteral("STICKER_VERSION");
} // namespace

MessageStickerInfo::MessageStickerInfo(const QJsonObject &json)
{
    fromJson(json);
}

bool MessageStickerInfo::isEmpty() const
{
    return m_stickerId.isEmpty() || m_stickerPackageId.isEmpty() || m_stickerVersion.isEmpty();
}

void MessageStickerInfo::clear()
{
    m_stickerId.clear();
    m_stickerPackageId.clear();
    m_stickerVersion.clear();
}

const QStringList &MessageStickerInfo::requiredKeys()
{
    static const QStringList keys = {kStickerId, kStickerPackageId, kStickerVersion};
    return keys;
}

bool MessageStickerInfo::hasRequiredKeys(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, requiredKeys());
}

QJsonObject MessageStickerInfo::toJson() const
{
    // A sticker id without a version, for example, gives an empty object, which fromJson then
    // refuses.
    if (isEmpty())
        return QJsonObject();
    return QJsonObject{{kStickerId, m_stickerId},
                       {kStickerPackageId, m_stickerPackageId},
                       {kStickerVersion, m_stickerVersion}};
}

bool MessageStickerInfo::fromJson(const QJsonObject &json)
{
    // Clearing before the check means a refused object leaves an empty record, not the previous
    // sticker.
    clear();
    if (!hasRequiredKeys(json))
        return false;
    m_stickerId = json.value(kStickerId).toString();
    m_stickerPackageId = json.value(kStickerPackageId).toString();
    m_stickerVersion = json.value(kStickerVersion).toString();
    // True means the keys were there, not that they held text; isEmpty tells whether the sticker
    // is usable.
    return true;
}

bool MessageStickerInfo::operator==(const MessageStickerInfo &other) const
{
    return m_stickerPackageId == other.m_stickerPackageId && m_stickerId == other.m_stickerId
        && m_stickerVersion == other.m_stickerVersion;
}
