#pragma once

#include <QString>

// The rules a channel id (or link) typed in the create and edit popups follows before any
// request: only letters a-z and A-Z, digits, underscore and dot, and at least six
// characters (UTF-16 code units); typed letters are lower-cased at once. GUI thread.
namespace ChannelIdText {

constexpr int kMinimumLength = 6;

// True when text holds a character outside the allowed ones.
bool hasInvalidCharacter(const QString &text);
bool isLongEnough(const QString &text);

} // namespace ChannelIdText
