#pragma once

#include "model/sticker/StickerBanner.h"

#include <QImage>
#include <QLabel>
#include <QSize>

class StaticFile;

// One banner of the sticker market's carousel: fetches the banner's picture through the
// sticker queue and shows it scaled into its own size. Clicks do nothing. Owned by the
// carousel; GUI thread.
class BannerLoaderWidget : public QLabel
{
    Q_OBJECT

public:
    explicit BannerLoaderWidget(QWidget *parent);

    // Stores the banner, fixes the label to `size` and asks for the picture; an empty
    // "LocationUrl" asks for nothing and leaves the label empty.
    void setBanner(const StickerBanner &banner, const QSize &size);
    StickerBanner banner() const { return m_banner; }

public slots:
    void imageReady(QImage image);

private:
    StickerBanner m_banner;
    StaticFile *m_file;
};
