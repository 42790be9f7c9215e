#include "media/DefaultAvatarColors.h"

namespace {

// Red, orange, amber, green, blue, purple, pink, cyan, teal, olive: strong and pale.
constexpr const char *kStrongColors[] = {"#E93249", "#FF710F", "#FFAB00", "#02BB7D", "#4E7CFF",
                                         "#974BDA", "#FC3A86", "#07BCDA", "#00AB9B", "#C7CC00"};
constexpr const char *kLightColors[] = {"#F7CFD4", "#F7E1CC", "#F7EBC7", "#C6EFE0", "#D9E8FF",
                                        "#E7D3F9", "#FFD4E5", "#C4EAF0", "#B8EBE6", "#ECEDC7"};
static_assert(sizeof(kStrongColors) == sizeof(kLightColors), "every strong colour has a pale partner");

constexpr ushort kLastCountedUnit = 0xFF;

template <size_t N>
QVector<QColor> colorList(const char *const (&names)[N])
{
    QVector<QColor> colors;
    colors.reserve(int(N));
    for (const char *name : names)
        colors.append(QColor(QLatin1String(name)));
    return colors;
}

} // namespace

const QVector<QColor> &defaultAvatarColors()
{
    static const QVector<QColor> colors = colorList(kStrongColors);
    return colors;
}

const QVector<QColor> &defaultAvatarLightColors()
{
    static const QVector<QColor> colors = colorList(kLightColors);
    return colors;
}

int colorIndexForText(const QString &text)
{
    // Wide enough that no text length can overflow it.
    qint64 sum = 0;
    for (const QChar unit : text) {
        if (unit.unicode() <= kLastCountedUnit)
            sum += static_cast<signed char>(unit.unicode());
    }
    const qint64 count = qint64(sizeof(kStrongColors) / sizeof(kStrongColors[0]));
    return int(((sum % count) + count) % count);
}
