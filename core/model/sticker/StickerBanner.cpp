/*
 * Fills a banner through one && chain, so the first missing key ends the reading: fields before it
 * are already set, those after it keep their old values.
 */
#include "model/sticker/StickerBanner.h"

#include "model/sticker/StickerJson.h"
#include "model/sticker/StickerKeys.h"

bool StickerBanner::isEmpty() const
{
    return m_bannerId.isEmpty() || m_locationUrl.isEmpty();
}

bool StickerBanner::fromJson(const QJsonObject &json)
{
    using namespace StickerJson;
    return takeText(json, StickerKeys::kBannerId, &m_bannerId)
            && take(json, StickerKeys::kShowTime,
                    [this](const QJsonValue &value) { m_showTime = intFromText(value); })
            && takeText(json, StickerKeys::kLocationUrl, &m_locationUrl);
}
