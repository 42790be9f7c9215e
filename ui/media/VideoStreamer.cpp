/*
 * Decodes a file's first real video stream into RGB pictures, either paced on this object's own
 * thread or one per readNextFrame call on the caller's. openFile has to succeed before either use;
 * both then pull pictures through step() and turn them into images with convert(). The slots share
 * the demuxer, scaler and sizes with the decoding side under m_lock, while m_wakeLock serves just
 * to cut waits short. The decoder itself is used outside m_lock, so a seek leaves a flag and the
 * decoding side does the flushing.
 */
#include "media/VideoStreamer.h"

#include "platform/Logger.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

#include "media/MediaLibraries.h"
#include "platform/HeapReturn.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr int kBytesPerPixel = 3;
// While paused the loop looks again at least this often.
constexpr unsigned long kPausedWaitMs = 100;
// Rates outside this range are a broken header, not a frame rate.
constexpr double kLowestFps = 0.1;
constexpr double kHighestFps = 1000.0;
// Rewinds in one readNextFrame call after which a file counts as holding no picture: between
// the first and the second lies a whole pass.
constexpr int kRewindsWithoutPicture = 2;
// Decoding threads: as many as the machine has.
constexpr int kAllThreads = 0;

// FFmpeg lists embedded cover art as a video stream too; without the disposition test a file could
// play as that one still picture.
bool isVideoStream(const AVStream *stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The same clock pacedWait sets its deadlines on, so due times compare directly and a change of
// the wall clock does not disturb them.
qint64 monotonicNanos()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

bool isFrameRate(double fps)
{
    return fps >= kLowestFps && fps <= kHighestFps;
}

// 0 means no usable rate, which lets callers chain with a plain if: 30000/1001 gives about 29.97,
// while 90000/1 lies above kHighestFps and gives 0.
double rateOf(int num, int den)
{
    if (num <= 0 || den <= 0)
        return 0;
    const double rate = double(num) / double(den);
    return isFrameRate(rate) ? rate : 0;
}

} // namespace

VideoStreamer::VideoStreamer(QObject *parent) : QThread(parent), m_pixmapsHere(pixmapsOffGuiThread())
{
    // Queued signals carry copies of their arguments between threads, which needs these types
    // registered.
    qRegisterMetaType<QPixmap>("QPixmap");
    qRegisterMetaType<QImage>("QImage");
    // Without pixmaps off the GUI thread the picture crosses as an image and becomes a pixmap
    // on the GUI thread, where this object lives.
    connect(this, &VideoStreamer::decodedImage, this,
            [this](const QImage &image) { emit newFrame(QPixmap::fromImage(image)); }, Qt::QueuedConnection);
}

VideoStreamer::~VideoStreamer()
{
    // The loop must have ended before the members it uses go away. The closeFile here covers a
    // file that was opened but whose thread was never started.
    stop();
    wait();
    closeFile();
}

bool VideoStreamer::pixmapsOffGuiThread()
{
    // Qt makes a null pixmap, with a warning, off the GUI thread of a platform without
    // threaded pixmaps: one such pixmap made once tells.
    static const bool allowed = [] {
        // The answer is kept for the whole process, so the first call must come after the GUI
        // application exists, or false stays.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        bool made = false;
        std::thread probe([&made] { made = !QPixmap(1, 1).isNull(); });
        probe.join();
        return made;
    }();
    return allowed;
}

// x is the width the source would have at the full height of the box. For a 400x400 box, an
// 800x400 source gives x = 800, so the width decides and the result is 400x200; a 400x800 source
// gives x = 200 and the result 200x400.
QSize VideoStreamer::fittedSize(const QSize &source, const QSize &box)
{
    if (source.width() <= 0 || source.height() <= 0)
        return QSize();
    const float w = float(box.width());
    const float h = float(box.height());
    const float x = h / float(source.height()) * float(source.width());
    if (w > x)
        return QSize(int(x), box.height());
    return QSize(box.width(), int(w / float(source.width()) * float(source.height())));
}

