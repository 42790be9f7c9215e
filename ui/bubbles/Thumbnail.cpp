/*
 * Shows the picture body of a bubble, be it a file, a sticker or an avatar, with a progress circle
 * and a text tag on top. setFileMessage(), setStickerMessage() and setAvatarUrls() each set
 * m_bodyKind, and slots check it because the kinds share one m_staticFile, whose signals are
 * rewired from stage to stage. A file body asks for its download status, then fetches the
 * thumbnail or the file; image bytes are decoded on a pool and return through m_scaleWatcher. For
 * most file clicks the circle's value decides: 0 starts a transfer, 100 opens the file, a value
 * between cancels.
 */
#include "bubbles/Thumbnail.h"

#include "bubbles/TransparentFrame.h"
#include "files/FileNamingPattern.h"
#include "files/PictureDecoder.h"
#include "files/UploadManager.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "managers/stickers/StickerManager.h"
#include "media/AudioProbe.h"
#include "media/DesktopOpener.h"
#include "media/GifPlayer.h"
#include "media/PicturePool.h"
#include "media/VideoPlayer.h"
#include "media/VideoProbe.h"
#include "model/message/MessageEnums.h"
#include "model/sticker/StickerPaths.h"
#include "platform/Logger.h"
#include "runtime/Formatters.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

const QPoint kTagPosition(5, 5);
const QString kGifPrefix = QStringLiteral("GIF , ");
const QString kTimeSeparator = QStringLiteral(" , ");
const QString kHoverObjectName = QStringLiteral("ThumbnailHoverWidget");
const QString kHoverColorName = QStringLiteral("message_item_hover");
// A sticker without its picture yet: a faint square in its place.
const QString kStickerPlaceholderColorName = QStringLiteral("recycler_item_hover");
// The circle's value for a finished transfer. mouseReleaseEvent() compares against it, so a
// finished step must set exactly this value for a click to open the file.
constexpr int kFullValue = 100;

// The types for which a thumbnail or a stored file is drawn in the body. For other types an
// arriving thumbnail is not drawn, and a file already on disk is not read just for display.
bool showsPicture(int fileType)
{
    return fileType == MessageFileType::Image || fileType == MessageFileType::Video
        || fileType == MessageFileType::Gif;
}

// Pool thread: the picture decoded at the size shown (refused above the pixel limit) and
// smoothed to it. Works on its own copies only, so a body gone meanwhile is never touched.
QImage scaleImage(const QSize &size, const QByteArray &content, int ratio)
{
    QImage image = PictureDecoder::decode(content, QStringLiteral("a message picture"), size);
    if (image.isNull())
        return QImage();
    // The decoder may return another size than asked. For a box of 400 x 400, an 800 x 600 picture
    // fits as 400 x 300 and is scaled; one that is already 400 x 300 is left alone. An invalid
    // size skips the step and keeps the decoded pixels.
    if (size.isValid() && image.size() != image.size().scaled(size, Qt::KeepAspectRatio))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Changes no pixels, only how they are counted when drawn: at ratio 2, a picture 400 pixels
    // wide covers 200 units of the widget.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Pool thread: a picture from the middle of a video on disk, at the size shown; null when
// none could be decoded.
QImage videoFrame(const QSize &size, const QString &path, int ratio)
{
    VideoFileInfo info;
    QImage image;
    // The order matters: the second call takes the info that the first one fills in, and the chain
    // stops at the first step that fails.
    if (!getVideoFileInfo(path, &info) || !getVideoThumbnail(info, &image) || image.isNull())
        return QImage();
    if (size.isValid())
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

// The player is in the layout from the start, though hidden, while the image label joins it once a
// body kind is set. Signals needed throughout are connected here; those that depend on the kind or
// the stage, such as imageReady, are connected later.
Thumbnail::Thumbnail(QWidget *parent, int uploadMode, const UploadRequest &request)
    : UploaderWidget(parent)
    , m_hoverWidget(new QWidget(this))
    , m_mainLayout(new QVBoxLayout(this))
    , m_imageLabel(new QLabel(this))
    , m_infoTag(new TransparentFrame(this))
    , m_progressCircle(new ProgressCircle(this))
    , m_gifPlayer(new GifPlayer(this))
{
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addWidget(m_gifPlayer);
    m_gifPlayer->hide();
    // Started by pauseGif() and ended by continueVideoGif(). If it runs out in between, the paused
    // player is stopped.
    m_gifStopTimer.setSingleShot(true);
    m_gifStopTimer.setInterval(kGifStopMs);
    connect(&m_gifStopTimer, &QTimer::timeout, this, &Thumbnail::stopGif);
    // Milliseconds since the first reading, taken from one timer shared by the bodies. Just the
    // difference between two readings is used, so the starting point does not matter.
    m_gifClock = [] {
        static QElapsedTimer started;
        if (!started.isValid())
            started.start();
        return started.elapsed();
    };
    m_imageLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_imageLabel->setAlignment(Qt::AlignCenter);

    m_progressCircle->setHandCursor(false);
    resolveProgressCircleSizePos();
    m_infoTag->setText(QString());
    m_infoTag->move(kTagPosition);

    connect(m_progressCircle, &ProgressCircle::open, this, &Thumbnail::progressCircleOpen);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &Thumbnail::downloadCanceled, Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadStalled, this, &Thumbnail::downloadStalled, Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::isFileDownloadedResult, this, &Thumbnail::isFileDownloadedResult,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadStatus, this, &Thumbnail::fileMessageDownloadStatus,
            Qt::UniqueConnection);
    connect(&m_scaleWatcher, &QFutureWatcher<QImage>::finished, this, &Thumbnail::loadingAndScalingFinished);
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &Thumbnail::updatePcColor);
    // Colours from the start: a body whose bubble never says whose it is (a GIF) still
    // draws its disc.
    updatePcColor();

    // setFileMessage() reads the mode later and takes the upload path for any value but 0, so the
    // mode must be settled before that call. The request is stored for mode 1 alone.
    m_uploadMode = uploadMode;
    if (uploadMode == 1)
        setUploadRequest(request);

    m_hoverWidget->setObjectName(kHoverObjectName);
    m_hoverWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hoverWidget->move(0, 0);
    setSelected(false);
    // The hover layer has no paint code of its own: eventFilter() fills it when its paint event
    // comes by. Being transparent for the mouse, it leaves clicks to the body beneath.
    m_hoverWidget->installEventFilter(this);
}

