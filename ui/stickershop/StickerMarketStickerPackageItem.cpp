/*
 * Shows one package as a row, with the picture on the starting side and title, price and download
 * count stacked beside it. setPackage fills in the texts directly and asks StaticFile for the
 * thumbnail, which comes separately through imageReady. The package is kept so that a left click
 * can send its id.
 */
#include "stickershop/StickerMarketStickerPackageItem.h"

#include "stickershop/StickerStoreLook.h"
#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

constexpr int kPictureRequest = 1;
constexpr int kThumbnailSide = 55;
constexpr int kPictureSide = 53;
constexpr int kTitlePixelSize = 25;
constexpr int kDetailPixelSize = 18;
constexpr int kGridGap = 2;

} // namespace

StickerMarketStickerPackageItem::StickerMarketStickerPackageItem(QWidget *parent)
    : QWidget(parent)
    , m_file(new StaticFile(this))
    , m_layout(new QGridLayout(this))
    , m_thumbnail(new QLabel(this))
    , m_title(makeText(kTitlePixelSize))
    , m_downloads(makeText(kDetailPixelSize))
    , m_price(makeText(kDetailPixelSize))
{
    connect(m_file, &StaticFile::imageReady, this, &StickerMarketStickerPackageItem::imageReady);
    setFixedHeight(scale(kBaseHeight));
    LanguageManager::setLayoutDirection(this);
    m_layout->setContentsMargins(kGridGap, kGridGap, kGridGap, kGridGap);
    m_layout->setSpacing(kGridGap);
    m_thumbnail->setFixedSize(scale(kThumbnailSide), scale(kThumbnailSide));
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_thumbnail, 0, 0, 3, 1, Qt::AlignCenter);
    m_layout->addWidget(m_title, 0, 1, 1, 1, Qt::AlignVCenter);
    m_layout->addWidget(m_price, 1, 1, 1, 1, Qt::AlignVCenter);
    m_layout->addWidget(m_downloads, 2, 1, 1, 1, Qt::AlignVCenter);
    // The stretching spacer spans all three text rows and takes the spare width, which keeps the
    // picture and the texts together at the starting edge.
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3, 3, 1);
}

QLabel *StickerMarketStickerPackageItem::makeText(int pixelSize)
{
    auto *label = new QLabel(this);
    // On the white card of the default theme, white text would not be seen.
    StickerStoreLook::styleText(label, pixelSize, StickerStoreLook::Ground::Card);
    return label;
}

void StickerMarketStickerPackageItem::setPackage(const StickerPackage &package)
{
    m_title->setText(package.title());
    m_price->setText(StickerStoreLook::priceText(package.price(), "StickerMarketStickerPackageItem"));
    m_downloads->setText(package.downloads());
    m_file->requestFile(package.thumbnail(), kPictureRequest, FileNamingPattern::Stickers, true);
    // Kept for package() and for the id that mouseReleaseEvent sends.
    m_package = package;
}

void StickerMarketStickerPackageItem::imageReady(QImage image)
{
    // The picture is fitted into a square slightly smaller than its label, without distortion: at
    // a scale of 1, an image of 265 by 200 becomes 53 by 40 and is centred in the 55 by 55 label.
    m_thumbnail->setPixmap(QPixmap::fromImage(image).scaled(scale(kPictureSide), scale(kPictureSide),
                                                            Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void StickerMarketStickerPackageItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The row answers on release rather than on press, and a release of another button emits
    // nothing.
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    emit clicked(m_package.id());
}
