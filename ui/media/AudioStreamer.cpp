/*
 * Decodes one audio file on its own thread and hands out batches of 16-bit stereo frames while
 * credit lasts. openFile has to succeed before the thread starts, since it sets the running flag
 * and the opening credit. In run, a pass goes from readPacket through decodePacket and
 * convertFrame to appendFrame, and sendBatch closes it. Grants and stops reach the loop through
 * atomics; a seek also takes the decoder lock, which orders it against reading, numbering and
 * sending. The wake lock keeps an idle loop from missing a change.
 */
#include "media/AudioStreamer.h"

#include "media/AudioProbe.h"
#include "platform/Logger.h"

#include "media/MediaLibraries.h"

#include <algorithm>

namespace {

constexpr int kOutputChannels = 2;
// One 16-bit sample for both channels: 2 * 2 = 4 bytes. The conversion buffer of 192000 bytes thus
// holds 48000 such samples, one second at 48 kHz.
constexpr int kBytesPerOutputSample = kOutputChannels * 2;
// How long the idle loop waits for a grant, a seek or a stop before it looks again.
constexpr unsigned long kIdleWaitMs = 100;

} // namespace

AudioStreamer::AudioStreamer(QObject *parent) : QThread(parent)
{
    // Batches cross threads in queued connections.
    qRegisterMetaType<QList<AudioFrame>>("QList<AudioFrame>");
}

AudioStreamer::~AudioStreamer()
{
    if (isRunning()) {
        // Cleared before the stop, because a stopped loop that is still paused idles instead of
        // ending, and wait() would then block. The file is closed only after the thread has ended,
        // as the loop uses the codec and the resampler.
        m_paused = false;
        stopStream();
        wait();
    }
    closeFile();
}

bool AudioStreamer::openFile(const QString &path, int &sampleRate, double &duration)
{
    closeFile();
    if (!openDecoder(path)) {
        closeFile();
        return false;
    }
    sampleRate = m_outSampleRate;
    duration = std::max(0.0, m_input.durationSeconds(m_stream));
    // FFmpeg's guess for a voice message can be many times its length (a quiet start makes
    // its first frames small): the probe's count is what the slider and the seeks go by.
    qint64 countedMs = 0;
    // The probe opens the file a second time, so counting to the end does not move the position of
    // m_input.
    if (m_input.isBareAdts() && getAudioFileDuration(path, countedMs))
        duration = double(countedMs) / 1000.0;
    // Set before the thread starts: a loop that finds this false and is not paused ends at once.
    m_running = true;
    m_frameCredit = kOpeningCredit;
    return true;
}

bool AudioStreamer::openDecoder(const QString &path)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_input.open(path))
        return false;
    const AVCodec *decoder = nullptr;
    const int index = m_input.bestStream(AVMEDIA_TYPE_AUDIO, &decoder);
    if (index < 0) {
        KLOG(Logger::Warning, QStringLiteral("Could not find any audio stream in %1").arg(path));
        return false;
    }
    m_streamIndex = index;
    m_stream = m_input.format()->streams[index];
    m_codec = m_input.openDecoder(index, decoder);
    if (!m_codec) {
        KLOG(Logger::Warning, QStringLiteral("Couldn't open the context with the decoder for %1").arg(path));
        return false;
    }
    // Later steps divide by the rate, and the default layout is made from the channel count, so
    // neither may be zero.
    if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0) {
        KLOG(Logger::Warning, QStringLiteral("no sample rate or channels in %1").arg(path));
        return false;
    }
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // Saved first, because uninit resets the layout and its channel count with it.
        const int channels = m_codec->ch_layout.nb_channels;
        av.av_channel_layout_uninit(&m_codec->ch_layout);
        av.av_channel_layout_default(&m_codec->ch_layout, channels);
    }
    // The output keeps the decoder's opening rate for the whole file. A frame that later arrives
    // at another rate is resampled to this one, so the rate reported by openFile stays true.
    m_outSampleRate = m_codec->sample_rate;
    m_outChannels = kOutputChannels;
    return configureResampler(m_codec->sample_fmt, m_codec->sample_rate, m_codec->ch_layout);
}