// A scaling task still running finishes unseen; a running download goes on for the next
// body of the same file.
Thumbnail::~Thumbnail() = default;

void Thumbnail::setFileMessage(const FileMessage &message)
{
    m_fileMessage = message;
    m_bodyKind = FileBody;
    // Comes first because it fixes the widget's size, on which the centring of the circle below
    // depends, and m_displaySize, to which pictures are scaled.
    resolveSize(message.getImageSize());
    m_mainLayout->addWidget(m_imageLabel);
    // The hand on the body itself, never the application's override: it cannot outlive a
    // hover that ends by hiding or deleting the body.
    if (message.getFileType() == MessageFileType::Gif)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);

    setProgressCircleIconKind();
    m_progressCircle->show();
    m_progressCircle->raise();
    resolveProgressCircleSizePos();

    // An upload leaves here, before the status request and the download connections.
    // completeUpload() makes the status request once the file has its address.
    if (m_uploadMode != 0) {
        initUploadProcedure();
        return;
    }
    if (message.getFileType() == MessageFileType::Video)
        setDownloadStatusToVideoTimeAndSize();
    else
        setDownloadStatusToFileSize();
    initFileMessageImage();
    connect(m_progressCircle, &ProgressCircle::startDownload, this, &Thumbnail::progressCircleStartDownload,
            Qt::UniqueConnection);
    connect(m_progressCircle, &ProgressCircle::cancel, this, &Thumbnail::progressCircleCancelDownload,
            Qt::UniqueConnection);
}

void Thumbnail::setStickerMessage(const MessageStickerInfo &message)
{
    m_stickerInfo = message;
    m_progressCircle->hide();
    m_bodyKind = StickerBody;
    setCursor(Qt::PointingHandCursor);
    // Ids come from the peer and name files in the sticker folder: anything but a plain
    // index leaves the body empty rather than reach outside it.
    if (!StickerPaths::isSafeIndex(message.stickerPackageId()) || !StickerPaths::isSafeIndex(message.stickerId())
        || (!message.stickerVersion().isEmpty() && !StickerPaths::isPlainFileName(message.stickerVersion()))) {
        KLOG(Logger::Warning, QStringLiteral("refused a sticker whose ids cannot name a file"));
        return;
    }
    // Both flags start afresh for each sticker message. m_stickerRenewed marks that the one
    // automatic renewal of the address is spent; m_stickerFailed makes a click retry instead of
    // reporting a sticker click.
    m_stickerRenewed = false;
    m_stickerFailed = false;
    showStickerPlaceholder(false);
    // The retry circle is the control a user sees on a failed sticker: its click retries.
    connect(m_progressCircle, &ProgressCircle::startDownload, this, &Thumbnail::progressCircleStartDownload,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadError, this, &Thumbnail::stickerDownloadFailed, Qt::UniqueConnection);
    // The constructor connected this signal to downloadCanceled() as well. For a sticker that slot
    // just sets the circle to 0, and this one then decides between a renewal and the retry circle.
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &Thumbnail::stickerDownloadFailed, Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadWaiting, this, &Thumbnail::stickerDownloadWaiting, Qt::UniqueConnection);
    StickerManager *manager = StickerManager::instance();
    StickerUrl url;
    QString localUrl;
    // False means that no address is at hand, so the body waits for the manager's signals.
    // Otherwise a local file is preferred to a download.
    if (!manager->getStickerUrl(message, url, localUrl)) {
        waitForStickerUrl();
        return;
    }
    if (!localUrl.isEmpty())
        stickerLocalUrlReady(localUrl);
    else
        stickerUrlReady(url);
}

// Turns the body from waiting for an address to waiting for the picture. Dropping the manager's
// signals keeps a later announcement of the same sticker from starting another request.
void Thumbnail::listenForStickerImage()
{
    connect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::stickerDownloadReady, Qt::UniqueConnection);
    StickerManager *manager = StickerManager::instance();
    disconnect(manager, &StickerManager::stickerUrlReady, this, &Thumbnail::stickerUrlReady);
    disconnect(manager, &StickerManager::stickerUrlFailed, this, &Thumbnail::stickerUrlFailed);
}

