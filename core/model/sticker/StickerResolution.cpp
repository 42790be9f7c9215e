/*
 * Translates between resolution values and the server's names through one table, used in both
 * directions.
 */
#include "model/sticker/StickerResolution.h"

#include "model/WordTable.h"

namespace {

// The array size is part of the return type, so a new entry also needs the 6 changed.
const WordEntry (&resolutionNames())[6]
{
    static const WordEntry table[] = {
        {StickerResolution::Ldpi, QStringLiteral("ldpi")},
        {StickerResolution::Mdpi, QStringLiteral("mdpi")},
        {StickerResolution::Hdpi, QStringLiteral("hdpi")},
        {StickerResolution::Xhdpi, QStringLiteral("xhdpi")},
        {StickerResolution::Xxhdpi, QStringLiteral("xxhdpi")},
        {StickerResolution::Xxxhdpi, QStringLiteral("xxxhdpi")},
    };
    return table;
}

} // namespace

namespace StickerResolution {

Resolution fromName(const QString &name)
{
    // None is passed as the fallback for a name that the table does not hold.
    return Resolution(valueOf(resolutionNames(), name, None));
}

QString name(Resolution resolution)
{
    return wordOf(resolutionNames(), resolution);
}

QString clientResolutionName()
{
    return name(Xxhdpi);
}

} // namespace StickerResolution
