/*
 * Brings a picture to the label from a download or a local file, both ending in showPicture(),
 * which stretches it and announces it. For a download, setUrl() connects the file's signals and
 * asks for the picture; a failure or cancellation arms the retry timer, which asks again, and an
 * arrived picture cuts the connections and ends the retries. Selection is separate: a click or
 * setSelected() changes the flag, and updateCheckMark() makes the mark follow it.
 */
#include "media/ImageViewer.h"

#include "files/FileNamingPattern.h"
#include "kit/InterfaceResources.h"
#include "kit/UiScale.h"
#include "media/MediaResources.h"

#include <QMouseEvent>

namespace {

constexpr int kCheckSide = 20;

} // namespace

ImageViewer::ImageViewer(QWidget *parent, bool selectable, bool selected)
    : QLabel(parent)
    , m_checkLabel(new QLabel(this))
    , m_selectable(selectable)
    , m_selected(selected)
{
    InterfaceResources::ensureLoaded();
    const QPixmap check = QPixmap(MediaResources::kCheckIcon).scaled(scale(kCheckSide), scale(kCheckSide), Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation);
    m_checkLabel->setPixmap(check);
    // As large as the mark, so that placing the label places the mark in the corner.
    m_checkLabel->setFixedSize(check.size());
    m_checkLabel->hide();
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &ImageViewer::retryDownload);
}

ImageViewer::~ImageViewer() = default;

void ImageViewer::setUrl(const QString &url)
{
    // Each picture has its own retries: one that keeps failing leaves the next its three.
    if (url != m_url) {
        m_tryCount = 0;
        m_retryTimer.stop();
    }
    m_url = url;
    // Connected before the request, so that an answer given during the call is not lost.
    connectFile();
    m_staticFile.requestFile(url, MediaResources::kAvatarThumbnailRequest, FileNamingPattern::AvatarThumbnails, false);
}

// The source pixmap stays as it was, since it holds downloaded pictures only.
void ImageViewer::setLocalImage(const QString &path)
{
    showPicture(QPixmap::fromImage(QImage(path)));
}

void ImageViewer::setSelected(bool selected)
{
    m_selected = selected;
    updateCheckMark();
}

// Unique connections let setUrl() be called again before a picture has arrived without each signal
// being handled twice.
void ImageViewer::connectFile()
{
    connect(&m_staticFile, &StaticFile::downloadError, this, &ImageViewer::downloadError, Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &ImageViewer::downloadCanceled,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::imageReady, this, &ImageViewer::imageReady, Qt::UniqueConnection);
}

void ImageViewer::disconnectFile()
{
    disconnect(&m_staticFile, nullptr, this, nullptr);
}

void ImageViewer::imageReady(QImage image)
{
    disconnectFile();
    m_retryTimer.stop();
    m_sourcePixmap = QPixmap::fromImage(image, Qt::ColorOnly | Qt::DiffuseAlphaDither | Qt::NoFormatConversion);
    showPicture(m_sourcePixmap);
}

void ImageViewer::showPicture(const QPixmap &pixmap)
{
    // The aspect ratio is ignored: a 400 x 300 picture in a 100 x 100 viewer is squeezed to a
    // square. A null pixmap is set unscaled and clears the label.
    setPixmap(pixmap.isNull() ? pixmap : pixmap.scaled(m_imageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_imageReady = true;
    emit imageIsReady(this);
}

void ImageViewer::downloadError(QString Error)
{
    Q_UNUSED(Error)
    scheduleRetry();
}

void ImageViewer::downloadCanceled()
{
    scheduleRetry();
}

void ImageViewer::scheduleRetry()
{
    // The first three failures raise the count to 1, 2 and 3 and each arm the timer; the fourth
    // finds 3 and ends the automatic attempts. Calls to retryDownload() from elsewhere do not
    // count.
    if (m_url.isEmpty() || m_tryCount >= kMaxRetries)
        return;
    ++m_tryCount;
    m_retryTimer.start();
}

void ImageViewer::retryDownload()
{
    // An ask made now stands for the one the timer would make.
    m_retryTimer.stop();
    m_staticFile.requestFile(m_url, MediaResources::kAvatarThumbnailRequest, FileNamingPattern::AvatarThumbnails, false);
}

void ImageViewer::downloadingProgress(qlonglong downloaded, qlonglong total)
{
    Q_UNUSED(downloaded)
    Q_UNUSED(total)
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selectable)
        return;
    // The flag and the mark change before the signal, so receivers see the viewer in its new
    // state.
    m_selected = !m_selected;
    updateCheckMark();
    emit imageSelected(m_selected ? m_id : QString());
}

void ImageViewer::updateCheckMark()
{
    if (!m_selected) {
        m_checkLabel->hide();
        return;
    }
    // The bottom right corner at the present size: a 20 x 20 mark in a 100 x 100 viewer goes to
    // (80, 80).
    m_checkLabel->move(width() - m_checkLabel->width(), height() - m_checkLabel->height());
    m_checkLabel->show();
}
