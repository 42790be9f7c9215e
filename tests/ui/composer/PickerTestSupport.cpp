/*
 * Builds sticker packages whose records and thumbnail files agree, writing each picture to the
 * path that StickerGroup reports for it. Call useOwnStickerFolder() before installedPackage(), so
 * that the folder is already set when those paths are asked for.
 */
#include "PickerTestSupport.h"

#include "model/sticker/StickerItem.h"
#include "model/sticker/StickerPaths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace PickerTestSupport {

namespace {

constexpr int kSheetColumns = 5;

} // namespace

void useOwnStickerFolder()
{
    const QString folder = TestSupport::sandboxHome() + QStringLiteral("/stickers");
    QDir().mkpath(folder);
    StickerPaths::setStickerFolder(folder);
}

bool writePicture(const QString &path, const QColor &colour, int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    // mkpath() also succeeds when the folder exists, so pictures can share one; if it fails, the
    // save is skipped.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && picture.save(path, "PNG");
}

StickerGroup installedPackage(const QString &id, const QString &name, int count, const QColor &colour)
{
    StickerGroup group;
    group.setPackageNumber(id);
    group.setVersion(QStringLiteral("1"));
    group.setName(name);
    group.setThumbnail(QStringLiteral("thumb.png"));
    writePicture(group.thumbnailPath(), colour);
    for (int i = 0; i < count; ++i) {
        StickerItem item;
        item.setStickerNumber(QString::number(i + 1));
        // For i = 6 the sticker is numbered "7" and sits at column 1, row 1, both counted from
        // zero.
        item.setXAxis(i % kSheetColumns);
        item.setYAxis(i / kSheetColumns);
        item.setHorSpan(1);
        item.setVerSpan(1);
        item.setThumbnailImageName(QStringLiteral("s%1_thumb.png").arg(i + 1));
        item.setOriginalImageName(QStringLiteral("s%1.png").arg(i + 1));
        // Only the thumbnail gets a file; the original image is just a name.
        writePicture(StickerGroup::stickerImagePath(id, item.thumbnailImageName()), colour);
        group.addItem(item);
    }
    return group;
}

} // namespace PickerTestSupport
