#pragma once

#include <QString>

// Where installed sticker packages lie and which names may become part of a path. The
// sticker folder is set once by the sticker manager from the files layer's storage folder;
// package ids, category ids and image names come from the server or from peers, so only
// plain ones are ever put into a path or a request path. Any thread.
namespace StickerPaths {

// The folder holding one folder per installed package, without a trailing separator;
// empty until set, and then no package path is given out.
QString stickerFolder();
void setStickerFolder(const QString &path);

// An id that may be placed into a path: one or more ASCII letters, digits, "_" and "-".
bool isSafeIndex(const QString &index);
// A name that stays inside its folder: not empty, not "." or "..", without a separator
// or a NUL.
bool isPlainFileName(const QString &name);

} // namespace StickerPaths
