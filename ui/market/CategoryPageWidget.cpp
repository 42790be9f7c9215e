/*
 * Lays out one category: a header row, an optional banner below it and a scrolled area of tiles.
 * The page is reused, so a new category begins with clear(), followed by setTitle, setImage and an
 * addItem per tile. The banner is the one part created and deleted along the way; m_banner is null
 * while there is none, and resizeEvent relies on that. Pressing the back button only emits
 * goBackPressed, leaving the page's content as it is.
 */
#include "market/CategoryPageWidget.h"

#include "kit/CustomScrollArea.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "market/BannerImage.h"
#include "market/MarketLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QString kTitleName = QStringLiteral("PrimaryColoredText");
const QString kBackground = QStringLiteral("recycler_view_background_color");
const QString kArrowRight = QStringLiteral(":/Images/arrow_right.png");
const QString kArrowLeft = QStringLiteral(":/Images/arrow_left.png");
const QSize kTileSize(80, 100);
const QSize kArrowSize(16, 16);
constexpr int kFontSize = 25;
constexpr int kPrimaryRole = 1;
constexpr int kTintedOverlay = 1;
constexpr int kTileAnimationMs = 100;
constexpr int kSpacing = 10;
constexpr int kHeaderMargin = 5;
constexpr int kBannerRadius = 10;
constexpr int kBannerInset = 3;

} // namespace

CategoryPageWidget::CategoryPageWidget(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_backButton(new QtMaterialFlatButton(this))
    , m_mainLayout(new QVBoxLayout(this))
    , m_topLayout(new QVBoxLayout)
    , m_header(new QHBoxLayout)
    , m_tileLayout(new FlowLayout(0, 0, 0))
    , m_tileArea(new QWidget(this))
    , m_view(new CustomScrollArea(this, false))
    , m_tileSize(scale(kTileSize))
{
    const QFont font = Fonts::getFont(scale(kFontSize), false);
    m_title->setFont(font);
    m_title->setObjectName(kTitleName);
    // A category title is the server's text, never markup.
    m_title->setTextFormat(Qt::PlainText);

    m_backButton->setFont(font);
    m_backButton->setText(tr("_MarketGoBack"));
    m_backButton->setOverlayStyle(kTintedOverlay);
    m_backButton->setRole(kPrimaryRole);
    connect(m_backButton, &QAbstractButton::clicked, this, &CategoryPageWidget::goBackPressed);

    // Every language other than English gets the left arrow. The choice is made once, when the
    // page is built.
    const bool english = LanguageManager::instance()->language() == LanguageManager::English;
    m_arrowIcon = new IconViewer(english ? kArrowRight : kArrowLeft, scale(kArrowSize), this);

    m_tileLayout->setFixedItemSize(m_tileSize);
    m_tileLayout->setAnimationDuration(kTileAnimationMs);
    m_tileArea->setLayout(m_tileLayout);
    m_tileArea->setPalette(MarketLook::transparentPalette(m_tileArea));
    m_view->setWidget(m_tileArea);

    // The page takes the width it is given; the header picture follows it.
    m_mainLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(scale(kSpacing));
    const int margin = scale(kHeaderMargin);
    m_header->setContentsMargins(margin, margin, margin, margin);
    m_header->setSpacing(0);
    m_header->addWidget(m_backButton);
    m_header->addWidget(m_arrowIcon);
    m_header->addWidget(m_title);
    // The expanding spacer takes the spare width, which keeps button, arrow and title together at
    // the start of the row.
    m_header->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(0);
    m_topLayout->addLayout(m_header);
    // The banner later joins this upper layout, outside the scroll area, so it stays in place
    // while the tiles scroll.
    m_mainLayout->addLayout(m_topLayout);
    m_mainLayout->addWidget(m_view);
}

void CategoryPageWidget::setTitle(QString text)
{
    m_title->setText(text);
}

QSize CategoryPageWidget::bannerSizeForWidth() const
{
    // A page 333 wide gives 133.2, cut to a height of 133.
    return QSize(width(), int(width() * kBannerHeightShare));
}

void CategoryPageWidget::setImage(QString url)
{
    // Without this a second call would leave the earlier banner in the layout with no pointer to
    // it.
    removeBanner();
    // The page may not have its final width yet; resizeEvent corrects the size once it does.
    m_bannerSize = bannerSizeForWidth();
    m_banner = new BannerImage(url, m_bannerSize, this, scale(kBannerRadius), scale(kBannerInset));
    m_banner->setBannerSize(m_bannerSize);
    // On a visible page the layout shows a newly added child, but it respects the explicit hide()
    // of a banner made without an address. That banner still exists, so m_banner is not null, yet
    // it takes up no room.
    m_topLayout->addWidget(m_banner, 0, Qt::AlignCenter);
}

void CategoryPageWidget::addItem(QWidget *tile)
{
    m_tileLayout->addWidget(tile);
}

void CategoryPageWidget::removeBanner()
{
    if (!m_banner)
        return;
    m_topLayout->removeWidget(m_banner);
    delete m_banner;
    // resizeEvent and banner() read this pointer, so it must not keep the deleted address.
    m_banner = nullptr;
}

void CategoryPageWidget::clear()
{
    // The title is left alone and keeps the previous category's text until setTitle is called.
    m_tileLayout->clear();
    removeBanner();
    m_view->verticalScrollBar()->setValue(0);
}

void CategoryPageWidget::resizeEvent(QResizeEvent *event)
{
    // The banner's size is fixed, and a layout would normally make its width the page's minimum.
    // SetNoConstraint on the main layout prevents that; otherwise the page could grow but never
    // shrink again.
    if (m_banner) {
        m_bannerSize = bannerSizeForWidth();
        m_banner->setBannerSize(m_bannerSize);
    }
    QWidget::resizeEvent(event);
}

void CategoryPageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so a changed theme shows with the next repaint.
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(kBackground));
}
