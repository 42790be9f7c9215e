#pragma once

#include <QString>

// The theme's words in the preferences ("_themeState", "_lastthemeState") and the theme
// file extension, shared by the theme handler and the pages that show the theme's state.
namespace ThemeKeys {

inline const QString kDefaultState = QStringLiteral("defaulttheme");
inline const QString kNightState = QStringLiteral("nightmode");
inline const QString kUserState = QStringLiteral("usertheme");
inline const QString kUserThemeWasLoaded = QStringLiteral("userthemewasloaded");
inline const QString kNoUserThemeLoaded = QStringLiteral("nouserthemeloaded");
inline const QString kThemeExtension = QStringLiteral(".KDTheme");

// Whether a user theme is in use, on show or waiting under night mode.
inline bool userThemeInUse(const QString &themeState, const QString &lastThemeState)
{
    return themeState == kUserState || (themeState == kNightState && lastThemeState == kUserThemeWasLoaded);
}

} // namespace ThemeKeys