// Builds the resampler from the given input format to the fixed output format. openDecoder calls
// it with the decoder's opening values, convertFrame again when a frame differs from them.
bool AudioStreamer::configureResampler(int format, int rate, const AVChannelLayout &layout)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    AVChannelLayout in{};
    // The resampler needs a definite layout: one that is unspecified or invalid is replaced by the
    // default for its channel count, so 2 channels become stereo.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || !av.av_channel_layout_check(&layout))
        av.av_channel_layout_default(&in, layout.nb_channels);
    else
        av.av_channel_layout_copy(&in, &layout);
    AVChannelLayout out{};
    av.av_channel_layout_default(&out, kOutputChannels);
    // Frees the resampler of an earlier input format, along with the samples it still held back.
    av.swr_free(&m_resampler);
    bool ready = av.swr_alloc_set_opts2(&m_resampler, &out, AVSampleFormat(m_outSampleFormat), m_outSampleRate, &in,
                                     AVSampleFormat(format), rate, 0, nullptr)
            >= 0
        && m_resampler;
    if (!ready)
        KLOG(Logger::Warning, QStringLiteral("Could not allocate resampler context"));
    else if (av.swr_init(m_resampler) < 0) {
        KLOG(Logger::Warning, QStringLiteral("Failed to initialize the resampling context"));
        ready = false;
    }
    if (ready) {
        m_inFormat = format;
        m_inRate = rate;
        m_inChannels = in.nb_channels;
    } else {
        av.swr_free(&m_resampler);
    }
    // A copied layout may own memory, so both are released whether or not the setup worked.
    av.av_channel_layout_uninit(&in);
    av.av_channel_layout_uninit(&out);
    return ready;
}

void AudioStreamer::closeFile()
{
    // Before FFmpeg is loaded there is nothing of its to free.
    if (MediaLibraries::ffmpegLoaded()) {
        const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
        av.avcodec_free_context(&m_codec);
        av.swr_free(&m_resampler);
    }
    m_input.close();
    // Points into the format context that the input has just closed.
    m_stream = nullptr;
    m_inFormat = -1;
    m_inRate = 0;
    m_inChannels = 0;
    m_outSampleRate = 0;
    m_outChannels = 0;
    m_outSampleFormat = AV_SAMPLE_FMT_S16;
    m_running = false;
    m_frameCredit = 0;
    m_streamIndex = 0;
    m_frameCount = 0;
    m_seekPending = false;
    m_lastIndexBeforeSeek = 0;
}

// Pausing does not halt decoding, which the credit alone limits. The flag decides whether a loop
// that was stopped idles or ends.
void AudioStreamer::setPaused(bool paused)
{
    m_paused = paused;
    wake();
}

void AudioStreamer::readAudioFrame(int num)
{
    // The decoding thread lowers the credit at the same time, so a plain load and store could lose
    // a spent frame. A failed exchange reloads `credit` and the sum is made again: 1950 plus a
    // grant of 100 gives 2000, not 2050. A negative grant counts as 0.
    int credit = m_frameCredit.load();
    while (!m_frameCredit.compare_exchange_weak(credit, std::min(kMaxCredit, credit + std::max(0, num)))) {
    }
    wake();
}

void AudioStreamer::setStreamSeek(double pos)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    {
        // Held from the credit to the seek itself, so that no packet is read and no frame is
        // numbered or sent halfway through the change.
        QMutexLocker lock(&m_decoderLock);
        if (!m_input.isOpen() || !m_stream)
            return;
        const int64_t micros = int64_t(std::max(0.0, pos) * 1000000);
        // Seconds become units of the stream's time base by way of microseconds: 2.5 s is 2500000,
        // which at a base of 1/44100 is 110250.
        const int64_t target = av.av_rescale_q(micros, AVRational{1, 1000000}, m_stream->time_base);
        // Replaces the old credit instead of adding to it, so decoding goes on from the new
        // position even if the credit was used up.
        m_frameCredit = kSeekCredit;
        // Frames are numbered under this same lock, so each one sent so far has an index up to
        // this value and each later one a higher index.
        m_lastIndexBeforeSeek = m_frameCount;
        m_seekPending = true;
        av.av_seek_frame(m_input.format(), m_streamIndex, target, AVSEEK_FLAG_ANY);
    }
    wake();
}

void AudioStreamer::stopStream()
{
    m_running = false;
    wake();
}

void AudioStreamer::wake()
{
    QMutexLocker lock(&m_wakeLock);
    m_wakeCondition.wakeAll();
}

