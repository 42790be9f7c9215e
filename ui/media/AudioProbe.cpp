/*
 * Answers two questions about a media file without playing it: how long its audio lasts, and
 * whether it has audio at all. Both functions open an input of their own and look for the best
 * audio stream. The duration check also opens the decoder, so a stream that cannot be decoded gets
 * no duration; it then counts the frames of a bare ADTS stream and otherwise takes what the input
 * knows.
 */
#include "media/AudioProbe.h"

#include "media/MediaFileInput.h"
#include "platform/Logger.h"

#include "media/MediaLibraries.h"

namespace {

// A bare ADTS stream has no header that knows its length, and FFmpeg guesses one from the bit
// rate of its first frames. A voice message's frames are few and small: they are counted
// instead. Negative when no frame says how long it is.
qint64 countedDurationMs(const MediaFileInput &input, int streamIndex)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    AVPacket *packet = av.av_packet_alloc();
    qint64 total = 0;
    // Reads on to the end of the file, so the input's position is spent afterwards. Nothing is
    // decoded: the packets' own durations are added up.
    while (packet && av.av_read_frame(input.format(), packet) >= 0) {
        if (packet->stream_index == streamIndex && packet->duration > 0)
            total += packet->duration;
        av.av_packet_unref(packet);
    }
    av.av_packet_free(&packet);
    const AVRational base = input.format()->streams[streamIndex]->time_base;
    // Multiplies before dividing, so that only the last fraction is lost: a total of 153600 at a
    // time base of 1/48000 gives 153600 * 1 * 1000 / 48000 = 3200 ms.
    return total > 0 && base.den > 0 ? total * base.num * 1000 / base.den : -1;
}

} // namespace

bool getAudioFileDuration(const QString &path, qint64 &duration)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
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
    // That the decoder opens was the whole test; its context plays no part in the duration.
    av.avcodec_free_context(&context);
    if (input.isBareAdts()) {
        const qint64 counted = countedDurationMs(input, index);
        if (counted >= 0) {
            duration = counted;
            return true;
        }
    }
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