void Thumbnail::waitForStickerUrl()
{
    StickerManager *manager = StickerManager::instance();
    connect(manager, &StickerManager::stickerUrlReady, this, &Thumbnail::stickerUrlReady, Qt::UniqueConnection);
    connect(manager, &StickerManager::stickerUrlFailed, this, &Thumbnail::stickerUrlFailed, Qt::UniqueConnection);
}

void Thumbnail::stickerUrlReady(const StickerUrl &stickerUrl)
{
    // The manager announces every sticker's answer to every body waiting for one.
    if (!(stickerUrl.stickerInfo() == m_stickerInfo))
        return;
    listenForStickerImage();
    // An answer without an address is treated as a failed download: the first time the address is
    // renewed, which connects the manager's signals again, and after that the retry circle
    // appears.
    if (stickerUrl.bestUrl().isEmpty()) {
        stickerDownloadFailed();
        return;
    }
    m_staticFile.requestFile(stickerUrl.bestUrl(), 1, FileNamingPattern::Stickers, false);
}

void Thumbnail::stickerUrlFailed(const MessageStickerInfo &info)
{
    if (!(info == m_stickerInfo))
        return;
    // No automatic renewal here, unlike after a failed download: the manager has just reported
    // that it got no address, so the user is offered the retry at once.
    listenForStickerImage();
    m_stickerFailed = true;
    showStickerPlaceholder(true);
}

void Thumbnail::stickerDownloadFailed()
{
    if (m_bodyKind != StickerBody)
        return;
    // The flag is not cleared by retrySticker(), so once the renewal is spent, a download that
    // fails after a manual retry leads straight back to the retry circle.
    if (m_stickerRenewed) {
        m_stickerFailed = true;
        showStickerPlaceholder(true);
        return;
    }
    // An address the manager kept may be stale: it goes, and the server is asked once more.
    m_stickerRenewed = true;
    // Listening comes before asking, so that an answer emitted during the call itself is not
    // missed.
    waitForStickerUrl();
    StickerManager::instance()->renewStickerUrl(m_stickerInfo);
}

void Thumbnail::stickerDownloadWaiting()
{
    // The address is not at fault: the queue tries it again by itself, and the picture shows
    // if that round brings it; meanwhile the user may ask at once.
    if (m_bodyKind != StickerBody)
        return;
    m_stickerFailed = true;
    showStickerPlaceholder(true);
}

void Thumbnail::retrySticker()
{
    // With the flag cleared first, further clicks while the retry runs do not start another one; a
    // click on the body then counts as an ordinary sticker click.
    m_stickerFailed = false;
    showStickerPlaceholder(false);
    waitForStickerUrl();
    StickerManager::instance()->renewStickerUrl(m_stickerInfo);
}

void Thumbnail::showStickerPlaceholder(bool offerRetry)
{
    // Drawn in device pixels, since showPixmap() sets the ratio afterwards. The corner radii
    // follow the size: a square of 160 pixels gets corners of 20.
    QPixmap placeholder(stickerPixelSize());
    placeholder.fill(Qt::transparent);
    QPainter painter(&placeholder);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeHandler::instance()->getColor(kStickerPlaceholderColorName));
    painter.drawRoundedRect(placeholder.rect(), placeholder.width() / 8.0, placeholder.height() / 8.0);
    // Ended by hand because the pixmap is used further down while the painter is still in scope,
    // and a pixmap should not be passed on while it is being painted.
    painter.end();
    showPixmap(placeholder);
    // The label may already be in the layout, as after a retry. Qt then takes it out and adds it
    // again, so it is never held twice.
    m_mainLayout->addWidget(m_imageLabel);
    m_progressCircle->setVisible(offerRetry);
    if (!offerRetry)
        return;
    m_progressCircle->setTransferKind(ProgressCircle::Download);
    m_progressCircle->setIconKind(ProgressCircle::NoIcon);
    m_progressCircle->setValue(0);
    m_progressCircle->raise();
    resolveProgressCircleSizePos();
}

bool Thumbnail::stickerLocalUrlReady(const QString &localUrl)
{
    // Connected before the read, so that a picture delivered during the call finds its slot.
    listenForStickerImage();
    return m_staticFile.readLocalFile(localUrl, true);
}

QSize Thumbnail::stickerPixelSize() const
{
    const double ratio = devicePixelRatioOfBody();
    return QSize(qRound(STICKER_MESSAGE_SIZE.width() * ratio), qRound(STICKER_MESSAGE_SIZE.height() * ratio));
}

