// A reply of the sticker server, read as every record the sticker client makes of one:
// package entries and details, sticker image URLs, banners and categories.
#include "FuzzSupport.h"

#include "model/sticker/StickerBanner.h"
#include "model/sticker/StickerCategory.h"
#include "model/sticker/StickerPackage.h"
#include "model/sticker/StickerPackageInfo.h"
#include "model/sticker/StickerUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject json = Fuzz::object(data, size);
    Fuzz::drillAll<StickerPackage, StickerPackageInfo, StickerBanner, StickerCategory>(json);
    StickerUrl url;
    url.fromJson(json);
    StickerUrl cached;
    cached.urlsFromJson(url.urlsToJson());
    Fuzz::require(cached.urls() == url.urls());
    return 0;
}
