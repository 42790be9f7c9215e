/*
 * Keeps one provider function and asks it for the keeper at each call of current, without storing
 * the answer. While the provider is null, a shared object whose methods do nothing stands in.
 */
#include "kit/ThemeBackground.h"

namespace {

ThemeBackground::Provider s_provider = nullptr;

class NoBackground final : public ThemeBackground
{
public:
    void saveCurrentBackground() override {}
    void loadLastBackground() override {}
    void restoreAfterThemeReset() override {}
    void activateThemeBackground() override {}
    void setBackgroundTheme(const QImage &) override {}
};

} // namespace

void ThemeBackground::setProvider(Provider provider)
{
    s_provider = provider;
}

ThemeBackground *ThemeBackground::current()
{
    if (s_provider)
        return s_provider();
    static NoBackground none;
    return &none;
}