void AudioStreamer::waitForWork()
{
    QMutexLocker lock(&m_wakeLock);
    // The state is checked under the wake lock, which wake() also takes. A change made after this
    // check can therefore signal only once the wait has begun, and is not missed.
    if (m_running && m_frameCredit > 0)
        return;
    if (!m_running && !m_paused)
        return;
    m_wakeCondition.wait(&m_wakeLock, kIdleWaitMs);
}

void AudioStreamer::run()
{
    if (!MediaLibraries::loadFfmpeg())
        return;
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    QByteArray buffer(kConversionBufferBytes, Qt::Uninitialized);
    AVPacket *packet = av.av_packet_alloc();
    AVFrame *frame = av.av_frame_alloc();
    if (!packet || !frame) {
        KLOG(Logger::Warning, QStringLiteral("Error allocating the frame"));
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        return;
    }
    for (;;) {
        // Stopped and paused keeps the thread idle; stopped and not paused ends it. This is looked
        // at between passes, so a stop takes effect when the current pass is over.
        if (!m_running) {
            if (!m_paused)
                break;
            waitForWork();
            continue;
        }
        if (m_frameCredit <= 0) {
            waitForWork();
            continue;
        }
        QList<AudioFrame> batch;
        // One pass: it runs until the credit is spent, the file ends or a read fails. Packets that
        // yield no sound are passed over without ending it.
        for (;;) {
            const ReadResult result = readPacket(packet, batch);
            if (result == ReadResult::Packet) {
                if (packet->stream_index != m_streamIndex) {
                    // The packet is reused for the next read, so its data has to be released here;
                    // for the audio stream decodePacket does that.
                    av.av_packet_unref(packet);
                    continue;
                }
                double pts = 0;
                const int bytes = decodePacket(buffer, packet, frame, pts);
                if (bytes > 0)
                    appendFrame(batch, decodedFrame(buffer, bytes, pts));
                continue;
            }
            if (result == ReadResult::EndOfFile) {
                // The decoder still holds the last frames: drain it before the marker.
                double pts = 0;
                const int bytes = decodePacket(buffer, nullptr, frame, pts);
                if (bytes > 0)
                    appendFrame(batch, decodedFrame(buffer, bytes, pts));
                KLOG(Logger::Debug, QStringLiteral("EOF"));
            }
            sendBatch(batch, result);
            break;
        }
    }
    av.av_packet_free(&packet);
    av.av_frame_free(&frame);
}

AudioFrame AudioStreamer::decodedFrame(const QByteArray &buffer, int bytes, double pts) const
{
    AudioFrame frame;
    // Copies the bytes, because the next packet overwrites the buffer. 4096 bytes are 1024
    // samples, which at 44100 Hz last about 0.023 s.
    frame.setData(QByteArray(buffer.constData(), bytes));
    frame.setDuration(double(bytes / kBytesPerOutputSample) / m_outSampleRate);
    frame.setPts(pts);
    return frame;
}

AudioStreamer::ReadResult AudioStreamer::readPacket(AVPacket *packet, QList<AudioFrame> &batch)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    // Keeps setStreamSeek from moving the format context during a read. Decoding itself runs
    // outside this lock, which is why a seek only leaves a flag and the codec is flushed here, on
    // the thread that uses it.
    QMutexLocker lock(&m_decoderLock);
    if (m_seekPending) {
        // What the batch holds and what the decoder buffers belong to the old position.
        m_seekPending = false;
        batch.clear();
        av.avcodec_flush_buffers(m_codec);
    }
    // appendFrame has taken the credit below zero: the pass ends without reading, and sendBatch
    // brings the credit back to 0.
    if (m_frameCredit < 0)
        return ReadResult::NoPacket;
    const int result = av.av_read_frame(m_input.format(), packet);
    if (result == AVERROR_EOF)
        return ReadResult::EndOfFile;
    return result < 0 ? ReadResult::ReadError : ReadResult::Packet;
}

