#pragma once

#include "model/file/VideoFileInfo.h"

#include <QImage>
#include <QString>

// What a local video needs before it is sent: its description, and a picture from it for the
// preview and the thumbnail. Free functions holding no state; they block the calling thread
// (the GUI thread for the send-files dialog and the chat view) while the file is read.

// Fills `info` (path, duration in microseconds, 0 when the container does not know it, and
// the size of the first video stream in container order); false, `info` untouched, when the
// file does not open or has no video stream.
bool getVideoFileInfo(const QString &path, VideoFileInfo *info);

// The first picture at or after `timestamp` microseconds (a negative time is taken as 0; the
// last picture when the video ends before it), decoded from the key frame before it, as RGB888
// in `image`; false, `image` untouched, when no picture could be decoded.
bool getVideoFrame(const QString &path, qint64 timestamp, QImage *image);

// getVideoFrame at the middle of the video `info` describes.
bool getVideoThumbnail(const VideoFileInfo &info, QImage *image);
