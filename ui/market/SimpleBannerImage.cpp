/*
 * Shows one downloaded picture at a size derived from its row, as a wide banner or as a picture in
 * an item bar. The constructor starts the loading sign and the request; the picture and the first
 * resize may come in either order, and showPicture() draws once both are there. m_mode decides
 * which side is given and what m_sizeValue means: a height in percent of the width, or a width as
 * a multiple of the height. Presses and releases go through MarketLook and MarketActionHandler.
 */
#include "market/SimpleBannerImage.h"

#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "market/MarketActionHandler.h"
#include "market/MarketLoadingSign.h"
#include "market/MarketLook.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The avatar-thumbnail queue and folder carry every market picture.
constexpr int kPictureRequest = 1;
constexpr int kMargin = 5;
constexpr int kCornerRadius = 10;

} // namespace

SimpleBannerImage::SimpleBannerImage(const QString &imageUrl, int sizeValue, int mode, QWidget *parent)
    : QLabel(parent)
    , m_loadingSign(MarketLoadingSign::create(this))
    , m_file(new StaticFile(this))
    , m_sizeValue(mode == Banner ? clampedHeightPercent(sizeValue) : clampedWidthFactor(sizeValue))
    , m_rippleOverlay(new QtMaterialRippleOverlay(this))
    , m_mode(mode)
{
    // A mode other than Banner is treated as an item-bar picture. Only that one gets a hover
    // machine, which paintEvent() tests for.
    if (m_mode == Banner) {
        const int margin = scale(kMargin);
        setContentsMargins(margin, margin, margin, margin);
    } else {
        m_hoverMachine = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverMs);
        m_hoverMachine->setupProperties();
        m_hoverMachine->start();
        setAttribute(Qt::WA_Hover);
    }
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &SimpleBannerImage::updateLoadingSignColor);
    MarketLoadingSign::centre(m_loadingSign);
    m_loadingSign->start();

    // Connected before requestFile(), so that a picture delivered during that call is not missed.
    connect(m_file, &StaticFile::imageReady, this, &SimpleBannerImage::imageReady);
    connect(m_file, &StaticFile::downloadError, this, &SimpleBannerImage::downloadError);
    connect(m_file, &StaticFile::downloadCanceled, this, &SimpleBannerImage::downloadCanceled);
    // Without an address nothing is requested and the sign keeps turning.
    if (!imageUrl.isEmpty())
        m_file->requestFile(imageUrl, kPictureRequest, FileNamingPattern::AvatarThumbnails, false);
    clipRipples();
}

int SimpleBannerImage::clampedHeightPercent(int heightPercent)
{
    return std::clamp(heightPercent, kMinHeightPercent, kMaxHeightPercent);
}

int SimpleBannerImage::clampedWidthFactor(int widthFactor)
{
    return std::clamp(widthFactor, kMinWidthFactor, kMaxWidthFactor);
}

void SimpleBannerImage::setAction(const QString &action, const QString &actionData)
{
    m_action = action;
    m_actionData = actionData;
    // The flag governs the ripple and the pointing hand; mouseReleaseEvent() does not consult it.
    if (MarketActionHandler::isClickable(action))
        m_clickable = true;
}

void SimpleBannerImage::imageReady(QImage image)
{
    // Nothing to show: the picture waits on as after a failed download.
    if (image.isNull())
        return;
    m_loadingSign->stop();
    // Kept at full size, so that each resize scales from the original and not from an already
    // scaled copy.
    m_picture = QPixmap::fromImage(image);
    showPicture();
}

// Leaves the sign turning in the picture's place.
void SimpleBannerImage::downloadError(QString)
{
}

void SimpleBannerImage::downloadCanceled()
{
}

void SimpleBannerImage::updateLoadingSignColor()
{
    m_loadingSign->setColor(MarketLoadingSign::color());
}

void SimpleBannerImage::showPicture()
{
    // Called when the picture arrives and on each resize; it does nothing until both are known.
    // The picture is stretched to the target, whatever its own proportions.
    if (!m_picture.isNull() && m_targetSize.isValid())
        setPixmap(m_picture.scaled(m_targetSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void SimpleBannerImage::clipRipples()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), scale(kCornerRadius), scale(kCornerRadius));
    m_rippleOverlay->setClipPath(path);
    m_rippleOverlay->setClipping(true);
    m_rippleOverlay->update();
}

// Derives one side from the other and fixes the widget to the result. That can cause a second
// resize, which computes the same size from the unchanged side and so ends there.
void SimpleBannerImage::resizeEvent(QResizeEvent *event)
{
    if (m_mode == Banner) {
        const int margin = scale(kMargin);
        // With a margin of 5, a width of 410 and a percentage of 40, the picture is 400 by 160 and
        // the widget 410 by 170.
        const int width = event->size().width() - 2 * margin;
        const int height = width * m_sizeValue / 100;
        m_targetSize = QSize(width, height);
        setFixedSize(event->size().width(), height + 2 * margin);
    } else {
        const int height = event->size().height();
        // A height of 100 and a factor of 2 give 200 by 100.
        m_targetSize = QSize(height * m_sizeValue, height);
        setFixedSize(m_targetSize);
    }
    showPicture();
    MarketLoadingSign::centre(m_loadingSign);
    // The clip path does not follow the widget by itself; it is built again from rect() after the
    // size is fixed.
    clipRipples();
    QLabel::resizeEvent(event);
}

void SimpleBannerImage::mousePressEvent(QMouseEvent *event)
{
    if (m_clickable)
        MarketLook::addPressRipple(m_rippleOverlay, event->localPos().toPoint(), 0, width());
    QLabel::mousePressEvent(event);
}

void SimpleBannerImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the picture ends here, without action.
    if (!MarketLook::releasedInside(this, event))
        return;
    MarketActionHandler::instance()->doAction(m_action, m_actionData);
    QLabel::mouseReleaseEvent(event);
}

void SimpleBannerImage::enterEvent(QEvent *event)
{
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void SimpleBannerImage::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

void SimpleBannerImage::paintEvent(QPaintEvent *event)
{
    // The picture is drawn first, so that the veil lies over it.
    QLabel::paintEvent(event);
    if (m_hoverMachine)
        MarketLook::paintHoverVeil(this, m_hoverMachine->overlayOpacity(), scale(kCornerRadius));
}
