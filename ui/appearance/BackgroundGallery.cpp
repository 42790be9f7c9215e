#include "appearance/BackgroundGallery.h"

#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

const QString BackgroundGallery::kDefaultBackground = MainSettings::defaultChatBackgroundPath();
const QString BackgroundGallery::kThemeBackground = QStringLiteral("themeBackground");
const QString BackgroundGallery::kNoBackground = QStringLiteral("nobackground");

BackgroundGallery::BackgroundGallery() = default;

BackgroundGallery *BackgroundGallery::instance()
{
    static BackgroundGallery *gallery = new BackgroundGallery;
    return gallery;
}

void BackgroundGallery::backgroundSelect(const QString &imageID)
{
    MainSettings *settings = Globals::mainSettingsInstance();
    const QString path = imageID.isEmpty() ? kDefaultBackground : imageID;
    emit backgroundChanged(path);
    settings->setChatBackgroundPath(path);
    settings->setLastBackgroundPath(kNoBackground);
    saveSettings();
}

void BackgroundGallery::activateThemeBackground()
{
    if (m_themeImage.isNull()) {
        backgroundSelect(QString());
        return;
    }
    emit setBackgroundSignal(m_themeImage.copy());
    Globals::mainSettingsInstance()->setChatBackgroundPath(kThemeBackground);
    saveSettings();
}

void BackgroundGallery::saveCurrentBackground()
{
    MainSettings *settings = Globals::mainSettingsInstance();
    // The picture in use is the selected one, or the theme's own.
    settings->setLastBackgroundPath(settings->chatBackgroundPath());
    saveSettings();
}

void BackgroundGallery::loadLastBackground()
{
    const QString last = Globals::mainSettingsInstance()->lastBackgroundPath();
    if (last == kNoBackground)
        return;
    if (last == kThemeBackground)
        activateThemeBackground();
    else
        backgroundSelect(last);
}

void BackgroundGallery::restoreAfterThemeReset()
{
    const MainSettings *settings = Globals::mainSettingsInstance();
    const QString last = settings->lastBackgroundPath();
    if (last != kThemeBackground && last != kNoBackground)
        backgroundSelect(last);
    else if (settings->chatBackgroundPath() == kThemeBackground)
        backgroundSelect(QString());
}

void BackgroundGallery::setBackgroundTheme(const QImage &img)
{
    m_themeImage = img;
}

void BackgroundGallery::saveSettings()
{
    emit command(CMD_SaveSetting, QVariant());
}
