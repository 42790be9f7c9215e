// A sticker package's description as it comes in a package archive: read, stored, read back,
// and every image path it leads to kept inside the package's image folder.
#include "FuzzSupport.h"

#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StickerPaths::setStickerFolder(QStringLiteral("/stickers"));
    StickerGroup group;
    if (!group.loadXmlText(Fuzz::bytes(data, size)))
        return 0;
    const QJsonObject stored = group.toJson();
    StickerGroup again;
    Fuzz::require(again.fromJson(stored));
    Fuzz::require(again.toJson() == stored);
    const QString folder = group.imageDirectory();
    Fuzz::require(folder.startsWith(QStringLiteral("/stickers/")));
    const QMap<QString, StickerItem> items = group.stickerItems();
    for (auto item = items.cbegin(); item != items.cend(); ++item) {
        for (const QString &path : {group.stickerThumbnailPath(item.key()), group.stickerOriginalImagePath(item.key())}) {
            Fuzz::require(path.startsWith(folder));
            Fuzz::require(!path.mid(folder.size()).contains(QLatin1Char('/')));
        }
    }
    return 0;
}