void Thumbnail::stickerDownloadReady(const QImage &image)
{
    // A picture can arrive after the retry circle was offered, when the waiting queue succeeds by
    // itself. Clearing the flag makes clicks report the sticker again instead of retrying.
    m_stickerFailed = false;
    showPixmap(QPixmap::fromImage(image.scaled(stickerPixelSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_infoTag->hide();
    m_progressCircle->hide();
    m_mainLayout->addWidget(m_imageLabel);
}

void Thumbnail::setAvatarUrls(const QString &thumbnailUrl, const QString &imageUrl)
{
    m_avatarThumbnailUrl = thumbnailUrl;
    m_avatarImageUrl = imageUrl;
    m_uploadMode = 0;
    m_bodyKind = AvatarBody;
    unsetCursor();
    m_progressCircle->setIconKind(ProgressCircle::Hidden);
    m_imageLabel->setFixedSize(THUMBNAIL_DEFAULT_SIZE);
    m_progressCircle->show();
    m_progressCircle->setValue(1);
    m_progressCircle->raise();
    m_infoTag->hide();
    m_mainLayout->addWidget(m_imageLabel);
    adjustSize();
    resolveProgressCircleSizePos();
    connect(&m_staticFile, &StaticFile::downloadingProgress, this, &Thumbnail::profileDownloadProgress,
            Qt::UniqueConnection);
    // With the full picture already stored, the thumbnail stage is skipped. Otherwise the
    // thumbnail is fetched first, and its slot then asks for the full picture. Both answers come
    // by imageReady, so the slot connected here decides which stage an arriving picture belongs
    // to.
    if (StaticFile::isFileStored(imageUrl, QString(), FileNamingPattern::AvatarThumbnails)) {
        connect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::profileImageReady, Qt::UniqueConnection);
        m_staticFile.requestFile(imageUrl, 1, FileNamingPattern::AvatarThumbnails, true);
    } else {
        connect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::profileThumbnailImageReady,
                Qt::UniqueConnection);
        m_staticFile.requestFile(thumbnailUrl, 1, FileNamingPattern::AvatarThumbnails, true);
    }
}

void Thumbnail::profileThumbnailImageReady(const QImage &image)
{
    showAvatarPicture(image);
    resolveProgressCircleSizePos();
    emit resized(image);
    // The second request answers by the same signal. Were this slot left connected, the full
    // picture would be taken for a thumbnail and requested once more.
    disconnect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::profileThumbnailImageReady);
    connect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::profileImageReady, Qt::UniqueConnection);
    m_staticFile.requestFile(m_avatarImageUrl, 1, FileNamingPattern::AvatarThumbnails, true);
}

void Thumbnail::profileImageReady(const QImage &image)
{
    m_progressCircle->setValue(kFullValue);
    m_progressCircle->hide();
    showAvatarPicture(image);
    disconnect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::profileImageReady);
    emit resized(image);
}

void Thumbnail::profileDownloadProgress(qlonglong downloaded, qlonglong total)
{
    // Equality is tested first, so 0 of 0 counts as finished. An unknown or zero total gives 0 and
    // avoids a division by zero. Otherwise 250 of 1000 gives 25, while 5 of 1000 would round down
    // to 0 and is raised to 1, which keeps the circle in its running state.
    if (downloaded == total)
        m_progressCircle->setValue(kFullValue);
    else if (total < 1)
        m_progressCircle->setValue(0);
    else
        m_progressCircle->setValue(qMax(qint64(1), qint64(downloaded) * 100 / qint64(total)));
}

void Thumbnail::showAvatarPicture(const QImage &image)
{
    m_imageLabel->setFixedSize(image.size());
    adjustSize();
    m_imageLabel->setPixmap(QPixmap::fromImage(image));
}

void Thumbnail::setOwnMessage(bool mine)
{
    m_ownMessage = mine;
    updatePcColor();
}

void Thumbnail::updatePcColor()
{
    m_progressCircle->setColorsByDirection(m_ownMessage);
}

void Thumbnail::setSelected(bool on)
{
    // The hover layer is not in the layout and does not follow the body's size, so it is fitted
    // again on each call.
    m_hoverWidget->resize(size());
    m_hoverWidget->move(0, 0);
    if (on) {
        m_hoverWidget->show();
        m_hoverWidget->raise();
    } else {
        m_hoverWidget->hide();
    }
}

// Runs after the thumbnail has been drawn. Images and GIFs follow one setting and videos another;
// other types wait for a click. The download is marked as not asked for by the user.
void Thumbnail::startDownloadIfAllowed()
{
    if (m_downloadStatus.isFileDownloaded())
        return;
    const MainSettings settings = Globals::mainSettings();
    const int type = m_fileMessage.getFileType();
    const bool allowed = ((type == MessageFileType::Image || type == MessageFileType::Gif) && settings.autoDownloadImages())
        || (type == MessageFileType::Video && settings.autoDownloadVideos());
    if (allowed)
        downloadFile(false);
}

void Thumbnail::resolveSize(const QSize &imageSize)
{
    // The picture is fitted into the maximum in both directions: with a maximum of 300 x 300, 1200
    // x 600 and 100 x 50 both become 300 x 150. A side below 1 gives the default size. The widget
    // keeps these units, while m_displaySize holds device pixels, 600 x 300 at ratio 2.
    const QSize size = imageSize.width() >= 1 && imageSize.height() >= 1
        ? imageSize.scaled(THUMBNAIL_MAX_SIZE, Qt::KeepAspectRatio)
        : THUMBNAIL_DEFAULT_SIZE;
    setFixedSize(size);
    m_displaySize = size;
    const int ratio = devicePixelRatioOfBody();
    if (ratio != 1)
        m_displaySize = QSize(qRound(size.width() * double(ratio)), qRound(size.height() * double(ratio)));
    m_imageLabel->resize(m_displaySize);
}

// The circle is placed by hand and not by the layout, so this has to run again when the body
// changes size while the circle is in use. A circle of 40 in a body 300 wide starts at 130.
void Thumbnail::resolveProgressCircleSizePos()
{
    m_progressCircle->move((width() - m_progressCircle->width()) / 2, (height() - m_progressCircle->height()) / 2);
}

