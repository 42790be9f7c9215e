#pragma once

#include <QString>

// What the composer tests share.
namespace ComposerTestSupport {

// Installs the catalogue of the stored language word ("english", or "default" for Persian),
// with the fonts that language starts with.
void useLanguage(const QString &word);

} // namespace ComposerTestSupport
