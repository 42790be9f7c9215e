#pragma once

class QImage;

// The chat background as the theme drives it: remembered before a theme takes over, given
// back after it, replaced by a theme's own picture. Its keeper lives above the kit; the
// program installs a provider of it at start, before the theme's first load, and the theme
// asks for it at each change, so the keeper is still made on first use. GUI thread.
class ThemeBackground
{
public:
    using Provider = ThemeBackground *(*)();

    static void setProvider(Provider provider);
    // The keeper, made by the provider on first use; one that does nothing while none is
    // installed (a program without the settings' gallery).
    static ThemeBackground *current();

    // Remembers what is shown before a theme takes over.
    virtual void saveCurrentBackground() = 0;
    // Gives the background back after a theme.
    virtual void loadLastBackground() = 0;
    // The same after the user reset the theme.
    virtual void restoreAfterThemeReset() = 0;
    // Shows the theme's picture in place of the user's choice.
    virtual void activateThemeBackground() = 0;
    // Keeps the theme's picture for the rest of the run.
    virtual void setBackgroundTheme(const QImage &image) = 0;

protected:
    ~ThemeBackground() = default;
};