// At 25 fps the interval is 40000 microseconds. A picture at 2.00 s waits 0 when the sound is at
// 2.05 s, 80000 when it is at 1.95 s, and 40000 within 10 ms of it. Late pictures are still shown,
// just without a wait, until they catch up.
qint64 VideoStreamer::pacingDelayMicros(double fps, double pts, double audioClock)
{
    double delay = 1000000.0 / usableFrameRate(fps);
    const double difference = pts - audioClock;
    if (difference < -kSyncThreshold)
        delay = 0;
    else if (difference > kSyncThreshold)
        delay *= 2;
    return qint64(delay);
}

double VideoStreamer::usableFrameRate(int realNum, int realDen, int averageNum, int averageDen)
{
    if (const double real = rateOf(realNum, realDen))
        return real;
    if (const double average = rateOf(averageNum, averageDen))
        return average;
    return kFallbackFps;
}

double VideoStreamer::usableFrameRate(double fps)
{
    return isFrameRate(fps) ? fps : kFallbackFps;
}

bool VideoStreamer::openFile(const QString &filePath, double *fps)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    // The loop uses the decoder and frame without m_lock, so the thread has to be finished before
    // closeFile frees them.
    if (isRunning()) {
        stop();
        wait();
    }
    // Takes m_lock itself, and the mutex is not recursive, so it must come before the locker
    // below; the failure path unlocks for the same reason.
    closeFile();
    QMutexLocker lock(&m_lock);
    if (!m_input.open(filePath))
        return false;
    AVFormatContext *format = m_input.format();
    for (unsigned i = 0; i < format->nb_streams && m_videoStreamIndex < 0; ++i) {
        if (isVideoStream(format->streams[i]))
            m_videoStreamIndex = int(i);
    }
    const AVCodec *codec = nullptr;
    if (m_videoStreamIndex >= 0) {
        m_stream = format->streams[m_videoStreamIndex];
        codec = av.avcodec_find_decoder(m_stream->codecpar->codec_id);
    }
    if (codec)
        m_decoder = m_input.openDecoder(m_videoStreamIndex, codec, kAllThreads);
    m_frame = av.av_frame_alloc();
    m_packet = av.av_packet_alloc();
    if (!m_decoder || !m_frame || !m_packet || m_decoder->width <= 0 || m_decoder->height <= 0) {
        KLOG(Logger::Warning, QStringLiteral("no decodable video in %1").arg(filePath));
        lock.unlock();
        closeFile();
        return false;
    }
    m_fps = usableFrameRate(m_stream->r_frame_rate.num, m_stream->r_frame_rate.den, m_stream->avg_frame_rate.num,
                            m_stream->avg_frame_rate.den);
    m_sourceSize = QSize(m_decoder->width, m_decoder->height);
    // The fitted size does not survive opening another file; updatedMinimumSize has to be called
    // again.
    m_outputSize = m_sourceSize;
    m_seekPending = false;
    m_draining = false;
    // Set here and not in run(), so a stop() that arrives before the thread gets going is not
    // overwritten. Starting again after a stop therefore needs a new openFile.
    m_running = true;
    m_paused = false;
    m_audioClock.reset(0, monotonicNanos());
    if (fps)
        *fps = m_fps;
    return true;
}

void VideoStreamer::closeFile()
{
    QMutexLocker lock(&m_lock);
    // Before FFmpeg is loaded there is nothing of its to free.
    if (MediaLibraries::ffmpegLoaded()) {
        const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
        av.sws_freeContext(m_scaler);
        av.av_frame_free(&m_frame);
        av.av_packet_free(&m_packet);
        // The decoder's threads each kept a heap of their own, holding its frames' memory.
        if (m_decoder) {
            av.avcodec_free_context(&m_decoder);
            HeapReturn::giveBackFreePages();
        }
    }
    // sws_freeContext takes the pointer by value and cannot clear it, unlike the frame and packet
    // calls; convert() would otherwise hand a freed scaler back to FFmpeg.
    m_scaler = nullptr;
    m_input.close();
    m_stream = nullptr;
    m_videoStreamIndex = -1;
    m_sourceSize = QSize();
    m_outputSize = QSize();
    m_fps = 0;
    m_audioClock.reset(0, monotonicNanos());
    m_seekPending = false;
    m_draining = false;
}

