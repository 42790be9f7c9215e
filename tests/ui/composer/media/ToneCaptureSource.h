#pragma once

#include "composer/media/CaptureSource.h"

#include <QElapsedTimer>

#include <atomic>

// A microphone that hears a steady sine tone: frames become available at the real sample rate
// from start(), as a device's would. It can refuse to open or fail mid-recording. Given to a
// VoiceCapture, which owns it; the test keeps a pointer to read what it delivered.
class ToneCaptureSource : public CaptureSource
{
public:
    static constexpr double kAmplitude = 0.5;

    explicit ToneCaptureSource(int frequency = 440) : m_frequency(frequency) {}

    bool open(int sampleRate, int channels, int bitsPerSample) override;
    void start() override;
    int available() override;
    void read(void *buffer, int frames) override;
    void close() override;

    // The device will not open.
    void refuseOpen() { m_refuseOpen = true; }
    // The device reports an error once it has captured this long.
    void failAfterMs(int ms) { m_failAfterMs = ms; }

    int openedRate() const { return m_rate; }
    int openedChannels() const { return m_channels; }
    int openedBits() const { return m_bits; }
    qint64 deliveredFrames() const { return m_delivered; }

private:
    int m_frequency;
    std::atomic<int> m_rate{0};
    int m_channels = 0;
    int m_bits = 0;
    bool m_refuseOpen = false;
    int m_failAfterMs = -1;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_delivered{0};
};
