#pragma once

#include <QString>

// Hands a downloaded file to the desktop. A file that could run as a program (an
// executable, a script, a desktop entry, or anything with an execute bit) is never
// launched from a chat: its folder is shown instead. Stateless; GUI thread.
namespace DesktopOpener {

enum class Outcome { Opened, FolderShown, Refused, Failed };

// By the file's MIME type (name and content) and its permissions.
bool mayRunAsProgram(const QString &path);
// Opens the file, or its folder when it may run as a program.
Outcome open(const QString &path);
// Whether a received file may go to the desktop's media player: its content and its name
// both say audio, video or a GIF; neither is a playlist or a text or XML document, whose
// entries the player would follow; and it could not run as a program.
bool isMediaOnly(const QString &path);
// Opens a received media file the program cannot play itself with the desktop's player;
// anything that is not media only opens nothing (Refused, with a warning in the log).
Outcome openMedia(const QString &path);

} // namespace DesktopOpener
