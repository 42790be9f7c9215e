#include "kit/Fonts.h"

#include "kit/InterfaceResources.h"
#include "kit/LanguageManager.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QResource>

namespace {

// One family's cuts, in the order they are added to the font database.
struct FontFamily {
    double sizeFactor;
    const char *regular;
    const char *engNumRegular;
    const char *bold;
    const char *engNumBold;
    // The bundled family that draws what this one lacks, so no installed font decides how
    // it looks: the Latin letters of the Arabic families; the Persian letters and, in the
    // cuts that leave their own digits out, the Persian digits of Open Sans.
    const char *fallbackRegular;
    const char *fallbackBold;
};

// Indexed by "_font"; the Persian-digit cuts are made from the Noto fonts at build time.
// Open Sans has no Persian letters or digits: the Persian interface's Open Sans cuts draw
// both from the Persian Noto cuts and have their line height, so that the marks and dots of
// a Persian line fit where it is laid out, as in the Noto families.
constexpr FontFamily kFamilies[] = {
    {1.0, ":/Fonts/NotoSansArabic.ttf", ":/Fonts/NotoSansArabic(EngNum).ttf", ":/Fonts/NotoSansArabicBold.ttf",
     ":/Fonts/NotoSansArabic(EngNum)Bold.ttf", ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansBold.ttf"},
    {0.92, ":/Fonts/NotoNaskhArabic.ttf", ":/Fonts/NotoNaskhArabic(EngNum).ttf", ":/Fonts/NotoNaskhArabicBold.ttf",
     ":/Fonts/NotoNaskhArabic(EngNum)Bold.ttf", ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansBold.ttf"},
    {1.0, ":/Fonts/OpenSansRegular(Persian).ttf", ":/Fonts/OpenSansRegular(Persian)(EngNum).ttf",
     ":/Fonts/OpenSansBold(Persian).ttf", ":/Fonts/OpenSansBold(Persian)(EngNum).ttf", ":/Fonts/NotoSansArabic.ttf",
     ":/Fonts/NotoSansArabicBold.ttf"},
};
// Open Sans in the English interface: its own files, at its own line height.
constexpr FontFamily kEnglishOpenSans = {0.88, ":/Fonts/OpenSansRegular.ttf", ":/Fonts/OpenSansRegular.ttf",
                                         ":/Fonts/OpenSansBold.ttf", ":/Fonts/OpenSansBold.ttf", nullptr, nullptr};
constexpr int kOpenSans = 2;
constexpr int kFamilyCount = int(sizeof(kFamilies) / sizeof(kFamilies[0]));
constexpr int kSmallestPointSize = 1;
constexpr int kLargestPointSize = 100;
constexpr int kEnglish = 1;

Fonts *s_instance = nullptr;

// Adds a font file to the application's database. A font stored uncompressed among the
// resources is read where the program holds it: a copy would add the whole file to the
// process, where only the glyphs in use are ever read.
int addFontFile(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), int(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

// A font of the family the file adds, with no size, weight or style of its own. Each file
// is added once per process: the application's font database keeps it.
QFont addedFont(const char *resource)
{
    static QHash<QString, QString> families;
    const QString path = QString::fromLatin1(resource);
    auto known = families.constFind(path);
    if (known == families.constEnd()) {
        const int id = addFontFile(path);
        const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
        if (family.isEmpty())
            KLOG(Logger::Warning, QStringLiteral("cannot load %1").arg(path));
        known = families.insert(path, family);
    }
    return QFont(known.value());
}

} // namespace

Fonts::Fonts()
{
    loadFonts();
}

Fonts *Fonts::instance()
{
    // In English the regular cuts are the Latin-digit ones; a service made while another
    // language held would draw Persian digits in an English interface.
    if (s_instance && s_instance->m_language != LanguageManager::instance()->appLanguage())
        deleteInstance();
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

QStringList Fonts::engNumFamilies(bool bold)
{
    // Below the smallest height the cut itself answers, with the families it was made with.
    return getEngNumFont(0, bold).families();
}

QFont Fonts::findFont(int pixelSize, bool bold) const
{
    return find(bold ? m_boldFont : m_regularFont, pixelSize);
}

QFont Fonts::findEngNumFont(int pixelSize, bool bold) const
{
    return find(bold ? m_engNumBoldFont : m_engNumFont, pixelSize);
}

QFont Fonts::find(const CutPointer &cut, int pixelSize) const
{
    return cut->find(int(pixelSize * m_sizeFactor));
}

void Fonts::loadFonts()
{
    InterfaceResources::ensureLoaded();
    int choice = Globals::mainSettings().font();
    // Another value names no family; the interface font stands in for it.
    if (choice < 0 || choice >= kFamilyCount)
        choice = 0;
    m_language = LanguageManager::instance()->appLanguage();
    const bool english = m_language == kEnglish;
    const FontFamily &family = english && choice == kOpenSans ? kEnglishOpenSans : kFamilies[choice];
    m_sizeFactor = family.sizeFactor;
    const auto engNumRegular = std::make_shared<const Cut>(family.engNumRegular, family.fallbackRegular);
    const auto engNumBold = std::make_shared<const Cut>(family.engNumBold, family.fallbackBold);
    m_engNumFont = engNumRegular;
    m_engNumBoldFont = engNumBold;
    m_regularFont = english ? engNumRegular : std::make_shared<const Cut>(family.regular, family.fallbackRegular);
    m_boldFont = english ? engNumBold : std::make_shared<const Cut>(family.bold, family.fallbackBold);
}

Fonts::Cut::Cut(const char *resource, const char *fallbackResource)
    : m_resource(resource)
    , m_fallbackResource(fallbackResource)
{
}

const QFont &Fonts::Cut::base() const
{
    if (!m_loaded) {
        m_loaded = true;
        m_base = addedFont(m_resource);
        if (m_fallbackResource)
            m_base.setFamilies({m_base.family(), addedFont(m_fallbackResource).family()});
    }
    return m_base;
}

QFont Fonts::Cut::find(int target) const
{
    // Line heights grow with the point size, so the largest point size whose height is not
    // above the target is found by halving, measuring about seven sizes, not all hundred.
    if (target < 1 || heightAt(kSmallestPointSize) > target)
        return base();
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

int Fonts::Cut::heightAt(int pointSize) const
{
    const auto known = m_heights.constFind(pointSize);
    if (known != m_heights.constEnd())
        return known.value();
    const int height = QFontMetrics(atPointSize(pointSize)).height();
    m_heights.insert(pointSize, height);
    return height;
}

QFont Fonts::Cut::atPointSize(int pointSize) const
{
    QFont font = base();
    font.setPointSize(pointSize);
    return font;
}
