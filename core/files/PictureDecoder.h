#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes pictures that come from outside (downloaded files, cached copies) after reading
// only their header: a picture of more than kMaxPixels, or one whose size cannot be read,
// is refused before any pixel memory is taken. Stateless; safe on any thread.
namespace PictureDecoder {

constexpr qint64 kMaxPixels = 50000000;

// A null image when the data is no picture or too large; the refusal is logged.
QImage decode(const QByteArray &data, const QString &what);
// The same, decoded straight at the size that fits `shownSize` with the picture's aspect
// (formats that can, JPEG among them, never build the full-size pixels); an invalid
// shownSize decodes at full size.
QImage decode(const QByteArray &data, const QString &what, const QSize &shownSize);

} // namespace PictureDecoder
