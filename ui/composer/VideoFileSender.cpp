/*
 * Puts a play mark over the page's preview and fills that preview from a video file. setVideoURL
 * probes the file first, and only a file that passes replaces the stored path, details and
 * thumbnail.
 */
#include "composer/VideoFileSender.h"

#include "kit/IconViewer.h"
#include "kit/UiScale.h"
#include "media/VideoProbe.h"

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kPlayIcon = QStringLiteral(":/Images/ic_play.png");
constexpr int kPlayMarkSide = 48;

} // namespace

VideoFileSender::VideoFileSender(QWidget *parent)
    : FileSenderPage(parent)
{
    const QSize markSize(scale(kPlayMarkSide), scale(kPlayMarkSide));
    // The style sheet draws the disc under the mark by this name.
    auto *disc = new QLabel(this);
    disc->setObjectName(QStringLiteral("VideoFileSenderPlayIcon"));
    disc->setFixedSize(markSize);
    disc->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *discLayout = new QVBoxLayout(disc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    m_playMark = new IconViewer(kPlayIcon, markSize, disc);
    m_playMark->setFixedSize(markSize);
    // Presses on the mark go through to what lies beneath it.
    m_playMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    discLayout->addWidget(m_playMark);
    // Centred over the preview, so it lies over the middle of the frame.
    addPreviewOverlay(disc);
}

bool VideoFileSender::setVideoURL(const QString &path)
{
    captionBox()->clear();
    // Probed into a local, so a failed probe leaves the details of the video before it in place.
    VideoFileInfo info;
    if (!getVideoFileInfo(path, &info))
        return false;
    m_path = path;
    m_info = info;
    QImage frame;
    if (getVideoThumbnail(m_info, &frame) && !frame.isNull())
        m_thumbnail = QPixmap::fromImage(frame);
    else
        m_thumbnail = QPixmap();
    showPreview(m_thumbnail);
    return true;
}
