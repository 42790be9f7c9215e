/*
 * Turns interleaved captured samples into a file of AAC frames, each behind its own header.
 * Samples pass through a converter to planar float, wait in a FIFO and leave it in frames of the
 * encoder's size; the packets that come back are written straight away. A successful open() must
 * come before encode() or finish(); finish() drains the queue and the encoder, while close() drops
 * what they hold. These steps share the FFmpeg objects, the file and a running timestamp, which
 * close() releases or resets together, so that one object can serve one recording after another.
 */
#include "composer/media/VoiceEncoder.h"

#include "media/MediaFileInput.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"

#include "media/MediaLibraries.h"

#include <algorithm>
#include <cstdio>

namespace {

// FFmpeg's own AAC encoder, whatever else the library was built with.
const char kEncoderName[] = "aac";
// The standard-error lines of an encoder that cannot be set up or cannot encode.
const char kOpenFailed[] = "Unable to open encoder\n";
const char kSampleRateFailed[] = "Unable to set the Sample Rate\n";
const char kInitFailed[] = "Unable to initialize the encoder\n";
const char kEncodingFailed[] = "Encoding failed\n";

// Sampling rates by their ADTS index.
const int kAdtsRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
// ADTS writes the audio object type less one: AAC-LC is 2.
constexpr int kAdtsProfileLc = 1;
// A variable-rate stream's buffer fullness.
constexpr int kAdtsFullnessVbr = 0x7FF;

struct SampleBits
{
    int bits;
    AVSampleFormat format;
};

const SampleBits kSampleBits[] = {
    {8, AV_SAMPLE_FMT_U8},
    {16, AV_SAMPLE_FMT_S16},
    {32, AV_SAMPLE_FMT_FLT},
};

// Looks the size up in the table; a size without a row, such as 24, gives AV_SAMPLE_FMT_NONE,
// which open() treats as a failed setup.
AVSampleFormat inputFormat(int bitsPerSample)
{
    for (const SampleBits &row : kSampleBits) {
        if (row.bits == bitsPerSample)
            return row.format;
    }
    return AV_SAMPLE_FMT_NONE;
}

// fputs adds no line end, so the texts passed here carry their own.
void reportOnStandardError(const char *line)
{
    std::fputs(line, stderr);
}

} // namespace

VoiceEncoder::~VoiceEncoder()
{
    close();
}

bool VoiceEncoder::takesSampleBits(int bitsPerSample)
{
    return inputFormat(bitsPerSample) != AV_SAMPLE_FMT_NONE;
}

// The position in the table is the index itself: 44100 gives 4, while 44000 has no exact match and
// gives -1.
int VoiceEncoder::adtsFrequencyIndex(int sampleRate)
{
    const int *found = std::find(std::begin(kAdtsRates), std::end(kAdtsRates), sampleRate);
    return found == std::end(kAdtsRates) ? -1 : int(found - std::begin(kAdtsRates));
}

// Needs a rate from the table, as a negative index would spill over the other bits; open() refuses
// such rates beforehand. For 44100 Hz, mono and a 200-byte payload the bytes are FF F1 50 40 19 FF
// FC.
QByteArray VoiceEncoder::adtsHeader(int sampleRate, int channels, int payloadBytes)
{
    // The length field counts the header too: a payload of 200 bytes is written as 207.
    const int frameBytes = payloadBytes + kAdtsHeaderBytes;
    const int index = adtsFrequencyIndex(sampleRate);
    QByteArray header(kAdtsHeaderBytes, '\0');
    // Sync word, MPEG-4, layer 0, no CRC.
    header[0] = char(0xFF);
    header[1] = char(0xF1);
    // The three channel bits straddle two bytes: the top one ends this byte and the lower two
    // begin the next.
    header[2] = char((kAdtsProfileLc << 6) | (index << 2) | (channels >> 2));
    // The 13-bit length is split 2, 8 and 3 bits over three bytes, so header and payload together
    // can be at most 8191 bytes. 207 is stored as 0, 25 and 7.
    header[3] = char(((channels & 3) << 6) | (frameBytes >> 11));
    header[4] = char((frameBytes >> 3) & 0xFF);
    header[5] = char(((frameBytes & 7) << 5) | (kAdtsFullnessVbr >> 6));
    // The rest of the fullness, and one raw data block in the frame.
    header[6] = char(((kAdtsFullnessVbr & 0x3F) << 2));
    return header;
}

