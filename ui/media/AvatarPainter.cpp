#include "media/AvatarPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace AvatarPainter {

QImage circularImage(const QImage &picture)
{
    const int side = qMin(picture.width(), picture.height());
    if (picture.isNull() || side <= 0)
        return QImage();
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle, Qt::ReplaceClip);
    painter.drawImage(square.rect(), picture, picture.rect());
    painter.end();
    return square;
}

QImage defaultAvatarImage(const QSize &size, const QImage &icon, const QColor &strong,
                          const QColor &light)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::transparent);
    QImage tinted = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!tinted.isNull()) {
        QPainter iconPainter(&tinted);
        iconPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        iconPainter.fillRect(tinted.rect(), strong);
    }
    QPainter painter(&canvas);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawEllipse(canvas.rect());
    if (!tinted.isNull())
        painter.drawImage((canvas.width() - tinted.width()) / 2, (canvas.height() - tinted.height()) / 2,
                          tinted);
    return canvas;
}

QSize truncatedDeviceSize(const QSize &size, qreal ratio)
{
    if (ratio <= 1.0)
        return size;
    return QSize(int(size.width() * ratio), int(size.height() * ratio));
}

QSize roundedDeviceSize(const QSize &size, qreal ratio)
{
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

} // namespace AvatarPainter