void Thumbnail::setProgressCircleIconKind()
{
    switch (m_fileMessage.getFileType()) {
    case MessageFileType::Image:
    case MessageFileType::Gif:
        m_progressCircle->setIconKind(ProgressCircle::NoIcon);
        break;
    case MessageFileType::Video:
    case MessageFileType::PushToTalk:
        m_progressCircle->setIconKind(ProgressCircle::Play);
        break;
    default:
        m_progressCircle->setIconKind(ProgressCircle::File);
        break;
    }
}

// A whole number of at least 1, so the sizes multiplied by it can never shrink to nothing.
int Thumbnail::devicePixelRatioOfBody() const
{
    return qMax(1, metric(QPaintDevice::PdmDevicePixelRatio));
}

void Thumbnail::showPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        m_imageLabel->setPixmap(QPixmap());
        return;
    }
    // A pixmap of the right size is used as it is, and one without a valid m_displaySize to fit
    // keeps its own pixels. The ratio is set after scaling, because scaling counts in device
    // pixels.
    QPixmap shown = pixmap.size() == m_displaySize || !m_displaySize.isValid()
        ? pixmap
        : pixmap.scaled(m_displaySize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(devicePixelRatioOfBody());
    m_imageLabel->setPixmap(shown);
}

void Thumbnail::initFileMessageImage()
{
    // The answer arrives in fileMessageDownloadStatus(), connected in the constructor.
    m_staticFile.requestDownloadStatus(m_fileMessage);
}

void Thumbnail::fileMessageDownloadStatus(const FileMessageDownloadStatus &fdms)
{
    m_downloadStatus = fdms;
    // A stored file of a picture type is loaded straight away; other stored files need nothing
    // more here. Without the file the thumbnail is fetched, and its arrival may in turn start the
    // automatic download.
    if (fdms.isFileDownloaded()) {
        if (showsPicture(m_fileMessage.getFileType()))
            startDownloadingFile(m_fileMessage);
    } else {
        startDownloadingFileThumbnail(m_fileMessage);
    }
}

void Thumbnail::isFileDownloadedResult(bool isDownloaded)
{
    const int type = m_fileMessage.getFileType();
    if (!isDownloaded)
        startDownloadingFileThumbnail(m_fileMessage);
    else if (type == MessageFileType::Video)
        startDownloadingFileThumbnail(m_fileMessage);
    else if (type == MessageFileType::Image || type == MessageFileType::Gif)
        startDownloadingFile(m_fileMessage);
}

// Switches m_staticFile between its two uses, and so has to run before the request it belongs to.
// The file stage listens to content and progress, the thumbnail stage to imageReady. If both sets
// stayed connected, the progress of a thumbnail would move the file's circle and tag.
void Thumbnail::listenForFile(bool on)
{
    if (on) {
        disconnect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::downloadFinishedThumbnail);
        connect(&m_staticFile, &StaticFile::fileContentReady, this, &Thumbnail::downloadFinishedFile,
                Qt::UniqueConnection);
        connect(&m_staticFile, &StaticFile::downloadingProgress, this, &Thumbnail::downloadProgress,
                Qt::UniqueConnection);
    } else {
        disconnect(&m_staticFile, &StaticFile::fileContentReady, this, &Thumbnail::downloadFinishedFile);
        disconnect(&m_staticFile, &StaticFile::downloadingProgress, this, &Thumbnail::downloadProgress);
        connect(&m_staticFile, &StaticFile::imageReady, this, &Thumbnail::downloadFinishedThumbnail,
                Qt::UniqueConnection);
    }
}

void Thumbnail::startDownloadingFileThumbnail(const FileMessage &message)
{
    // Leaves before the signals are rewired, so a message without a thumbnail address does not
    // disturb the present stage.
    if (message.getThumbnailUrl().isEmpty())
        return;
    listenForFile(false);
    m_staticFile.requestFile(message, 1, FileNamingPattern::MessageThumbnails, false);
}

void Thumbnail::downloadFinishedThumbnail(const QImage &image)
{
    if (m_bodyKind != FileBody)
        return;
    m_downloadStatus.setThumbnailStatus(1);
    if (m_downloadStatus.thumbnailPath().isEmpty())
        m_downloadStatus.setThumbnailPath(m_staticFile.filePath());
    if (!showsPicture(m_fileMessage.getFileType()))
        return;
    showPixmap(QPixmap::fromImage(image));
    startDownloadIfAllowed();
}

void Thumbnail::startDownloadingFile(const FileMessage &message, bool askedByUser)
{
    if (message.getFileUrl().isEmpty())
        return;
    listenForFile(true);
    // Set for each file request, so that the mark of an earlier one does not carry over to this
    // one.
    m_staticFile.setAskedByUser(askedByUser);
    m_staticFile.requestFile(message, 1, FileNamingPattern::UserDownloads, false);
}

void Thumbnail::progressCircleStartDownload()
{
    if (m_bodyKind == StickerBody) {
        if (m_stickerFailed)
            retrySticker();
        return;
    }
    downloadFile(true);
}

void Thumbnail::downloadFile(bool askedByUser)
{
    startDownloadingFile(m_fileMessage, askedByUser);
    downloadProgress(0, m_fileMessage.getFileSize());
}

