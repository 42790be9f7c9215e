#pragma once

#include "media/AudioClock.h"
#include "media/MediaFileInput.h"

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QSize>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// The video half of the media engine: decodes one file's first video stream into RGB pictures
// fitted to a box, either paced against an audio clock on its own thread (the video player) or
// one picture per call on the caller's thread (the GIF player). Held by value by its owner; the
// object lives on the owner's (GUI) thread, the loop runs on its own.
class VideoStreamer : public QThread
{
    Q_OBJECT
public:
    // The frame rate of a stream that reports none that can be used.
    static constexpr double kFallbackFps = 25.0;
    // The difference from the audio clock within which a picture counts as on time, seconds.
    static constexpr double kSyncThreshold = 0.01;

    explicit VideoStreamer(QObject *parent = nullptr);
    ~VideoStreamer() override;

    // GUI thread. Opens the file's first video stream and writes its frame rate through `fps`;
    // false, with nothing left open, when there is no decodable video. A loop still running
    // from the previous file is ended and waited for first.
    bool openFile(const QString &filePath, double *fps);
    // GUI thread, the loop not running: the next picture at the decoder's size, starting the
    // file again after its end; a null image when a whole pass of the file gave no picture.
    QImage readNextFrame();
    // Releases what openFile acquired; harmless when nothing is open.
    void closeFile();

    // The largest size with the source's aspect ratio that fits `box` (it may enlarge).
    static QSize fittedSize(const QSize &source, const QSize &box);
    // The wait after a picture at `pts` shown against `audioClock`, in microseconds: one frame
    // interval, twice that when the picture is early, none when it is late.
    static qint64 pacingDelayMicros(double fps, double pts, double audioClock);
    // The stream's frame rate from its real base rate, else its average rate, else 25.
    static double usableFrameRate(int realNum, int realDen, int averageNum, int averageDen);
    // `fps` when it is a frame rate (0.1 to 1000), else 25: what pacing and ticks divide by.
    static double usableFrameRate(double fps);
    // Whether a QPixmap may be made on the decoding thread (asked of the platform once).
    static bool pixmapsOffGuiThread();

signals:
    // One picture at the output size; emitted from the decoding thread.
    void newFrame(QPixmap image);
    void newFrameSize(QSize size);
    // A picture on its way to the GUI thread to become a pixmap there, where the platform
    // allows no pixmaps elsewhere. Internal.
    void decodedImage(QImage image);

public slots:
    void updateAudioClock(double audioClock);
    void pause();
    void unPause();
    void stop();
    // Jumps to `pos` seconds, to the key frame at or before it; between two packet reads.
    void setSeek(double pos);
    // Fits the output into `size`; ignored while no file is open or for an empty box.
    void updatedMinimumSize(QSize size, bool reemitBackNewSize = false);

protected:
    void run() override;

private:
    enum class Step { Picture, Fed, End };

    // A decoded picture in m_frame, or the decoder fed one more packet, or the end of the
    // stream after the decoder was drained. Takes the lock for the read.
    Step step();
    void flushIfSeeked();
    // Converts m_frame at `size`; null when the scaler cannot be made. Under the lock.
    QImage convert(const QSize &size);
    double presentationTime() const;
    // The audio clock moved on by the time since it came, at most kClockHoldNanos: the sound
    // reports it a buffer at a time, pictures come more often.
    double currentAudioClock() const;
    void rewind();
    // Waits until `micros` after the previous picture's due time, so the time spent decoding
    // counts toward the interval; a loop more than one interval behind starts afresh.
    void pacedWait(qint64 micros);
    void wake();

    // Guards the demuxer, the seek flag, the scaler and the output size.
    mutable QMutex m_lock;
    MediaFileInput m_input;
    int m_videoStreamIndex = -1;
    AVStream *m_stream = nullptr;
    AVCodecContext *m_decoder = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_scaler = nullptr;
    QSize m_sourceSize;
    QSize m_outputSize;
    double m_fps = 0;
    bool m_seekPending = false;
    // Decoding thread (or the caller of readNextFrame): the decoder has been sent the end.
    bool m_draining = false;

    AudioClock m_audioClock;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_paused{false};
    bool m_pixmapsHere = false;
    // Decoding thread: when the picture just handed on was due, in the monotonic clock's
    // nanoseconds; 0 after a pause or a seek.
    qint64 m_dueNanos = 0;

    QMutex m_wakeLock;
    QWaitCondition m_wakeCondition;
};
