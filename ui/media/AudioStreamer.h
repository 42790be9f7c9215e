#pragma once

#include "media/AudioFrame.h"
#include "media/MediaFileInput.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

struct AVChannelLayout;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

// The decoding half of the audio engine: a thread that decodes one file's audio stream ahead of
// playback, on the frame credit its owner grants, into 16-bit stereo frames at the stream's
// rate, handed over in batches. Held by exactly one AudioPlayer; the object lives on the
// owner's (GUI) thread, the loop runs on its own.
class AudioStreamer : public QThread
{
    Q_OBJECT
public:
    static constexpr int kOpeningCredit = 2000;
    static constexpr int kSeekCredit = 1000;
    // Grants that arrive faster than frames are played never raise the credit above this.
    static constexpr int kMaxCredit = 2000;
    static constexpr int kBatchFrames = 100;
    static constexpr int kConversionBufferBytes = 192000;

    explicit AudioStreamer(QObject *parent = nullptr);
    ~AudioStreamer() override;

    // GUI thread, while the loop is not running. On success reports the decoder's sample rate
    // and the stream's duration in seconds (the container's when the stream does not know it,
    // 0 when neither does; a bare ADTS stream's frames counted); a failure leaves nothing open.
    bool openFile(const QString &path, int &sampleRate, double &duration);
    // Releases what openFile acquired; harmless when nothing is open.
    void closeFile();
    void setPaused(bool paused);
    // The index of the last frame that may have left before the latest seek: frames numbered
    // up to it belong to the old position.
    int lastIndexBeforeSeek() const { return m_lastIndexBeforeSeek; }

signals:
    // A batch of frames, oldest first; emitted from the decoding thread under the decoder
    // lock, so its receivers live on another thread.
    void audioFrameRead(QList<AudioFrame> list);

public slots:
    // Grants `num` more frames (never above kMaxCredit in all).
    void readAudioFrame(int num);
    // Jumps to `pos` seconds; the decoder is flushed on the decoding thread at its next pass,
    // and nothing decoded before the seek leaves after it.
    void setStreamSeek(double pos);
    void stopStream();

protected:
    void run() override;

private:
    enum class ReadResult { Packet, EndOfFile, ReadError, NoPacket };

    bool openDecoder(const QString &path);
    bool configureResampler(int format, int rate, const AVChannelLayout &layout);
    ReadResult readPacket(AVPacket *packet, QList<AudioFrame> &batch);
    // Sends the packet (null: drains the decoder) and converts every frame it gives into
    // `buffer`; the byte count, 0 when nothing came or the conversion failed.
    int decodePacket(QByteArray &buffer, AVPacket *packet, AVFrame *frame, double &pts);
    int convertFrame(AVFrame *frame, uint8_t *out, int capacityBytes);
    AudioFrame decodedFrame(const QByteArray &buffer, int bytes, double pts) const;
    // Under the decoder lock: numbers and appends a frame unless a seek came in meanwhile,
    // spends one credit and sends a full batch.
    void appendFrame(QList<AudioFrame> &batch, AudioFrame frame);
    // Under the decoder lock, unless a seek came in meanwhile: ends the batch after `result`
    // (the end of the file adds the marker) and sends what it holds.
    void sendBatch(QList<AudioFrame> &batch, ReadResult result);
    void waitForWork();
    void wake();

    QMutex m_decoderLock;
    MediaFileInput m_input;
    AVStream *m_stream = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_resampler = nullptr;
    int m_inFormat = -1;
    int m_inRate = 0;
    int m_inChannels = 0;
    int m_outSampleRate = 0;
    int m_outChannels = 0;
    int m_outSampleFormat = 1;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_frameCredit{0};
    std::atomic<bool> m_paused{false};
    int m_streamIndex = 0;
    int m_frameCount = 0;
    // Guarded by the decoder lock.
    bool m_seekPending = false;
    std::atomic<int> m_lastIndexBeforeSeek{0};

    QMutex m_wakeLock;
    QWaitCondition m_wakeCondition;
};