void Thumbnail::downloadProgress(qlonglong downloaded, qlonglong total)
{
    // Serves uploads as well, through showUploadProgress(). Equal numbers mean finished: the tag
    // is emptied and the circle is full. This is tested before a negative total is replaced by the
    // size known from the message.
    if (downloaded == total) {
        m_infoTag->setText(QString());
        m_progressCircle->setValue(kFullValue);
        return;
    }
    if (total < 0)
        total = m_fileMessage.getFileSize();
    m_progressCircle->setValue(ProgressCircle::runningValue(downloaded, total));
    if (total != 0)
        setDownloadStatusToProgress(downloaded, total);
}

void Thumbnail::setDownloadStatus(qlonglong downloaded, qlonglong total)
{
    if (total == 0)
        return;
    // Multiplied before dividing, since whole-number division would otherwise give 0 until the
    // very end: 50 of 200 gives 25 %. A total of 0 has already returned and leaves the tag as it
    // was.
    m_infoTag->setText(QString::number(qint64(downloaded) * 100 / qint64(total)) + QStringLiteral(" %"));
}

void Thumbnail::downloadCanceled()
{
    resetDownload();
}

void Thumbnail::downloadStalled()
{
    // Just the text changes. The circle keeps its value, so a click on a partly loaded file still
    // cancels.
    if (m_bodyKind == FileBody)
        m_infoTag->setText(ProgressCircle::stalledText());
}

void Thumbnail::resetDownload()
{
    if (m_bodyKind == FileBody) {
        if (m_fileMessage.getFileType() == MessageFileType::Video)
            setDownloadStatusToVideoTimeAndSize();
        else
            setDownloadStatusToFileSize();
    }
    // At 0 the next click starts the transfer anew instead of cancelling or opening.
    m_progressCircle->setValue(0);
}

void Thumbnail::progressCircleCancelDownload()
{
    m_staticFile.cancelDownload();
    // Resets at once instead of relying on the cancel signal. Should that signal follow, the same
    // reset runs again with the same result.
    resetDownload();
}

void Thumbnail::downloadFinishedFile(const QByteArray &fileContent)
{
    if (m_bodyKind != FileBody)
        return;
    m_downloadStatus.setFileStatus(1);
    if (m_downloadStatus.filePath().isEmpty())
        m_downloadStatus.setFilePath(m_staticFile.filePath());
    switch (m_fileMessage.getFileType()) {
    case MessageFileType::Video:
        m_progressCircle->setValue(kFullValue);
        setDownloadStatusToVideoTime();
        // On disk, the video gives its own sharp picture in place of the blurred thumbnail.
        if (!checkForVideoGif())
            showVideoFrame();
        break;
    case MessageFileType::Gif: {
        const QString path = m_staticFile.filePath();
        // The size is asked for before any movie is made, so the pixel limit is checked ahead of
        // playing. A file that cannot be read as a picture gives an invalid size and is refused
        // too.
        const QSize size = QImageReader(path).size();
        m_progressCircle->hide();
        m_infoTag->setText(QString());
        // The product is formed in 64 bits: 50000 x 50000 is 2500000000, more than a 32-bit int
        // can hold, and would otherwise slip past the limit.
        if (!size.isValid() || qint64(size.width()) * size.height() > PictureDecoder::kMaxPixels) {
            KLOG(Logger::Warning, QStringLiteral("refused to play a received GIF of %1 x %2 pixels")
                                          .arg(size.width()).arg(size.height()));
            break;
        }
        m_imageLabel->setPixmap(QPixmap());
        // The same file can arrive more than once, so a former movie goes first. The label does
        // not own its movie; the body does, as its parent.
        delete m_movie;
        m_movie = new QMovie(path, QByteArray(), this);
        m_movie->setScaledSize(size.scaled(this->size(), Qt::KeepAspectRatio));
        m_imageLabel->setMovie(m_movie);
        m_movie->start();
        break;
    }
    case MessageFileType::Image:
        loadAndScale(fileContent);
        m_progressCircle->hide();
        m_infoTag->setText(QString());
        // The picture itself appears later, when the pool task ends. The flag lets a click open
        // the image although its circle is hidden and its value is not set to full here.
        m_fileReady = true;
        break;
    default:
        // On disk now: a click opens it.
        m_progressCircle->setValue(kFullValue);
        break;
    }
    if (m_openWhenDownloaded) {
        // Cleared before opening, because openingResult() sets it again if the file turns out to
        // be gone once more.
        m_openWhenDownloaded = false;
        progressCircleOpen();
    }
}

void Thumbnail::loadAndScale(const QByteArray &content)
{
    if (content.isEmpty())
        return;
    // An avatar body keeps this invalid size, which tells scaleImage() to leave the picture at its
    // decoded size.
    QSize size(-1, -1);
    if (m_bodyKind == FileBody)
        size = m_displaySize;
    else if (m_bodyKind == StickerBody)
        size = stickerPixelSize();
    // A newer task takes the watcher; an older one runs to its end unseen.
    m_scaleFuture = QtConcurrent::run(PicturePool::instance(), scaleImage, size, content, devicePixelRatioOfBody());
    m_scaleWatcher.setFuture(m_scaleFuture);
}

