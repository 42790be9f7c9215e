#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The pictures of the local stack's demo content (avatars, a channel's photo, the market's
// banner and slides, two sticker packages, the chat-background gallery), drawn from shapes
// alone so that every build makes the same ones. Build time only.
namespace DemoPictures {

// The picture of that file name ("news.png", "shapes_2_t.png" ...); null for a name it
// does not know.
QImage draw(const QString &name);
// Draws each named picture into the folder in the format of its extension; false, with the
// name that failed in `error`, when one is unknown or cannot be written.
bool drawAll(const QString &folder, const QStringList &names, QString *error);

} // namespace DemoPictures