void VideoStreamer::updateAudioClock(double audioClock)
{
    m_audioClock.report(audioClock, monotonicNanos());
}

double VideoStreamer::currentAudioClock() const
{
    return m_audioClock.at(monotonicNanos());
}

void VideoStreamer::pause()
{
    m_paused = true;
    m_audioClock.expectNewTimeLine();
    wake();
}

void VideoStreamer::unPause()
{
    m_paused = false;
    wake();
}

// Asks and returns at once; a step in progress is finished first, and run() closes the file on its
// way out.
void VideoStreamer::stop()
{
    m_running = false;
    wake();
}

void VideoStreamer::setSeek(double pos)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    {
        QMutexLocker lock(&m_lock);
        if (!m_input.isOpen() || !m_stream)
            return;
        // The upper bound keeps the microseconds, at most 1e18, within int64. With a time base of
        // 1/90000, 2.5 s becomes 2500000 microseconds and then 225000 units.
        const double micros = std::clamp(pos, 0.0, 1e12) * 1000000.0;
        const int64_t target = av.av_rescale_q(int64_t(micros), AVRational{1, 1000000}, m_stream->time_base);
        av.av_seek_frame(m_input.format(), m_videoStreamIndex, target, AVSEEK_FLAG_BACKWARD);
        m_seekPending = true;
    }
    m_audioClock.expectNewTimeLine();
    wake();
}

void VideoStreamer::updatedMinimumSize(QSize size, bool reemitBackNewSize)
{
    QSize output;
    {
        QMutexLocker lock(&m_lock);
        if (!m_sourceSize.isValid() || size.isEmpty())
            return;
        output = fittedSize(m_sourceSize, size);
        // Truncation can leave a very thin picture without a side: 1000x1 in a 100x100 box gives
        // 100x0. The previous output size then stays.
        if (output.isEmpty())
            return;
        m_outputSize = output;
    }
    // Emitted after the lock is released, so a directly connected slot may call back into this
    // object.
    if (reemitBackNewSize)
        emit newFrameSize(output);
}

// Called with m_lock held. A drained decoder accepts packets again only after a flush, so
// m_draining is cleared together with it.
void VideoStreamer::flushIfSeeked()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_seekPending)
        return;
    // What the decoder holds belongs to the old position.
    m_seekPending = false;
    m_draining = false;
    m_dueNanos = 0;
    av.avcodec_flush_buffers(m_decoder);
}

VideoStreamer::Step VideoStreamer::step()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    {
        QMutexLocker lock(&m_lock);
        flushIfSeeked();
    }
    // Pictures are taken out before more is fed, since a decoder with full output refuses packets.
    // This runs outside m_lock so that slow decoding does not hold up the slots.
    if (av.avcodec_receive_frame(m_decoder, m_frame) >= 0)
        return Step::Picture;
    if (m_draining)
        return Step::End;
    int read = 0;
    {
        QMutexLocker lock(&m_lock);
        // A seek may have come in since the first check. Flushing under the same lock as the read
        // keeps packets of the new position from reaching a decoder still filled from the old one.
        flushIfSeeked();
        read = av.av_read_frame(m_input.format(), m_packet);
    }
    if (read < 0) {
        // The end of the file, or a read error taken as one: the decoder gives what it holds.
        av.avcodec_send_packet(m_decoder, nullptr);
        m_draining = true;
        return Step::Fed;
    }
    if (m_packet->stream_index == m_videoStreamIndex)
        av.avcodec_send_packet(m_decoder, m_packet);
    av.av_packet_unref(m_packet);
    return Step::Fed;
}

// Stream units to seconds: 180000 at a time base of 1/90000 is 2.0.
double VideoStreamer::presentationTime() const
{
    const int64_t timestamp = m_frame->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE)
        return 0;
    return double(timestamp) * av_q2d(m_stream->time_base);
}

QImage VideoStreamer::convert(const QSize &size)
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    // Reuses the scaler while sizes and format stay the same, else frees it and makes another, so
    // the result must replace m_scaler.
    m_scaler = av.sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format),
                                    size.width(), size.height(), AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (!m_scaler)
        return QImage();
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return QImage();
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads rows to four bytes: 101 pixels take 303 bytes but a row is 304 long, so the
    // stride cannot be computed from the width.
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (av.sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides) <= 0)
        return QImage();
    return image;
}

