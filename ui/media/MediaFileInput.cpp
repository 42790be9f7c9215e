#include "media/MediaFileInput.h"

#include "platform/Logger.h"

#include "media/MediaLibraries.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

// The one protocol a file may be read through.
const char kProtocolWhitelist[] = "file";
// Audio (mp3, raw AAC, Ogg with Opus or Vorbis, WAV, FLAC, AMR) and video (MP4 and QuickTime,
// Matroska and WebM, AVI, MPEG transport and program streams, Windows Media, Flash video, GIF)
// containers, each of which reads only the file itself; playlists, concat lists and the like
// are not among them.
const char kFormatWhitelist[] = "mp3,aac,ogg,wav,flac,amr,mov,matroska,avi,mpegts,mpeg,asf,flv,gif";
// FFmpeg's demuxer of bare ADTS streams.
const char kAdtsDemuxer[] = "aac";
const char kProtocolWhitelistOption[] = "protocol_whitelist";
const char kFormatWhitelistOption[] = "format_whitelist";
const QString kFilePrefix = QStringLiteral("file:");

// FFmpeg's own messages join the project's log (silent unless switched on) instead of stderr.
void logFfmpegLine(void *object, int level, const char *format, va_list arguments)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (level > av.av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    av.av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    KLOG(Logger::Debug, QStringLiteral("FFmpeg | %1").arg(QString::fromUtf8(line).trimmed()));
}

} // namespace

void MediaFileInput::routeFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { MediaLibraries::ffmpeg().av_log_set_callback(logFfmpegLine); });
}

MediaFileInput::~MediaFileInput()
{
    close();
}

const char *MediaFileInput::formatWhitelist()
{
    return kFormatWhitelist;
}

bool MediaFileInput::open(const QString &path)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    close();
    if (path.isEmpty() || !MediaLibraries::loadFfmpeg())
        return false;
    routeFfmpegLog();
    AVDictionary *options = nullptr;
    av.av_dict_set(&options, kProtocolWhitelistOption, kProtocolWhitelist, 0);
    av.av_dict_set(&options, kFormatWhitelistOption, kFormatWhitelist, 0);
    // The "file:" prefix keeps a name such as "http:x" or "concat:a|b" a plain file name.
    const QByteArray url = (kFilePrefix + path).toUtf8();
    const int opened = av.avformat_open_input(&m_format, url.constData(), nullptr, &options);
    av.av_dict_free(&options);
    if (opened < 0) {
        m_format = nullptr;
        KLOG(Logger::Warning, QStringLiteral("Error opening the file %1").arg(path));
        return false;
    }
    if (av.avformat_find_stream_info(m_format, nullptr) < 0) {
        KLOG(Logger::Warning, QStringLiteral("Error finding the stream info of %1").arg(path));
        close();
        return false;
    }
    return true;
}

void MediaFileInput::close()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (m_format)
        av.avformat_close_input(&m_format);
    m_format = nullptr;
}

int MediaFileInput::bestStream(int mediaType, const AVCodec **decoder) const
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_format)
        return -1;
    const int index = av.av_find_best_stream(m_format, AVMediaType(mediaType), -1, -1, decoder, 0);
    return index >= 0 && *decoder ? index : -1;
}

AVCodecContext *MediaFileInput::openDecoder(int streamIndex, const AVCodec *decoder, int threadCount) const
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_format || streamIndex < 0 || unsigned(streamIndex) >= m_format->nb_streams || !decoder)
        return nullptr;
    const AVStream *stream = m_format->streams[streamIndex];
    AVCodecContext *context = av.avcodec_alloc_context3(decoder);
    if (!context || av.avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        av.avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threadCount;
    if (av.avcodec_open2(context, decoder, nullptr) < 0) {
        av.avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

double MediaFileInput::durationSeconds(const AVStream *stream) const
{
    if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration >= 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    if (m_format && m_format->duration != AV_NOPTS_VALUE && m_format->duration >= 0)
        return double(m_format->duration) / AV_TIME_BASE;
    return -1.0;
}

bool MediaFileInput::isBareAdts() const
{
    return m_format && m_format->iformat && std::strcmp(m_format->iformat->name, kAdtsDemuxer) == 0;
}
