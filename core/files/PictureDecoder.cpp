/*
 * Checks a picture's header size against the pixel limit before decoding it, optionally scaled to
 * fit a given size.
 */
#include "files/PictureDecoder.h"

#include "platform/Logger.h"

#include <QBuffer>
#include <QImageReader>

QImage PictureDecoder::decode(const QByteArray &data, const QString &what)
{
    return decode(data, what, QSize());
}

QImage PictureDecoder::decode(const QByteArray &data, const QString &what, const QSize &shownSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Multiplied as qint64 because two int sides can overflow: 65536 x 65536 does not fit 32 bits.
    // Exactly kMaxPixels, such as 10000 x 5000, still passes.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels) {
        KLOG(Logger::Warning, QStringLiteral("refused to decode %1: %2 x %3 pixels")
                                      .arg(what).arg(size.width()).arg(size.height()));
        return QImage();
    }
    // A 4000 x 3000 picture shown in 200 x 200 is decoded at 200 x 150.
    if (shownSize.isValid() && !shownSize.isEmpty())
        reader.setScaledSize(size.scaled(shownSize, Qt::KeepAspectRatio));
    return reader.read();
}
