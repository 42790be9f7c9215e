#pragma once

#include "support/MediaFixtures.h"

#include <QString>

// Video files for the video engine and players, made by the ffmpeg command at test time into
// the fixtures' folder, and the damaged variants a broken sender could produce. Test thread.
namespace VideoFixtures {

// testsrc at `size` and `rate` (an ffmpeg rate: "25", "24000/1001") for `seconds`, encoded
// by the file name's extension (H.264 for ".mp4"), with a 440 Hz tone when `withSound`.
QString clip(const MediaFixtures &media, const QString &name, const QString &size, const QString &rate,
             double seconds, bool withSound);
// A QuickTime file whose sample durations and media duration are 0: it reports no frame
// rate, neither a real nor an average one.
QString withoutFrameRate(const MediaFixtures &media, const QString &name);
// A GIF cut after its header and colour table: a video stream with no picture in it.
QString withoutPictures(const MediaFixtures &media, const QString &name);

} // namespace VideoFixtures