void Thumbnail::loadingAndScalingFinished()
{
    // A finish of an older task may still be queued when a newer one is watched: the newer
    // one reports its own, and waiting for it here would hold the interface.
    if (!m_scaleFuture.isFinished())
        return;
    const QImage picture = m_scaleFuture.result();
    // A video whose file gives no picture keeps its thumbnail.
    if (picture.isNull() && m_bodyKind == FileBody && m_fileMessage.getFileType() == MessageFileType::Video) {
        startDownloadingFileThumbnail(m_fileMessage);
        return;
    }
    // For other bodies a null picture means that decoding failed, and showPixmap() then clears the
    // label.
    showPixmap(QPixmap::fromImage(picture));
}

void Thumbnail::showVideoFrame()
{
    // A newer task takes the watcher; an older one runs to its end unseen.
    m_scaleFuture = QtConcurrent::run(PicturePool::instance(), videoFrame, m_displaySize, m_staticFile.filePath(),
                                      devicePixelRatioOfBody());
    m_scaleWatcher.setFuture(m_scaleFuture);
}

bool Thumbnail::checkForVideoGif()
{
    const QString path = m_staticFile.filePath();
    // A result other than NoAudio makes this an ordinary video, and the caller then shows a still
    // frame.
    if (hasAudioStream(path) != NoAudio)
        return false;
    // It plays without sound in the bubble, and still says it is a video: its length on the
    // tag and the play mark, which opens it in the player as any video.
    m_isVideoGif = true;
    VideoFileInfo info;
    // Height over width, so 1280 x 720 gives 0.5625. The test on the width prevents a division by
    // zero; if it fails, the aspect keeps its earlier value.
    if (getVideoFileInfo(path, &info) && info.resolution().width() > 0)
        m_videoAspect = double(info.resolution().height()) / info.resolution().width();
    initGifPlayer();
    return true;
}

void Thumbnail::initGifPlayer()
{
    if (!m_isVideoGif || m_gifPlayer->state() == GifPlayer::Playing)
        return;
    // The player takes the label's place in the layout. The circle and the tag are raised
    // afterwards, or the newly shown player could cover them.
    m_imageLabel->hide();
    m_gifPlayer->show();
    m_progressCircle->raise();
    m_infoTag->raise();
    m_gifPlayer->setFilePath(m_staticFile.filePath());
    const int width = THUMBNAIL_MAX_SIZE.width();
    // The full maximum width is used and the height follows from it: 300 wide at 0.5625 gives
    // 168.75, cut to 168.
    m_gifPlayer->setDisplaySize(width, int(width * m_videoAspect));
    const QWidget *bubble = parentWidget();
    // Playing starts at once if some part of the bubble or the body is visible. Otherwise the
    // player is ready and starts with a later continueVideoGif().
    if ((bubble && !bubble->visibleRegion().isEmpty()) || !visibleRegion().isEmpty())
        continueVideoGif();
}

void Thumbnail::continueVideoGif()
{
    if (!m_isVideoGif)
        return;
    // Left paused too long: it starts over, as it does once the stop timer has run.
    if (m_gifPlayer->state() == GifPlayer::Paused && m_gifClock() - m_gifPausedAt > kGifStopMs)
        m_gifPlayer->stop();
    // Runs after the check for a long pause, so a player stopped there starts from the beginning,
    // while a briefly paused one goes on where it was.
    if (m_gifPlayer->state() != GifPlayer::Playing)
        m_gifPlayer->play();
    // Without this, a timer left over from the pause would stop the player in the middle of
    // playing.
    m_gifStopTimer.stop();
}

void Thumbnail::pauseGif()
{
    if (!m_isVideoGif || m_gifPlayer->state() != GifPlayer::Playing)
        return;
    m_gifPlayer->pause();
    // Noted besides starting the timer, so that continueVideoGif() recognises a long pause even
    // when the timeout has not been handled yet.
    m_gifPausedAt = m_gifClock();
    m_gifStopTimer.start();
}

void Thumbnail::stopGif()
{
    if (!m_isVideoGif || m_gifPlayer->state() == GifPlayer::Stopped)
        return;
    m_gifPlayer->stop();
}

void Thumbnail::progressCircleOpen()
{
    // An avatar opens its stored file directly. A file message is checked first through
    // requestOpening(), and openingResult() acts on the answer. A sticker has nothing to open.
    if (m_bodyKind == AvatarBody) {
        DesktopOpener::open(m_staticFile.filePath());
        return;
    }
    if (m_bodyKind != FileBody)
        return;
    connect(&m_staticFile, &StaticFile::openingResult, this, &Thumbnail::openingResult, Qt::UniqueConnection);
    m_staticFile.requestOpening(m_fileMessage);
}

void Thumbnail::openingResult(bool okForOpening, const QString &path)
{
    if (!okForOpening) {
        // Gone or changed on disk: fetched again and opened when it arrives.
        m_progressCircle->setInstantValueAndStartAnimation(1);
        // The circle was hidden when an image or a GIF arrived, so it has to be shown again for
        // the new download.
        m_progressCircle->show();
        startDownloadingFile(m_fileMessage, true);
        m_openWhenDownloaded = true;
        return;
    }
    // Images go to the viewer by signal and videos to the shared player; other types are left to
    // the desktop.
    switch (m_fileMessage.getFileType()) {
    case MessageFileType::Image:
        emit showOnViewer(path);
        break;
    case MessageFileType::Video:
        VideoPlayer::instance()->play(this, path);
        break;
    default:
        DesktopOpener::open(path);
        break;
    }
}

