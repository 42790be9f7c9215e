#pragma once

#include "model/sticker/StickerGroup.h"

#include <QColor>
#include <QString>

// What the picker's tests share: installed sticker packages made on disk.
namespace PickerTestSupport {

// Points the sticker folder into the test's own home.
void useOwnStickerFolder();

// A package with `count` one-cell stickers laid five to a row, numbered from "1", whose
// thumbnails and package thumbnail are written as squares of `colour` into its image folder.
StickerGroup installedPackage(const QString &id, const QString &name, int count, const QColor &colour);

// Writes a square picture of that colour; false when it could not be written.
bool writePicture(const QString &path, const QColor &colour, int side = 64);

} // namespace PickerTestSupport
