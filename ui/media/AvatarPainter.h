#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// The drawing both avatar makers share: a picture squeezed into a circle, and the default
// avatar (a pale disc with the conversation type's icon in the strong colour). Pure
// functions on QImage, so they run on the GUI thread or a pool thread alike.
namespace AvatarPainter {

// The picture stretched (not cropped) into a circle whose side is the smaller of its width
// and height, transparent outside; a null picture gives a null image.
QImage circularImage(const QImage &picture);

// A canvas of `size` with a disc of `light` over it and a copy of `icon` centred on it,
// every visible pixel of the icon turned `strong` with its own alpha kept; a null icon
// leaves the disc alone.
QImage defaultAvatarImage(const QSize &size, const QImage &icon, const QColor &strong,
                          const QColor &light);

// A logical size in device pixels at `ratio`, each side truncated toward zero; at a ratio
// of 1.0 or less the size stays as it is.
QSize truncatedDeviceSize(const QSize &size, qreal ratio);
// The same rounded to the nearest pixel, at every ratio.
QSize roundedDeviceSize(const QSize &size, qreal ratio);

} // namespace AvatarPainter
