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
};

// Indexed by "_font"; the Persian-digit cuts are made from the Noto fonts at build time.
constexpr FontFamily kFamilies[] = {
    {1.0, ":/Fonts/NotoSansArabic.ttf", ":/Fonts/NotoSansArabic(EngNum).ttf", ":/Fonts/NotoSansArabicBold.ttf",
     ":/Fonts/NotoSansArabic(EngNum)Bold.ttf"},
    {0.92, ":/Fonts/NotoNaskhArabic.ttf", ":/Fonts/NotoNaskhArabic(EngNum).ttf", ":/Fonts/NotoNaskhArabicBold.ttf",
     ":/Fonts/NotoNaskhArabic(EngNum)Bold.ttf"},
    {0.88, ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansBold.ttf",
     ":/Fonts/OpenSansBold.ttf"},
};
constexpr int kFamilyCount = int(sizeof(kFamilies) / sizeof(kFamilies[0]));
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

// Each line height mapped to the largest point size that gives it.
QMap<int, QFont> measured(const QFont &base)
{
    QMap<int, QFont> fonts;
    QFont font = base;
    for (int pointSize = 1; pointSize <= kLargestPointSize; ++pointSize) {
        font.setPointSize(pointSize);
        fonts.insert(QFontMetrics(font).height(), font);
    }
    return fonts;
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
    return bold ? find(m_boldFonts, m_boldFont, pixelSize, m_sizeFactor)
                : find(m_regularFonts, m_regularFont, pixelSize, m_sizeFactor);
}

QFont Fonts::findEngNumFont(int pixelSize, bool bold) const
{
    return bold ? find(m_engNumBoldFonts, m_engNumBoldFont, pixelSize, m_sizeFactor)
                : find(m_engNumFonts, m_engNumFont, pixelSize, m_sizeFactor);
}

QFont Fonts::find(const QMap<int, QFont> &fonts, const QFont &fallback, int pixelSize, double factor)
{
    const int target = int(pixelSize * factor);
    if (target < 1)
        return fallback;
    // The largest measured height not above the target, in one tree lookup.
    auto it = fonts.upperBound(target);
    if (it == fonts.constBegin())
        return fallback;
    --it;
    return it.key() >= 1 ? it.value() : fallback;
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
    const QFont regular = addedFont(family.regular);
    const QFont engNumRegular = addedFont(family.engNumRegular);
    const QFont bold = addedFont(family.bold);
    const QFont engNumBold = addedFont(family.engNumBold);

    const bool english = LanguageManager::instance()->appLanguage() == kEnglish;
    m_regularFont = english ? engNumRegular : regular;
    m_boldFont = english ? engNumBold : bold;
    m_engNumFont = engNumRegular;
    m_engNumBoldFont = engNumBold;
}

void Fonts::buildFontMaps()
{
    // Where a cut stands for another (English, or a family with Latin digits only) its
    // table is shared rather than measured twice.
    m_engNumFonts = measured(m_engNumFont);
    m_engNumBoldFonts = measured(m_engNumBoldFont);
    m_regularFonts = m_regularFont == m_engNumFont ? m_engNumFonts : measured(m_regularFont);
    m_boldFonts = m_boldFont == m_engNumBoldFont ? m_engNumBoldFonts : measured(m_boldFont);
}
