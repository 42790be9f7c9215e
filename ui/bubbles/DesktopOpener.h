#pragma once

#include <QString>

// Hands a downloaded file to the desktop. A file that could run as a program (an
// executable, a script, a desktop entry, or anything with an execute bit) is never
// launched from a chat: its folder is shown instead. Stateless; GUI thread.
namespace DesktopOpener {

enum class Outcome { Opened, FolderShown, Failed };

// By the file's MIME type (name and content) and its permissions.
bool mayRunAsProgram(const QString &path);
// Opens the file, or its folder when it may run as a program.
Outcome open(const QString &path);

} // namespace DesktopOpener
