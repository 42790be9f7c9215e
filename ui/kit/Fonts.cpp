#include "kit/Fonts.h"

#include "appearance/LanguageManager.h"
#include "kit/InterfaceResources.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace {

// One family's cuts, in the order they are added to the font database.
struct FontFamily {
    double sizeFactor;
    const char *regular;
    const char *engNumRegular;
    const char *bold;
    const char *engNumBold;
    // The bundled family that draws the letters this one lacks (the Arabic families have
    // no Latin letters), so no installed font decides how they look; or nothing.
    const char *latinRegular;
    const char *latinBold;
};

// Indexed by "_font"; the Persian-digit cuts are made from the Noto fonts at build time.
constexpr FontFamily kFamilies[] = {
    {1.0, ":/Fonts/NotoSansArabic.ttf", ":/Fonts/NotoSansArabic(EngNum).ttf", ":/Fonts/NotoSansArabicBold.ttf",
     ":/Fonts/NotoSansArabic(EngNum)Bold.ttf", ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansBold.ttf"},
    {0.92, ":/Fonts/NotoNaskhArabic.ttf", ":/Fonts/NotoNaskhArabic(EngNum).ttf", ":/Fonts/NotoNaskhArabicBold.ttf",
     ":/Fonts/NotoNaskhArabic(EngNum)Bold.ttf", ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansBold.ttf"},
    {0.88, ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansBold.ttf",
     ":/Fonts/OpenSansBold.ttf", nullptr, nullptr},
};
constexpr int kFamilyCount = int(sizeof(kFamilies) / sizeof(kFamilies[0]));
constexpr int kSmallestPointSize = 1;
constexpr int kLargestPointSize = 100;
constexpr int kEnglish = 1;

Fonts *s_instance = nullptr;

// A font of the family the file adds, with no size, weight or style of its own.
QFont addedFont(const char *resource)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(resource));
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    if (family.isEmpty())
        KLOG(Logger::Warning, QStringLiteral("Fonts::loadFonts | cannot load %1").arg(QLatin1String(resource)));
    return QFont(family);
}

} // namespace

Fonts::Fonts()
{
    loadFonts();
    buildFontMaps();
}

Fonts *Fonts::instance()
{
    if (!s_instance)
        s_instance = new Fonts;
    return s_instance;
}

void Fonts::deleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

QFont Fonts::getFont(int pixelSize, bool bold)
{
    return instance()->findFont(pixelSize, bold);
}

QFont Fonts::getEngNumFont(int pixelSize, bool bold)
{
    return instance()->findEngNumFont(pixelSize, bold);
}

QFont Fonts::findFont(int pixelSize, bool bold) const
{
    return find(bold ? m_boldFonts : m_regularFonts, pixelSize);
}

QFont Fonts::findEngNumFont(int pixelSize, bool bold) const
{
    return find(bold ? m_engNumBoldFonts : m_engNumFonts, pixelSize);
}

QFont Fonts::find(const HeightTable &table, int pixelSize) const
{
    return table.find(int(pixelSize * m_sizeFactor));
}

Fonts::HeightTable::HeightTable(const QFont &base)
    : m_base(base)
{
}

QFont Fonts::HeightTable::find(int target) const
{
    // Line heights grow with the point size, so the largest point size whose height is not
    // above the target is found by halving, measuring about seven sizes, not all hundred.
    if (target < 1 || heightAt(kSmallestPointSize) > target)
        return m_base;
    if (heightAt(kLargestPointSize) <= target)
        return atPointSize(kLargestPointSize);
    int fits = kSmallestPointSize;
    int tooTall = kLargestPointSize;
    while (tooTall - fits > 1) {
        const int middle = (fits + tooTall) / 2;
        if (heightAt(middle) <= target)
            fits = middle;
        else
            tooTall = middle;
    }
    return atPointSize(fits);
}

int Fonts::HeightTable::heightAt(int pointSize) const
{
    const auto known = m_heights.constFind(pointSize);
    if (known != m_heights.constEnd())
        return known.value();
    const int height = QFontMetrics(atPointSize(pointSize)).height();
    m_heights.insert(pointSize, height);
    return height;
}

QFont Fonts::HeightTable::atPointSize(int pointSize) const
{
    QFont font = m_base;
    font.setPointSize(pointSize);
    return font;
}

void Fonts::loadFonts()
{
    InterfaceResources::ensureLoaded();
    int choice = Globals::mainSettings().font();
    // Another value names no family; the interface font stands in for it.
    if (choice < 0 || choice >= kFamilyCount)
        choice = 0;
    const FontFamily &family = kFamilies[choice];
    m_sizeFactor = family.sizeFactor;
    QFont regular = addedFont(family.regular);
    QFont engNumRegular = addedFont(family.engNumRegular);
    QFont bold = addedFont(family.bold);
    QFont engNumBold = addedFont(family.engNumBold);
    if (family.latinRegular) {
        const QString latinRegular = addedFont(family.latinRegular).family();
        const QString latinBold = addedFont(family.latinBold).family();
        for (QFont *font : {&regular, &engNumRegular})
            font->setFamilies({font->family(), latinRegular});
        for (QFont *font : {&bold, &engNumBold})
            font->setFamilies({font->family(), latinBold});
    }

    const bool english = LanguageManager::instance()->appLanguage() == kEnglish;
    m_regularFont = english ? engNumRegular : regular;
    m_boldFont = english ? engNumBold : bold;
    m_engNumFont = engNumRegular;
    m_engNumBoldFont = engNumBold;
}

void Fonts::buildFontMaps()
{
    m_regularFonts = HeightTable(m_regularFont);
    m_boldFonts = HeightTable(m_boldFont);
    m_engNumFonts = HeightTable(m_engNumFont);
    m_engNumBoldFonts = HeightTable(m_engNumBoldFont);
}
