#pragma once

#include <QString>
#include <QWidget>

#include <memory>

// What the sign-in page tests share.
namespace SignInTestSupport {

// Installs the catalogue of the stored language word ("english", or "default" for
// Persian), with the fonts that language starts with.
void useLanguage(const QString &word);
// The current theme's style sheet, as the sign-in wizard sets it on itself.
QString themeStyleSheet();

// The wizard's stand-in: a 720 x 480 window carrying the theme's style sheet, with the page
// filling it, as the wizard places its pages.
template<class Page>
struct Host {
    Host()
        : window(std::make_unique<QWidget>())
    {
        window->setFixedSize(720, 480);
        window->setStyleSheet(themeStyleSheet());
        page = new Page(window.get());
        page->setGeometry(0, 0, 720, 480);
    }
    std::unique_ptr<QWidget> window;
    Page *page = nullptr;
};

} // namespace SignInTestSupport
