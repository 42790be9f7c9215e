#pragma once

#include <QChar>

// Finds the emoji that starts at a position of UTF-16 text: a longest match over the keys of
// the built-in emoji table (texts without U+FE0F) and its aliases, walking a tree made from
// the table when the program is built. Stateless, allocation-free, usable from any thread.
namespace EmojiMatcher {

// The table index of the emoji starting at begin, or -1 when none starts there. On a match
// the number of units it covers (skipped and trailing U+FE0F included) goes to *length when
// length is non-null; otherwise *length is left alone. Never reads at or beyond end.
int match(const QChar *begin, const QChar *end, int *length);

} // namespace EmojiMatcher
