/*
 * Requests the thumbnail when its URL changes and shows the picture once `StaticFile` reports it
 * ready.
 */
#include "stickershop/StickerThumbnailViewer.h"

#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"

#include <QPixmap>

namespace {

constexpr int kPictureRequest = 1;

} // namespace

StickerThumbnailViewer::StickerThumbnailViewer(QWidget *parent)
    : QLabel(parent)
    , m_file(new StaticFile(this))
{
    connect(m_file, &StaticFile::imageReady, this, &StickerThumbnailViewer::imageReady);
}

void StickerThumbnailViewer::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_file->requestFile(url, kPictureRequest, FileNamingPattern::Stickers, true);
}

void StickerThumbnailViewer::imageReady(QImage image)
{
    // Fits the label's size at arrival, keeping proportions: a 200 x 100 picture in a 100 x 100
    // label becomes 100 x 50.
    setPixmap(QPixmap::fromImage(image).scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