int AudioStreamer::decodePacket(QByteArray &buffer, AVPacket *packet, AVFrame *frame, double &pts)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    const int sent = av.avcodec_send_packet(m_codec, packet);
    // The decoder keeps its own reference to the data, so the packet is released whether or not it
    // was accepted.
    if (packet)
        av.av_packet_unref(packet);
    // AVERROR_EOF means the decoder was already drained, as when credit is granted again after the
    // end of the file. The loop below then receives nothing and the result is 0.
    if (sent < 0 && sent != AVERROR_EOF)
        return 0;
    int total = 0;
    bool failed = false;
    bool first = true;
    uint8_t *out = reinterpret_cast<uint8_t *>(buffer.data());
    // Goes on receiving after a failed conversion, so that the decoder is emptied and can take the
    // next packet. Converted frames lie end to end in the buffer, and `pts` is the time of the
    // first one; without a timestamp there it keeps the caller's value.
    while (av.avcodec_receive_frame(m_codec, frame) >= 0) {
        if (first && frame->best_effort_timestamp != AV_NOPTS_VALUE)
            pts = double(frame->best_effort_timestamp) * av_q2d(m_stream->time_base);
        first = false;
        if (!failed) {
            const int bytes = convertFrame(frame, out + total, kConversionBufferBytes - total);
            if (bytes < 0)
                failed = true;
            else
                total += bytes;
        }
        av.av_frame_unref(frame);
    }
    if (failed || total <= 0) {
        KLOG(Logger::Debug, QStringLiteral("Audio SIZE ZERO"));
        return 0;
    }
    return total;
}

int AudioStreamer::convertFrame(AVFrame *frame, uint8_t *out, int capacityBytes)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    // A stream may change its format midway; the resampler is then rebuilt for the new input while
    // the output stays the same.
    if (frame->format != m_inFormat || frame->sample_rate != m_inRate
        || frame->ch_layout.nb_channels != m_inChannels) {
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0
            || !configureResampler(frame->format, frame->sample_rate, frame->ch_layout))
            return -1;
    }
    // An upper bound for the output: samples held back plus the new ones, scaled to the output
    // rate and rounded up. With nothing held back, 1024 samples from 22050 to 44100 Hz need room
    // for 2048, or 8192 bytes.
    const int64_t wanted = av.av_rescale_rnd(av.swr_get_delay(m_resampler, m_inRate) + frame->nb_samples, m_outSampleRate,
                                          m_inRate, AV_ROUND_UP);
    if (wanted * kBytesPerOutputSample > capacityBytes) {
        KLOG(Logger::Warning, QStringLiteral("dataSize + dstBufSize > bufSize"));
        return -1;
    }
    // The 16-bit output is interleaved, so both channels share one plane.
    uint8_t *planes[1] = {out};
    const int converted = av.swr_convert(m_resampler, planes, int(wanted),
                                      const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
        KLOG(Logger::Warning, QStringLiteral("Error while converting"));
        return -1;
    }
    // The count comes from what was really converted, which may be less than the bound. Alignment
    // 1 adds no padding, so the next frame can follow directly.
    const int bytes = av.av_samples_get_buffer_size(nullptr, m_outChannels, converted, AVSampleFormat(m_outSampleFormat), 1);
    if (bytes < 0) {
        KLOG(Logger::Warning, QStringLiteral("Error av.av_samples_get_buffer_size()"));
        return -1;
    }
    return bytes;
}

void AudioStreamer::appendFrame(QList<AudioFrame> &batch, AudioFrame frame)
{
    QMutexLocker lock(&m_decoderLock);
    // A seek arrived while this frame was being decoded: it belongs to the old position, so it
    // gets no number and costs no credit.
    if (m_seekPending)
        return;
    frame.setIndex(++m_frameCount);
    batch.append(frame);
    if (batch.size() >= kBatchFrames) {
        emit audioFrameRead(batch);
        batch.clear();
    }
    --m_frameCredit;
}

void AudioStreamer::sendBatch(QList<AudioFrame> &batch, ReadResult result)
{
    QMutexLocker lock(&m_decoderLock);
    // The flag stays set; readPacket clears it on the next pass, when it flushes the decoder.
    if (m_seekPending) {
        batch.clear();
        return;
    }
    if (result == ReadResult::EndOfFile) {
        AudioFrame marker;
        marker.setEof(true);
        // The marker takes a number like a frame, so a seek made after it was sent marks it as old
        // too.
        marker.setIndex(++m_frameCount);
        batch.append(marker);
        m_frameCredit = 0;
    } else if (result == ReadResult::ReadError) {
        // The next grant tries again; until then a broken file is not read in a loop.
        m_frameCredit = 0;
    } else {
        // Lifts only a negative credit. A grant may come in between, and a plain store of 0 would
        // wipe it out; if the exchange fails, the new value is looked at again.
        int credit = m_frameCredit.load();
        while (credit < 0 && !m_frameCredit.compare_exchange_weak(credit, 0)) {
        }
    }
    if (!batch.isEmpty())
        emit audioFrameRead(batch);
    batch.clear();
}