void Thumbnail::initUploadProcedure()
{
    const QString thumbnail = m_fileMessage.getThumbnailUrl();
    if (!thumbnail.isEmpty()) {
        const int ratio = devicePixelRatioOfBody();
        // During an upload the thumbnail address is read as the path of a local picture. If it
        // cannot be loaded, the body stays without a picture and the upload begins all the same.
        const QImage image(thumbnail);
        if (!image.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(
                image.scaled(THUMBNAIL_MAX_SIZE * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            showPixmap(StaticFile::blurredPixmap(pixmap));
        }
    }
    beginUpload(m_progressCircle, m_fileMessage.getFileSize());
}

void Thumbnail::showUploadProgress(qlonglong done, qlonglong total)
{
    downloadProgress(done, total);
}

void Thumbnail::showUploadStopped()
{
    setDownloadStatusToFileSize();
    // The circle's kind is left alone, so with an upload circle the value 0 makes the next click
    // retry the upload.
    m_progressCircle->setValue(0);
}

// Turns an uploaded body into one that behaves like a received file. The id and addresses must be
// in the message before the status is requested, because the request takes them from there. An
// empty thumbnail address keeps the former one, and the completed message is returned to the
// caller.
FileMessage Thumbnail::completeUpload(const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl)
{
    m_fileMessage.setFileId(fileId);
    m_fileMessage.setFileUrl(fileUrl);
    if (!thumbnailUrl.isEmpty())
        m_fileMessage.setThumbnailUrl(thumbnailUrl);
    // From here on a click on the body means download or cancel download, no longer an upload
    // action.
    m_progressCircle->setTransferKind(ProgressCircle::Download);
    initFileMessageImage();
    return m_fileMessage;
}

QString Thumbnail::sizeText(bool withGifPrefix) const
{
    const qint64 size = m_fileMessage.getFileSize();
    // A size of 0 counts as unknown and gives no text, not even the GIF prefix.
    if (size == 0)
        return QString();
    const QString text = formatFileSize(size);
    return withGifPrefix && m_fileMessage.getFileType() == MessageFileType::Gif ? kGifPrefix + text : text;
}

void Thumbnail::setDownloadStatusToFileSize()
{
    m_infoTag->setText(sizeText(true));
}

void Thumbnail::setDownloadStatusToVideoTime()
{
    const int duration = m_fileMessage.getVideoDuration();
    if (duration == 0) {
        setDownloadStatusToFileSize();
        return;
    }
    // The duration is in milliseconds: 125000 gives 2 minutes and 125 - 120 = 5 seconds, shown as
    // 02:05. Hours are not split off, so 3600000 reads 60:00, and anything under a second reads
    // 00:00.
    const int minutes = duration / 60000;
    const int seconds = duration / 1000 - minutes * 60;
    m_infoTag->setText(QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0')));
}

void Thumbnail::setDownloadStatusToVideoTimeAndSize()
{
    // Handled apart because setDownloadStatusToVideoTime() falls back to the size when there is no
    // duration, and the size would then appear twice.
    if (m_fileMessage.getVideoDuration() == 0) {
        m_infoTag->setText(sizeText(false));
        return;
    }
    setDownloadStatusToVideoTime();
    // The time was just written to the tag and is read back from there, so the two calls must stay
    // in this order.
    m_infoTag->setText(m_infoTag->text() + kTimeSeparator + sizeText(false));
}

void Thumbnail::setDownloadStatusToProgress(qlonglong done, qlonglong total)
{
    m_infoTag->setText(formatSizeProgress(done, total));
}

bool Thumbnail::eventFilter(QObject *watched, QEvent *event)
{
    // A widget may be painted just while its own paint event is being delivered, which is the case
    // in this filter. The event is not swallowed, so the usual handling follows.
    if (watched == m_hoverWidget && event->type() == QEvent::Paint) {
        QPainter painter(m_hoverWidget);
        painter.fillRect(QRect(0, 0, width(), height()), ThemeHandler::instance()->getColor(kHoverColorName));
    }
    return UploaderWidget::eventFilter(watched, event);
}

void Thumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Tested before the general sticker case below, or a click on a failed sticker would be
    // reported instead of retried.
    if (m_bodyKind == StickerBody && m_stickerFailed) {
        retrySticker();
        return;
    }
    if (m_bodyKind != FileBody) {
        emit stickerClicked(m_stickerInfo.stickerPackageId());
        return;
    }
    // A GIF plays in place, so a click on its body does nothing and is not reported either.
    if (m_fileMessage.getFileType() == MessageFileType::Gif)
        return;
    emit clicked();
    // Comes before the look at the circle, whose value does not tell that a loaded image is ready.
    if (m_fileReady) {
        progressCircleOpen();
        return;
    }
    // For a download, 0 starts it, 40 cancels it and 100 opens the file. For an upload, 0 retries
    // and 40 cancels through the upload calls instead.
    const int value = m_progressCircle->value();
    const bool upload = m_progressCircle->transferKind() == ProgressCircle::Upload;
    if (value == kFullValue)
        progressCircleOpen();
    else if (value > 0)
        upload ? cancelOwnUpload() : progressCircleCancelDownload();
    else
        upload ? retryOwnUpload() : progressCircleStartDownload();
}

void Thumbnail::paintEvent(QPaintEvent *)
{
    // A QWidget subclass has to draw its style-sheet background itself, so this hands the job to
    // the style.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
