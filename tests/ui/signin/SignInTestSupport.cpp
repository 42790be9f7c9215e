#include "SignInTestSupport.h"

#include "appearance/LanguageManager.h"
#include "appearance/ThemeHandler.h"
#include "kit/Fonts.h"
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
