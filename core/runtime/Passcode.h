#pragma once

#include <QString>

class MainSettings;

// The app-lock passcode as it is stored and compared: never the typed text, only a form
// derived from it, and only asked of the preferences, which keep it.
//
// Two stored forms exist. A passcode set now is kept as a tagged, salted PBKDF2-HMAC-SHA256
// text ("$pbkdf2-sha256$<rounds>$<salt>$<key>", Base64 parts), far longer than 20 UTF-16
// units; preferences written by earlier versions hold the legacy digest text, at most 20
// units long, which still unlocks. The length and the tag keep the two apart. Stateless;
// safe on any thread (a check of the salted form takes about a tenth of a second).
namespace Passcode {

// The rounds a newly stored passcode is derived with: a check then takes about 100 ms on a
// small machine, quick to unlock and slow to guess.
constexpr int kRounds = 300000;

// The legacy form: the SHA-1 digest of the passcode's UTF-8 bytes up to the digest's first
// zero byte, read back as UTF-8 text. Kept bit for bit, since stored preferences hold it.
QString digestText(const QString &passcode);
// The form a new passcode is stored in, with a fresh random salt, so that one passcode set
// twice is stored as two different texts; empty for an empty passcode, which is refused.
QString storedForm(const QString &passcode, int rounds = kRounds);
// Whether `stored` (either form) was made from `entered`; compared in constant time. An
// empty entry, and a salted text that does not parse, never match.
bool matchesStored(const QString &stored, const QString &entered);
// Whether the entered text is the set passcode; false while none is set.
bool matches(const MainSettings &settings, const QString &entered);
// Whether a stored passcode is in the legacy form, which a quick digest guards: once the
// passcode is typed right it is stored anew in the salted form.
bool isLegacyForm(const QString &stored);

} // namespace Passcode
