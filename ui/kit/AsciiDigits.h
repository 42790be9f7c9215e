#pragma once

#include <QStringView>

// The check the number fields share: only the ASCII digits 0-9 pass, never the locale's
// own digits (Persian or Arabic-Indic), signs or exponents. No state; any thread.
namespace AsciiDigits {

// True when every character is one of 0-9; true for the empty text.
bool isDigits(QStringView text);

} // namespace AsciiDigits
