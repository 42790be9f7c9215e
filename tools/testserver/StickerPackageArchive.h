#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A sticker package archive as the sticker server hands it out: the package description
// "<id>.xml" and the folder "<id>_xxhdpi/" with each sticker's picture "<n>.png" and
// thumbnail "<n>_t.png". Made at run time for the local stack's demo packages.
namespace StickerPackageArchive {

struct Sticker {
    QByteArray picture;
    QByteArray thumbnail;
};

struct Description {
    QString id;
    QString name;
    QString nameEn;
    QString designer;
    QString description;
    QString descriptionEn;
};

// The zip's bytes; empty when it could not be made.
QByteArray make(const Description &package, const QList<Sticker> &stickers);

} // namespace StickerPackageArchive
