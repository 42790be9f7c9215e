#pragma once

#include <QFile>
#include <QString>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Encodes captured samples to AAC-LC with FFmpeg's own encoder and writes each packet behind
// its ADTS header: the bare ADTS stream that voice messages are, whatever their file's name.
// Samples wait in a queue until they fill an encoder frame, so none is lost between chunks.
// Owned by VoiceCapture; used by one thread at a time.
class VoiceEncoder
{
public:
    // Samples per AAC frame.
    static constexpr int kFrameSamples = 1024;
    static constexpr int kAdtsHeaderBytes = 7;

    VoiceEncoder() = default;
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder &) = delete;
    VoiceEncoder &operator=(const VoiceEncoder &) = delete;

    // Whether captured samples of that size (8 unsigned, 16 signed, 32 float) can be taken.
    static bool takesSampleBits(int bitsPerSample);
    // The ADTS sampling-frequency index of the rate; negative for a rate ADTS cannot name.
    static int adtsFrequencyIndex(int sampleRate);
    // The 7-byte ADTS header (no CRC) of one AAC-LC frame of `payloadBytes`.
    static QByteArray adtsHeader(int sampleRate, int channels, int payloadBytes);

    // Sets up the encoder for interleaved input of the given format and creates the file at
    // `path`; false, with nothing left open, when either fails (an encoder failure also writes
    // its line to standard error).
    bool open(const QString &path, int sampleRate, int channels, int bitsPerSample, int bitRate);
    // Queues `frames` interleaved sample frames and writes every AAC frame they complete; false
    // when encoding or writing failed, after "Encoding failed" on standard error (the chunk is
    // lost, the recording can go on).
    bool encode(const void *samples, int frames);
    // Encodes what is still queued, drains the encoder and closes the file; false when any of it
    // could not be written.
    bool finish();
    // Closes the encoder and the file without encoding what is queued.
    void close();

private:
    bool encodeQueued(bool flush);
    bool sendFrame(AVFrame *frame);
    bool writePackets();
    bool writePacket(const AVPacket *packet);

    AVCodecContext *m_encoder = nullptr;
    SwrContext *m_converter = nullptr;
    AVAudioFifo *m_queue = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    // Planar float samples converted from one chunk; grows to the largest chunk.
    quint8 **m_converted = nullptr;
    int m_convertedCapacity = 0;
    qint64 m_nextPts = 0;
    QFile m_file;
};
