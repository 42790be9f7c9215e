/*
 * Fetches a picture, rounds its corners and shows it in a label of fixed size that acts as a
 * button. The constructor starts the loading sign and the download; imageReady stops the sign,
 * builds the rounded picture and hands over to setBannerSize, which scales it to the current size.
 * Later resizes start again from that kept picture. Mouse handlers add the ripple and the cursor
 * for a clickable banner and pass a click on to the market's action handler.
 */
#include "market/BannerImage.h"

#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"
#include "kit/ThemeHandler.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "market/MarketActionHandler.h"
#include "market/MarketLoadingSign.h"
#include "market/MarketLook.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString kFallbackPicture = QStringLiteral(":/Images/Kelvani+logo.png");
// The avatar-thumbnail queue and folder carry every market picture.
constexpr int kPictureRequest = 1;

} // namespace

BannerImage::BannerImage(QString imageUrl, QSize size, QWidget *parent, int cornerRadius, int inset)
    : QLabel(parent)
    , m_loadingSign(MarketLoadingSign::create(this))
    , m_currentSize(size)
    , m_cornerRadius(cornerRadius)
    , m_inset(inset)
    , m_rippleOverlay(new QtMaterialRippleOverlay(this))
{
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &BannerImage::updateLoadingSignColor);
    // No picture exists yet, so this call only fixes the widget's size and places the sign.
    setBannerSize(size);
    if (imageUrl.isEmpty()) {
        const QImage logo(kFallbackPicture);
        if (!logo.isNull())
            imageReady(logo);
        // The logo has been prepared by now, so an explicit show() later would display it.
        hide();
        return;
    }
    showLoadingSign();
    m_file = new StaticFile(this);
    // Connected before the request, so that an answer given during requestFile itself is not
    // missed.
    connect(m_file, &StaticFile::imageReady, this, &BannerImage::imageReady);
    connect(m_file, &StaticFile::downloadError, this, &BannerImage::downloadError);
    connect(m_file, &StaticFile::downloadCanceled, this, &BannerImage::downloadCanceled);
    m_file->requestFile(imageUrl, kPictureRequest, FileNamingPattern::AvatarThumbnails, false);
}

QPixmap BannerImage::roundedCanvas(const QImage &image, int inset, int radius, qreal dpr)
{
    const int width = image.width();
    const int height = image.height();
    // A brush texture starts at the canvas corner, not at the rectangle's, so it has to reach
    // width - inset to cover the right edge. An image 200 wide with inset 3 at ratio 1.5 gives 197
    // * 1.5 = 295.5, rounded to 296 texture pixels or about 197.3 units, and the rectangle ends at
    // 197.
    QPixmap texture = QPixmap::fromImage(image).scaled(int(std::round((width - inset) * dpr)),
                                                      int(std::round((height - inset) * dpr)),
                                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Marked with the whole-number ratio, the texture would be drawn half as large again
    // at a ratio of 1.5 and the banner would show only part of its picture.
    texture.setDevicePixelRatio(dpr);
    QPixmap canvas(width, height);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(texture));
    painter.drawRoundedRect(QRect(inset, inset, width - 2 * inset, height - 2 * inset), radius, radius,
                            Qt::AbsoluteSize);
    return canvas;
}

void BannerImage::imageReady(QImage image)
{
    // Nothing to round: the banner waits on as after a failed download.
    if (image.isNull())
        return;
    hideLoadingSign();
    // setBannerSize scales the pixmap itself, so the label must not stretch it again.
    setScaledContents(false);
    if (m_file)
        m_picturePath = m_file->filePath();
    m_id = m_picturePath;
    setContentsMargins(0, 0, 0, 0);
    m_drawingInset = m_inset;
    m_drawingXRadius = m_drawingYRadius = m_cornerRadius;
    // Inset and radius count in the picture's own pixels and shrink with it: radius 10 on a
    // picture 1440 wide shows as 5 across in a banner 720 wide.
    m_prepared = roundedCanvas(image, m_drawingInset, m_drawingXRadius, devicePixelRatioF());
    // The picture may arrive after a resize: the current size holds.
    setBannerSize(m_currentSize);
}

void BannerImage::downloadError(QString)
{
}

void BannerImage::downloadCanceled()
{
}

void BannerImage::setBannerSize(QSize size)
{
    // Scaling from m_prepared rather than from the shown pixmap keeps repeated resizes from adding
    // up their blur.
    if (!m_prepared.isNull())
        setPixmap(m_prepared.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_currentSize = size;
    setFixedSize(size);
    update();
    // Comes after setFixedSize, so that the sign is placed with the banner's new size in force.
    centreLoadingSign();
}

void BannerImage::setAction(QString action, QString actionData)
{
    m_action = action;
    m_actionData = actionData;
    // Never set back to false: a later action without a click effect replaces the stored one, but
    // ripple and hand cursor stay.
    if (MarketActionHandler::isClickable(action))
        m_clickable = true;
}

void BannerImage::showLoadingSign()
{
    centreLoadingSign();
    m_loadingSign->start();
}

void BannerImage::hideLoadingSign()
{
    m_loadingSign->stop();
}

void BannerImage::centreLoadingSign()
{
    MarketLoadingSign::centre(m_loadingSign);
}

void BannerImage::updateLoadingSignColor()
{
    m_loadingSign->setColor(MarketLoadingSign::color());
}

void BannerImage::mousePressEvent(QMouseEvent *event)
{
    if (m_clickable)
        MarketLook::addPressRipple(m_rippleOverlay, event->localPos().toPoint(), 0, width());
    QLabel::mousePressEvent(event);
}

void BannerImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (MarketLook::releasedInside(this, event)) {
        // Listeners hear of the click before the action runs. The base handler still uses this
        // banner afterwards, so neither may delete it directly; deleteLater is the way.
        emit onClick(m_id);
        MarketActionHandler::instance()->doAction(m_action, m_actionData);
    }
    QLabel::mouseReleaseEvent(event);
}

void BannerImage::enterEvent(QEvent *event)
{
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void BannerImage::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}
