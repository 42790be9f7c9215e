#pragma once

#include <QMetaType>
#include <QSize>
#include <QString>

// What the video probe found out about a video that is about to be sent; handed by value
// from the file-send dialog to the upload request.
class VideoFileInfo
{
public:
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &filePath) { m_filePath = filePath; }

    // The container's duration in microseconds.
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 duration) { m_duration = duration; }

    // Width and height of the first video stream; -1 by -1 when unknown.
    QSize resolution() const { return m_resolution; }
    void setResolution(const QSize &resolution) { m_resolution = resolution; }

private:
    QString m_filePath;
    qint64 m_duration = 0;
    QSize m_resolution{-1, -1};
};

Q_DECLARE_METATYPE(VideoFileInfo)
