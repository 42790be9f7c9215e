/*
 * Holds the image URLs of one sticker in a map sorted by resolution, and converts them from and to
 * JSON. fromJson fills the sticker's own fields first and then leaves the URL object to
 * urlsFromJson; urlsToJson writes back the URLs alone, without the sticker's fields.
 */
#include "model/sticker/StickerUrl.h"

#include "model/JsonRead.h"
#include "model/sticker/StickerKeys.h"

QString StickerUrl::url(StickerResolution::Resolution resolution) const
{
    return m_urls.value(resolution);
}

void StickerUrl::setUrl(StickerResolution::Resolution resolution, const QString &url)
{
    m_urls.insert(resolution, url);
}

QString StickerUrl::bestUrl() const
{
    // QMap keeps its keys in ascending order, so walking back from the end meets the highest
    // resolution first. The decrement precedes the read because constEnd() points past the last
    // entry.
    for (auto entry = m_urls.constEnd(); entry != m_urls.constBegin();) {
        --entry;
        if (!entry.value().isEmpty())
            return entry.value();
    }
    return QString();
}

bool StickerUrl::fromJson(const QJsonObject &json)
{
    m_sticker.setStickerId(JsonRead::text(json, StickerKeys::kStickerId));
    m_sticker.setStickerPackageId(JsonRead::text(json, StickerKeys::kPackageStickerId));
    m_sticker.setStickerVersion(JsonRead::text(json, StickerKeys::kStickerVersion));
    m_sticker.setFromUsername(JsonRead::text(json, StickerKeys::kFromUsername));
    // Cleared before the early return, so a reply without resolutions leaves no URLs of an earlier
    // one behind.
    m_urls.clear();
    // The list of resolutions itself is not used, but a reply without it is no answer.
    if (!json.contains(StickerKeys::kResolution))
        return false;
    urlsFromJson(json.value(StickerKeys::kStickerUrl).toObject());
    return !m_urls.isEmpty();
}

void StickerUrl::urlsFromJson(const QJsonObject &json)
{
    m_urls.clear();
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        const StickerResolution::Resolution resolution = StickerResolution::fromName(member.key());
        if (resolution != StickerResolution::None)
            m_urls.insert(resolution, member.value().toString());
    }
}

QJsonObject StickerUrl::urlsToJson() const
{
    QJsonObject json;
    for (auto entry = m_urls.constBegin(); entry != m_urls.constEnd(); ++entry) {
        const QString name = StickerResolution::name(entry.key());
        if (!name.isEmpty())
            json.insert(name, entry.value());
    }
    return json;
}
