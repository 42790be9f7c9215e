#pragma once

#include "composer/FileSenderPage.h"
#include "model/file/VideoFileInfo.h"

#include <QPixmap>
#include <QString>

class IconViewer;

// The send-files dialog's page for one video: its middle frame under a play mark, over a
// caption. The probe and the frame grab run on the calling thread. GUI thread.
class VideoFileSender : public FileSenderPage
{
    Q_OBJECT
public:
    explicit VideoFileSender(QWidget *parent);

    // Probes the video and previews its middle frame, with an empty caption; false, and the
    // page as it was, when the file is not a video that can be opened. A frame that does not
    // decode still accepts the video, with an empty preview and a null thumbnail.
    bool setVideoURL(const QString &path);
    // The middle frame at full size, sent as the video's thumbnail.
    QPixmap thumbnail() const { return m_thumbnail; }
    VideoFileInfo videoInfo() const { return m_info; }
    QString videoPath() const { return m_path; }

private:
    QString m_path;
    VideoFileInfo m_info;
    QPixmap m_thumbnail;
    IconViewer *m_playMark;
};
