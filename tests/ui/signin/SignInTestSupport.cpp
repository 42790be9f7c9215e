/*
 * Makes a language word current by storing it, reloading the catalogue and dropping the shared
 * Fonts instance, and hands out the theme's style sheet.
 */
#include "SignInTestSupport.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

namespace SignInTestSupport {

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

QString themeStyleSheet()
{
    return ThemeHandler::instance()->styleSheet();
}

} // namespace SignInTestSupport
