/*
 * Builds a fixed-size card with an icon, a status line and a request to wait, all set once in the
 * constructor; afterwards only painting remains.
 */
#include "updater/UpdatingPleaseWaitWidget.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {
const char kIcon[] = ":/Images/ic_updating.png";
constexpr int kStatusFontPixels = 30;
constexpr int kWaitFontPixels = 20;
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 5;
constexpr int kCornerRadius = 5;
} // namespace

UpdatingPleaseWaitWidget::UpdatingPleaseWaitWidget(QWidget *parent)
    : AbstractPopUp(parent)
    , m_layout(new QVBoxLayout(this))
    , m_icon(new QLabel(this))
    , m_status(new QLabel(tr("_status"), this))
    , m_wait(new QLabel(tr("_plzWait"), this))
{
    setFixedSize(scale(PLEASE_WAIT_SIZE));
    const QSize iconSize = scale(UPDATE_ICON_SIZE);
    // Keeping the aspect ratio can leave the picture smaller than the icon size in one direction;
    // the label still takes the full size, so the layout does not depend on the picture.
    m_icon->setPixmap(QPixmap(QLatin1String(kIcon)).scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_icon->setFixedSize(iconSize);
    m_status->setFont(Fonts::getFont(kStatusFontPixels, false));
    // No colour is set here; the object name is what a style sheet can select the label by.
    m_status->setObjectName(QStringLiteral("AccentColoredText"));
    m_wait->setFont(Fonts::getFont(kWaitFontPixels, false));
    m_wait->setObjectName(QStringLiteral("SecondaryColoredText"));

    m_layout->setContentsMargins(0, kTopMargin, 0, kBottomMargin);
    m_layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_status, 0, Qt::AlignHCenter);
    // Takes up the spare height, which keeps the wait text at the bottom edge.
    m_layout->addStretch();
    m_layout->addWidget(m_wait, 0, Qt::AlignHCenter);
    adjustSize();
    setMaximumSize(size());
}

void UpdatingPleaseWaitWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