bool VoiceEncoder::open(const QString &path, int sampleRate, int channels, int bitsPerSample, int bitRate)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    // Drops a recording still open, so its objects do not leak and the timestamp starts again at
    // 0.
    close();
    if (!MediaLibraries::loadFfmpeg()) {
        reportOnStandardError(kOpenFailed);
        return false;
    }
    MediaFileInput::routeFfmpegLog();
    const AVCodec *codec = av.avcodec_find_encoder_by_name(kEncoderName);
    m_encoder = codec ? av.avcodec_alloc_context3(codec) : nullptr;
    if (!m_encoder) {
        reportOnStandardError(kOpenFailed);
        return false;
    }
    // The encoder context exists by now, so this exit and the later ones go through close() to
    // free it.
    if (adtsFrequencyIndex(sampleRate) < 0) {
        reportOnStandardError(kSampleRateFailed);
        close();
        return false;
    }
    // Planar float is what FFmpeg's AAC encoder takes, whatever the device delivers; the converter
    // bridges the two.
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_encoder->sample_rate = sampleRate;
    av.av_channel_layout_default(&m_encoder->ch_layout, channels);
    m_encoder->bit_rate = bitRate;
    m_encoder->profile = FF_PROFILE_AAC_LOW;
    m_encoder->time_base = AVRational{1, sampleRate};
    const AVSampleFormat format = inputFormat(bitsPerSample);
    // The order matters: avcodec_open2 sets frame_size, which the queue and the frame are sized
    // by. The chain stops at the first failure, and close() frees whatever had been made until
    // then.
    const bool ready = format != AV_SAMPLE_FMT_NONE && av.avcodec_open2(m_encoder, codec, nullptr) >= 0
            && av.swr_alloc_set_opts2(&m_converter, &m_encoder->ch_layout, AV_SAMPLE_FMT_FLTP, sampleRate,
                                   &m_encoder->ch_layout, format, sampleRate, 0, nullptr) >= 0
            && av.swr_init(m_converter) >= 0
            && (m_queue = av.av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, m_encoder->frame_size)) != nullptr
            && (m_frame = av.av_frame_alloc()) != nullptr && (m_packet = av.av_packet_alloc()) != nullptr;
    if (ready) {
        // av_frame_get_buffer sizes its allocation by the sample count, format and channel layout,
        // so they are set before it.
        m_frame->nb_samples = m_encoder->frame_size;
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = sampleRate;
    }
    if (!ready || av.av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout) < 0
        || av.av_frame_get_buffer(m_frame, 0) < 0) {
        reportOnStandardError(kInitFailed);
        close();
        return false;
    }
    // The file comes last, so an encoder that cannot be set up neither creates a file nor
    // truncates an existing one.
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !PrivatePaths::narrowToOwner(m_file)) {
        KLOG(Logger::Warning, QStringLiteral("Cannot create %1").arg(path));
        close();
        return false;
    }
    return true;
}

bool VoiceEncoder::encode(const void *samples, int frames)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    // An empty chunk is a success as long as the encoder is open.
    if (!m_encoder || frames <= 0)
        return m_encoder != nullptr;
    // An upper bound on what the conversion can yield, so the buffer is replaced only when a chunk
    // may need more than any before it.
    const int capacity = av.swr_get_out_samples(m_converter, frames);
    if (capacity > m_convertedCapacity) {
        if (m_converted)
            av.av_freep(&m_converted[0]);
        av.av_freep(&m_converted);
        // Zeroed before allocating: if that fails, the next chunk sees no capacity and tries
        // again.
        m_convertedCapacity = 0;
        if (av.av_samples_alloc_array_and_samples(&m_converted, nullptr, m_encoder->ch_layout.nb_channels, capacity,
                                               AV_SAMPLE_FMT_FLTP, 0) < 0) {
            reportOnStandardError(kEncodingFailed);
            return false;
        }
        m_convertedCapacity = capacity;
    }
    const quint8 *input[] = {static_cast<const quint8 *>(samples)};
    const int converted = av.swr_convert(m_converter, m_converted, m_convertedCapacity, input, frames);
    const bool queued = converted >= 0
            && av.av_audio_fifo_write(m_queue, reinterpret_cast<void **>(m_converted), converted) == converted;
    if (!queued || !encodeQueued(false)) {
        reportOnStandardError(kEncodingFailed);
        return false;
    }
    return true;
}

