#include "media/VideoProbe.h"

#include "media/MediaFileInput.h"
#include "platform/Logger.h"

#include "media/MediaLibraries.h"

#include <memory>

namespace {

constexpr int kAllCores = 0;

struct CodecContextFree
{
    void operator()(AVCodecContext *context) const { MediaLibraries::ffmpeg().avcodec_free_context(&context); }
};
struct FrameFree
{
    void operator()(AVFrame *frame) const { MediaLibraries::ffmpeg().av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket *packet) const { MediaLibraries::ffmpeg().av_packet_free(&packet); }
};
struct ScalerFree
{
    void operator()(SwsContext *scaler) const { MediaLibraries::ffmpeg().sws_freeContext(scaler); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;

// The first stream of the video type in container order; negative when there is none.
int firstVideoStream(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return int(i);
    }
    return -1;
}

// Reads and decodes from the seek point on until a picture at or after `target` (in the
// stream's time base) comes out, or the stream ends; `picture` holds the last one decoded.
bool decodeUpTo(AVFormatContext *format, int streamIndex, AVCodecContext *decoder, qint64 target,
                AVFrame *picture)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    const PacketPtr packet(av.av_packet_alloc());
    const FramePtr frame(av.av_frame_alloc());
    if (!packet || !frame)
        return false;
    bool decoded = false;
    bool draining = false;
    for (;;) {
        if (!draining) {
            if (av.av_read_frame(format, packet.get()) < 0) {
                draining = true;
                av.avcodec_send_packet(decoder, nullptr);
            } else {
                const bool ours = packet->stream_index == streamIndex;
                // A damaged packet is skipped; the pictures after it may still decode.
                if (ours) {
                    // Pictures before the target that no other picture needs are not decoded.
                    decoder->skip_frame = packet->pts != AV_NOPTS_VALUE && packet->pts < target ? AVDISCARD_NONREF
                                                                                                 : AVDISCARD_DEFAULT;
                    av.avcodec_send_packet(decoder, packet.get());
                }
                av.av_packet_unref(packet.get());
                if (!ours)
                    continue;
            }
        }
        for (;;) {
            const int received = av.avcodec_receive_frame(decoder, frame.get());
            if (received == AVERROR(EAGAIN))
                break;
            if (received < 0)
                return decoded;
            av.av_frame_unref(picture);
            av.av_frame_move_ref(picture, frame.get());
            decoded = true;
            const qint64 time = picture->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE || time >= target)
                return true;
        }
    }
}

// The picture as RGB888, the frame's own size; null when it cannot be converted.
QImage toImage(const AVFrame *picture)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    const int width = picture->width;
    const int height = picture->height;
    const ScalerPtr scaler(av.sws_getContext(width, height, AVPixelFormat(picture->format), width, height,
                                          AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    uint8_t *rgb[4] = {};
    int lineSizes[4] = {};
    if (!scaler || av.av_image_alloc(rgb, lineSizes, width, height, AV_PIX_FMT_RGB24, 32) < 0)
        return QImage();
    av.sws_scale(scaler.get(), picture->data, picture->linesize, 0, height, rgb, lineSizes);
    QImage image(width, height, QImage::Format_RGB888);
    if (!image.isNull())
        av.av_image_copy_plane(image.bits(), image.bytesPerLine(), rgb[0], lineSizes[0], width * 3, height);
    av.av_freep(&rgb[0]);
    return image;
}

} // namespace

bool getVideoFileInfo(const QString &path, VideoFileInfo *info)
{
    MediaFileInput input;
    if (!info || !input.open(path))
        return false;
    const AVFormatContext *format = input.format();
    const int index = firstVideoStream(format);
    if (index < 0) {
        KLOG(Logger::Warning, QStringLiteral("getVideoFileInfo | No video stream in %1").arg(path));
        return false;
    }
    const AVCodecParameters *parameters = format->streams[index]->codecpar;
    // An unknown duration is none, not AV_NOPTS_VALUE's huge negative number.
    info->setDuration(format->duration == AV_NOPTS_VALUE || format->duration < 0 ? 0 : format->duration);
    info->setResolution(QSize(parameters->width, parameters->height));
    info->setFilePath(path);
    return true;
}

bool getVideoFrame(const QString &path, qint64 timestamp, QImage *image)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    MediaFileInput input;
    if (!image || !input.open(path))
        return false;
    AVFormatContext *format = input.format();
    const int index = firstVideoStream(format);
    if (index < 0)
        return false;
    const AVStream *stream = format->streams[index];
    // The pictures from the key frame on are decoded on every core: the GUI thread waits.
    const CodecContextPtr decoder(
            input.openDecoder(index, av.avcodec_find_decoder(stream->codecpar->codec_id), kAllCores));
    if (!decoder) {
        KLOG(Logger::Warning, QStringLiteral("getVideoFrame | No decoder for the video of %1").arg(path));
        return false;
    }
    const qint64 target = av.av_rescale_q(qMax<qint64>(timestamp, 0), AV_TIME_BASE_Q, stream->time_base);
    // Back to the key frame before the target: decoding from anywhere else gives a broken picture.
    if (av.av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        KLOG(Logger::Warning, QStringLiteral("getVideoFrame | Cannot seek in %1").arg(path));
        return false;
    }
    const FramePtr picture(av.av_frame_alloc());
    if (!picture || !decodeUpTo(format, index, decoder.get(), target, picture.get())) {
        KLOG(Logger::Warning, QStringLiteral("getVideoFrame | No picture decoded from %1").arg(path));
        return false;
    }
    const QImage converted = toImage(picture.get());
    if (converted.isNull())
        return false;
    *image = converted;
    return true;
}

bool getVideoThumbnail(const VideoFileInfo &info, QImage *image)
{
    return getVideoFrame(info.filePath(), info.duration() / 2, image);
}
