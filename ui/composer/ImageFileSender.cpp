#include "composer/ImageFileSender.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

ImageFileSender::ImageFileSender(QWidget *parent)
    : FileSenderPage(parent)
{
}

void ImageFileSender::setImage(const QPixmap &picture)
{
    m_image = picture;
    captionBox()->clear();
    showPreview(picture);
}

void ImageFileSender::setImageFile(const QString &path)
{
    setImage(QPixmap::fromImage(decodePreview(path)));
}

QImage ImageFileSender::decodePreview(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // The format comes from the data, whatever the file is called.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A photo is decoded straight at the preview size: the whole picture is never held.
    if (size.isValid())
        reader.setScaledSize(previewSizeFor(size));
    QImage image = reader.read();
    if (!image.isNull() && !size.isValid())
        image = image.scaled(previewSizeFor(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