bool VoiceEncoder::finish()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_encoder)
        return false;
    bool written = true;
    // What the converter still holds (nothing at one rate, but it costs nothing to ask).
    if (m_convertedCapacity > 0) {
        // A null input asks the converter for its remainder. Without any capacity no chunk was
        // ever converted, and there is no buffer to receive one.
        const int converted = av.swr_convert(m_converter, m_converted, m_convertedCapacity, nullptr, 0);
        written = converted >= 0
                && av.av_audio_fifo_write(m_queue, reinterpret_cast<void **>(m_converted), converted) == converted;
    }
    // The call stands first so that the queue is encoded even when the converter's remainder
    // failed.
    written = encodeQueued(true) && written;
    // QFile buffers its writes, so a full disk may show only here; close() would not report it.
    written = m_file.flush() && written;
    if (!written)
        reportOnStandardError(kEncodingFailed);
    close();
    return written;
}

// Can be called repeatedly and on a half-opened encoder: the pointers are null after being freed,
// and freeing null does nothing.
void VoiceEncoder::close()
{
    // Before FFmpeg is loaded there is nothing of its to free.
    if (MediaLibraries::ffmpegLoaded()) {
        const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
        av.avcodec_free_context(&m_encoder);
        av.swr_free(&m_converter);
        // This function takes the pointer by value and cannot null it, unlike the other free
        // calls.
        if (m_queue)
            av.av_audio_fifo_free(m_queue);
        m_queue = nullptr;
        av.av_frame_free(&m_frame);
        av.av_packet_free(&m_packet);
        if (m_converted)
            av.av_freep(&m_converted[0]);
        av.av_freep(&m_converted);
    }
    m_convertedCapacity = 0;
    m_nextPts = 0;
    m_file.close();
}

// Takes whole frames from the queue; a flush also takes the short rest. With 2500 samples and a
// frame size of 1024, two frames go out and 452 samples wait for the next chunk, or leave as a
// last frame of 452 on a flush.
bool VoiceEncoder::encodeQueued(bool flush)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    bool encoded = true;
    const int frameSize = m_encoder->frame_size;
    while (av.av_audio_fifo_size(m_queue) >= frameSize || (flush && av.av_audio_fifo_size(m_queue) > 0)) {
        // The encoder may still hold the previous frame's buffers.
        m_frame->nb_samples = frameSize;
        if (av.av_frame_make_writable(m_frame) < 0)
            return false;
        const int samples = std::min(av.av_audio_fifo_size(m_queue), frameSize);
        m_frame->nb_samples = samples;
        if (av.av_audio_fifo_read(m_queue, reinterpret_cast<void **>(m_frame->data), samples) != samples)
            return false;
        // The time base is one sample, so timestamps are sample counts: 0, 1024, 2048 and so on.
        m_frame->pts = m_nextPts;
        m_nextPts += samples;
        // A failed frame does not stop the loop; the rest is still sent and the failure kept in
        // the result.
        encoded = sendFrame(m_frame) && encoded;
    }
    // A null frame tells the encoder that no more input follows, and it gives up the packets it
    // held back.
    if (flush)
        encoded = sendFrame(nullptr) && encoded;
    return encoded;
}

bool VoiceEncoder::sendFrame(AVFrame *frame)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    int sent = av.avcodec_send_frame(m_encoder, frame);
    // The encoder's output is full and it has not taken the frame: its packets are collected
    // first, then the same frame is sent again.
    if (sent == AVERROR(EAGAIN)) {
        if (!writePackets())
            return false;
        sent = av.avcodec_send_frame(m_encoder, frame);
    }
    // AVERROR_EOF means the encoder was already flushed, which is not counted as a failure.
    if (sent < 0 && sent != AVERROR_EOF)
        return false;
    return writePackets();
}

// Receives until the encoder wants more input (EAGAIN) or is fully drained (EOF); both are normal
// ends, as one frame may yield no packet or several.
bool VoiceEncoder::writePackets()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    for (;;) {
        const int received = av.avcodec_receive_packet(m_encoder, m_packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        const bool written = writePacket(m_packet);
        // Released before the result is looked at, so a failed write does not keep the packet's
        // data.
        av.av_packet_unref(m_packet);
        if (!written)
            return false;
    }
}

// A short write counts as a failure, for the header as for the payload.
bool VoiceEncoder::writePacket(const AVPacket *packet)
{
    const QByteArray header =
            adtsHeader(m_encoder->sample_rate, m_encoder->ch_layout.nb_channels, packet->size);
    return m_file.write(header) == header.size()
            && m_file.write(reinterpret_cast<const char *>(packet->data), packet->size) == packet->size;
}
