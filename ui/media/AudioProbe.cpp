#include "media/AudioProbe.h"

#include "media/MediaFileInput.h"
#include "platform/Logger.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

bool getAudioFileDuration(const QString &path, qint64 &duration)
{
    MediaFileInput input;
    if (!input.open(path))
        return false;
    const AVCodec *decoder = nullptr;
    const int index = input.bestStream(AVMEDIA_TYPE_AUDIO, &decoder);
    if (index < 0) {
        KLOG(Logger::Warning, QStringLiteral("getAudioFileDuration | Could not find any audio stream in %1").arg(path));
        return false;
    }
    AVCodecContext *context = input.openDecoder(index, decoder);
    if (!context) {
        KLOG(Logger::Warning, QStringLiteral("getAudioFileDuration | Couldn't open the context with the decoder for %1").arg(path));
        return false;
    }
    avcodec_free_context(&context);
    const double seconds = input.durationSeconds(input.format()->streams[index]);
    if (seconds < 0) {
        KLOG(Logger::Warning, QStringLiteral("getAudioFileDuration | no duration known for %1").arg(path));
        return false;
    }
    duration = qint64(seconds * 1000.0);
    return true;
}

AudioProbeResult hasAudioStream(const QString &path)
{
    MediaFileInput input;
    if (!input.open(path))
        return ProbeFailed;
    const AVCodec *decoder = nullptr;
    if (input.bestStream(AVMEDIA_TYPE_AUDIO, &decoder) < 0) {
        KLOG(Logger::Debug, QStringLiteral("hasAudioStream | Could not find any audio stream in %1").arg(path));
        return NoAudio;
    }
    return HasAudio;
}
