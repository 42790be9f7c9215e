/*
 * Lays out a fixed-height bar with the title at the reading start and the close button at the far
 * end, and paints its background itself. A press on the button is only passed on as closeClicked;
 * the bar closes nothing.
 */
#include "stickershop/StickerMarketHeader.h"

#include "stickershop/StickerStoreLook.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const QString kCloseIcon = QStringLiteral(":/Images/close.png");
const QString kBackgroundColor = QStringLiteral("primary_color");
constexpr int kCloseSide = 30;

} // namespace

StickerMarketHeader::StickerMarketHeader(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_closeButton(new QtMaterialIconButton(kCloseIcon, this))
{
    setFixedHeight(scale(kBaseHeight));
    LanguageManager::setLayoutDirection(this);
    auto *layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignVCenter);
    // Before scaling, 50 less 5 above and 5 below leaves 40, enough for the 30-pixel close button.
    layout->setContentsMargins(scale(5), scale(5), scale(10), scale(5));

    StickerStoreLook::styleTitle(m_title);
    m_title->setText(tr("_stickerMarket"));

    const QSize closeSize(scale(kCloseSide), scale(kCloseSide));
    m_closeButton->setIconSize(closeSize);
    m_closeButton->setFixedSize(closeSize);
    StickerStoreLook::styleBarButton(m_closeButton);
    connect(m_closeButton, &QAbstractButton::clicked, this, &StickerMarketHeader::closeClicked);

    layout->addWidget(m_title);
    // Takes up the spare width, which keeps the two widgets at opposite ends.
    layout->addStretch();
    layout->addWidget(m_closeButton);
}

void StickerMarketHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is read at every paint, so a changed theme shows at the next repaint.
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(kBackgroundColor));
}
