#pragma once

#include <QString>

// The rules the hinted inputs share (CustomLineEdit, LineEditWithEmoji). No state.
namespace LineEditHint {

// What the user typed in front of a hint still shown: the text before the hint's last
// occurrence, or the whole text when the hint is gone (a paste over the selected hint).
QString typedText(const QString &text, const QString &hint);
// The keys a shown hint ignores, so it is never partly deleted.
bool isDeletion(int key);

} // namespace LineEditHint