void VideoStreamer::run()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_decoder)
        return;
    while (m_running) {
        if (m_paused) {
            m_dueNanos = 0;
            QMutexLocker lock(&m_wakeLock);
            // Tested again under m_wakeLock, because a resume or stop since the first test has
            // already sent its wake-up.
            if (m_paused && m_running)
                m_wakeCondition.wait(&m_wakeLock, kPausedWaitMs);
            continue;
        }
        const Step result = step();
        if (result == Step::End) {
            // The end of the stream: wait for a seek and a resume.
            m_paused = true;
            continue;
        }
        if (result != Step::Picture)
            continue;
        // Read before the frame is released below, since the timestamp lives in m_frame.
        const qint64 delay = pacingDelayMicros(m_fps, presentationTime(), currentAudioClock());
        QImage image;
        {
            QMutexLocker lock(&m_lock);
            image = convert(m_outputSize);
        }
        av.av_frame_unref(m_frame);
        if (image.isNull())
            continue;
        if (m_pixmapsHere)
            emit newFrame(QPixmap::fromImage(std::move(image)));
        else
            emit decodedImage(image);
        pacedWait(delay);
    }
    closeFile();
}

// With a 40 ms interval and the last picture due at 1000 ms, a call at 1015 sets the due time to
// 1040 and waits 25 ms. A call at 1050 is more than an interval behind, so it counts from 1050 and
// waits until 1090 instead of rushing pictures to catch up.
void VideoStreamer::pacedWait(qint64 micros)
{
    const qint64 now = monotonicNanos();
    const qint64 interval = micros * 1000;
    if (m_dueNanos == 0 || now - m_dueNanos > interval)
        m_dueNanos = now;
    m_dueNanos += interval;
    if (m_dueNanos <= now)
        return;
    QDeadlineTimer deadline(Qt::PreciseTimer);
    deadline.setPreciseDeadline(0, m_dueNanos, Qt::PreciseTimer);
    QMutexLocker lock(&m_wakeLock);
    // A stop, pause, resume or seek ends the wait early; nothing else wakes it.
    if (m_running && !m_paused)
        m_wakeCondition.wait(&m_wakeLock, deadline);
}

// Callers change their flag first. Taking m_wakeLock then means a waiter has either seen the new
// flag or is already asleep and gets woken.
void VideoStreamer::wake()
{
    QMutexLocker lock(&m_wakeLock);
    m_wakeCondition.wakeAll();
}

// Flushes directly instead of through m_seekPending, as no loop runs beside readNextFrame. With
// m_draining left set, the next step() without a picture would report the end again.
void VideoStreamer::rewind()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    {
        QMutexLocker lock(&m_lock);
        const int64_t start = av.av_rescale_q(0, AVRational{1, 1000000}, m_stream->time_base);
        av.av_seek_frame(m_input.format(), m_videoStreamIndex, start, AVSEEK_FLAG_BACKWARD);
    }
    av.avcodec_flush_buffers(m_decoder);
    m_draining = false;
}

QImage VideoStreamer::readNextFrame()
{
    const MediaLibraries::Ffmpeg &av = MediaLibraries::ffmpeg();
    if (!m_decoder || isRunning())
        return QImage();
    // Counted per call: a call just after the last picture meets the end once, rewinds and returns
    // the first picture, so a file can loop without limit.
    int rewinds = 0;
    for (;;) {
        const Step result = step();
        if (result == Step::Picture) {
            QImage image;
            {
                QMutexLocker lock(&m_lock);
                image = convert(m_sourceSize);
            }
            av.av_frame_unref(m_frame);
            if (!image.isNull())
                return image;
            continue;
        }
        if (result == Step::End) {
            if (++rewinds >= kRewindsWithoutPicture) {
                KLOG(Logger::Warning, QStringLiteral("no picture in a whole pass"));
                return QImage();
            }
            rewind();
        }
    }
}
