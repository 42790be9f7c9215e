#pragma once

#include <QString>

class MainSettings;

// The app-lock passcode as it is stored and compared: never the typed text, only its digest
// text, and only asked of the preferences, which keep it.
namespace Passcode {

// The SHA-1 digest of the passcode's UTF-8 bytes up to the digest's first zero byte, read
// back as UTF-8 text (stored preferences hold this form).
QString digestText(const QString &passcode);
// Whether the entered text is the set passcode; false while none is set.
bool matches(const MainSettings &settings, const QString &entered);

} // namespace Passcode
