/*
 * Extends the list entry's reading with the detail keys, in one && chain that starts with the base
 * class. The vote counts sit in a nested object and are read by a chain of their own, whose
 * failure ends the outer one.
 */
#include "model/sticker/StickerPackageInfo.h"

#include "model/sticker/StickerJson.h"
#include "model/sticker/StickerKeys.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

bool StickerPackageInfo::fromJson(const QJsonObject &json)
{
    using namespace StickerJson;
    // "Downloads" is read again here, through the setter because the base field is private. A
    // "Stars" that is missing or not an object becomes an empty object, which fails at "One".
    return StickerPackage::fromJson(json)
            && takeText(json, StickerKeys::kAuthor, &m_author)
            && takeText(json, StickerKeys::kCategoryId, &m_categoryId)
            && take(json, StickerKeys::kDateAdded,
                    [this](const QJsonValue &value) {
                        // Only a missing key ends the read; an unparsable date gives an invalid
                        // QDateTime and the chain goes on.
                        m_dateAdded = QDateTime::fromString(value.toString(), kDateFormat);
                    })
            && takeText(json, StickerKeys::kDescription, &m_description)
            && take(json, StickerKeys::kDownloads,
                    [this](const QJsonValue &value) { setDownloads(value.toString()); })
            && starsFromJson(json.value(StickerKeys::kStars).toObject())
            && take(json, StickerKeys::kStarMean,
                    [this](const QJsonValue &value) { m_starMean = value.toDouble(0.0); })
            && takeText(json, StickerKeys::kStickersThumbnail, &m_stickersThumbnail);
}

bool StickerPackageInfo::starsFromJson(const QJsonObject &json)
{
    // The position gives the star count, so the order matters: "Three" holding the text "12"
    // stores 12 under 3.
    static const QString *const members[] = {&StickerKeys::kStarsOne, &StickerKeys::kStarsTwo,
                                             &StickerKeys::kStarsThree, &StickerKeys::kStarsFour,
                                             &StickerKeys::kStarsFive};
    int starCount = 0;
    for (const QString *member : members) {
        ++starCount;
        const bool present = StickerJson::take(json, *member, [this, starCount](const QJsonValue &value) {
            m_stars.insert(starCount, StickerJson::intFromText(value));
        });
        if (!present)
            return false;
    }
    return true;
}
