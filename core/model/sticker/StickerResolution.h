#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// The image resolutions the sticker server names, and the one this client asks for.
namespace StickerResolution {

enum Resolution {
    None = 0,
    Ldpi = 1,
    Mdpi = 2,
    Hdpi = 3,
    Xhdpi = 4,
    Xxhdpi = 5,
    Xxxhdpi = 6,
};

// The resolution of exactly this name (case matters); None for any other text.
Resolution fromName(const QString &name);
// The empty text for None.
QString name(Resolution resolution);
// "xxhdpi": the resolution asked for, stored and used for installed packages' images.
QString clientResolutionName();

} // namespace StickerResolution

// A package's archive links by resolution.
using StickerLinks = QHash<StickerResolution::Resolution, QString>;

Q_DECLARE_METATYPE(StickerResolution::Resolution)
Q_DECLARE_METATYPE(StickerLinks)
