/*
 * Loads the translation for the stored language and answers direction questions from the result.
 * initLanguage sets m_language, which the static helpers read through instance(); before its first
 * run they act as for Persian. The helpers set a widget once, so after a language change they must
 * be called on it again.
 */
#include "kit/LanguageManager.h"

#include "kit/InterfaceResources.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>
#include <QWidget>

const QString LanguageManager::kDefaultWord = QStringLiteral("default");
const QString LanguageManager::kEnglishWord = QStringLiteral("english");

namespace {

const QString kPersianCatalogue = QStringLiteral(":/Lng/kelvani_persian.qm");
const QString kEnglishCatalogue = QStringLiteral(":/Lng/kelvani_english.qm");
const QString kBackArrowLeftToRight = QStringLiteral(":/Images/arrow_left.png");
const QString kBackArrowRightToLeft = QStringLiteral(":/Images/arrow_right.png");

} // namespace

LanguageManager::LanguageManager() = default;

LanguageManager::~LanguageManager() = default;

LanguageManager *LanguageManager::instance()
{
    // Never deleted, so its translator is not destroyed during static teardown at exit.
    static LanguageManager *manager = new LanguageManager;
    return manager;
}

void LanguageManager::initLanguage()
{
    // The catalogues are built-in resources and must be registered before load() can find them.
    InterfaceResources::ensureLoaded();
    auto translator = std::make_unique<QTranslator>();
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    // Any word but "english" selects Persian, kDefaultWord included.
    const bool english = Globals::mainSettings().language() == kEnglishWord;
    const QString catalogue = english ? kEnglishCatalogue : kPersianCatalogue;
    // A failed load is only logged; m_language is still set below, so the layout direction follows
    // the preference.
    if (!translator->load(catalogue))
        KLOG(Logger::Warning, QStringLiteral("cannot load %1").arg(catalogue));
    QCoreApplication::installTranslator(translator.get());
    // The application does not own an installed translator, so this member must keep it alive. The
    // assignment frees the previous one, already removed above.
    m_translator = std::move(translator);
    m_language = english ? English : Persian;
}

void LanguageManager::setLayoutDirection(QWidget *widget)
{
    switch (instance()->language()) {
    case Persian:
        widget->setLayoutDirection(Qt::RightToLeft);
        break;
    case English:
        widget->setLayoutDirection(Qt::LeftToRight);
        break;
    default:
        break;
    }
}

void LanguageManager::setLabelAlignment(QLabel *label)
{
    switch (instance()->language()) {
    case Persian:
        // Without AlignAbsolute, Qt would mirror the alignment in a right-to-left label and put
        // the text on the left.
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
        break;
    case English:
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft);
        break;
    default:
        break;
    }
}

QString LanguageManager::backArrowIcon(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? kBackArrowRightToLeft : kBackArrowLeftToRight;
}
