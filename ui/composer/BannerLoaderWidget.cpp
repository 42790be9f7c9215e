/*
 * Asks for a banner's picture and, once it is reported ready, scales it into the label.
 */
#include "composer/BannerLoaderWidget.h"

#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"

#include <QPixmap>

namespace {

constexpr int kPictureRequest = 1;

} // namespace

BannerLoaderWidget::BannerLoaderWidget(QWidget *parent)
    : QLabel(parent)
    , m_file(new StaticFile(this))
{
    connect(m_file, &StaticFile::imageReady, this, &BannerLoaderWidget::imageReady);
}

void BannerLoaderWidget::setBanner(const StickerBanner &banner, const QSize &size)
{
    m_banner = banner;
    // Fixed before the request, because imageReady takes its target size from the label.
    setFixedSize(size);
    if (!banner.locationUrl().isEmpty())
        m_file->requestFile(banner.locationUrl(), kPictureRequest, FileNamingPattern::Stickers, true);
}

// The picture keeps its proportions: in a 400 by 133 label, an 800 by 400 image becomes 268 by
// 134.
void BannerLoaderWidget::imageReady(QImage image)
{
    // One pixel more each way, so that rounding never leaves a seam at the banner's edge.
    setPixmap(QPixmap::fromImage(image).scaled(width() + 1, height() + 1, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
}
