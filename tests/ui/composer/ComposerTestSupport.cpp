/*
 * Stores the language word before initLanguage(), which is passed nothing, then drops the Fonts
 * instance left from the previous language.
 */
#include "ComposerTestSupport.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

namespace ComposerTestSupport {

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

} // namespace ComposerTestSupport
