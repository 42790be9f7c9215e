/*
 * Reads a package list entry in one && chain, so the terms' order is the reading order: without
 * "Title", id, price and thumbnail are set and downloads stays unchanged.
 */
#include "model/sticker/StickerPackage.h"

#include "model/sticker/StickerJson.h"
#include "model/sticker/StickerKeys.h"

bool StickerPackage::fromJson(const QJsonObject &json)
{
    using namespace StickerJson;
    return takeText(json, StickerKeys::kId, &m_id)
            && take(json, StickerKeys::kPrice,
                    [this](const QJsonValue &value) { m_price = numberFromText(value); })
            && takeText(json, StickerKeys::kThumbnail, &m_thumbnail)
            && takeText(json, StickerKeys::kTitle, &m_title)
            && takeText(json, StickerKeys::kDownloads, &m_downloads);
}
