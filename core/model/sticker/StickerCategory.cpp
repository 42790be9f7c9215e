/*
 * Reads a category through one && chain; the id is emptied first so that a reused record without
 * "ID" keeps no earlier id.
 */
#include "model/sticker/StickerCategory.h"

#include "model/sticker/StickerJson.h"
#include "model/sticker/StickerKeys.h"

bool StickerCategory::fromJson(const QJsonObject &json)
{
    using namespace StickerJson;
    m_id.clear();
    return takeText(json, StickerKeys::kId, &m_id)
            && takeText(json, StickerKeys::kName, &m_name)
            && takeText(json, StickerKeys::kDescription, &m_description)
            && takeText(json, StickerKeys::kThumbnail, &m_thumbnail);
}
