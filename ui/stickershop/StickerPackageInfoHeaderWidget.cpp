/*
 * Lays out a package's details in a band of fixed height, with the thumbnail on the starting side,
 * three lines of text beside it and the author below. The constructor sets only the words in front
 * of the author's name. setPackageInfo overwrites all the other fields, so the same header can
 * serve one package after another.
 */
#include "stickershop/StickerPackageInfoHeaderWidget.h"

#include "stickershop/StickerStoreLook.h"
#include "stickershop/StickerThumbnailViewer.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"

#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kThumbnailSide = 120;
constexpr int kMargin = 30;
constexpr int kTextPixelSize = 20;
constexpr int kThumbnailRows = 5;

} // namespace

StickerPackageInfoHeaderWidget::StickerPackageInfoHeaderWidget(QWidget *parent)
    : QFrame(parent)
    , m_thumbnail(new StickerThumbnailViewer(this))
    , m_price(makeText())
    , m_downloads(makeText())
    , m_description(makeText())
    , m_madeBy(makeText())
    , m_author(makeText())
{
    setObjectName(QStringLiteral("StickerPackageInfoHeaderWidget"));
    setFixedHeight(scale(kBaseHeight));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), scale(kMargin));
    LanguageManager::setLayoutDirection(this);

    m_thumbnail->setFixedSize(scale(kThumbnailSide), scale(kThumbnailSide));
    m_madeBy->setText(tr("_madeBy"));
    // The thumbnail covers rows 0 to 4 while the texts use rows 1 to 3, which places them around
    // its middle. Row 5 is the first one below it and holds the author.
    layout->addWidget(m_thumbnail, 0, 0, kThumbnailRows, 1, Qt::AlignCenter);
    layout->addWidget(m_price, 1, 1, Qt::AlignHCenter);
    layout->addWidget(m_downloads, 2, 1, Qt::AlignHCenter);
    layout->addWidget(m_description, 3, 1, Qt::AlignHCenter);
    layout->addWidget(m_madeBy, 5, 0, Qt::AlignCenter);
    layout->addWidget(m_author, 5, 1, Qt::AlignHCenter);
}

QLabel *StickerPackageInfoHeaderWidget::makeText()
{
    // Called from the initialiser list, where the QFrame base is ready to be a parent but later
    // members are not yet set.
    auto *label = new QLabel(this);
    // A description cannot pull in pictures or links.
    StickerStoreLook::styleText(label, kTextPixelSize, StickerStoreLook::Ground::Primary);
    return label;
}

void StickerPackageInfoHeaderWidget::setPackageInfo(const StickerPackageInfo &info)
{
    m_thumbnail->setUrl(info.thumbnail());
    m_price->setText(StickerStoreLook::priceText(info.price(), "StickerPackageInfoHeaderWidget"));
    m_downloads->setText(info.downloads());
    m_description->setText(info.description());
    m_author->setText(info.author());
}
