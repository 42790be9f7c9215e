#pragma once

#include <QColor>
#include <QString>

// A kit theme for the material widgets' tests: a distinct opaque colour under every key
// the buttons and ripples read, so a pixel names the key it came from.
namespace TestTheme {

// Makes the theme current in the kit's style.
void install();
// The colour installed under key.
QColor color(const QString &key);

} // namespace TestTheme
