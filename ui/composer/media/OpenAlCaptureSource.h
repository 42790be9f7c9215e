#pragma once

#include "composer/media/CaptureSource.h"

typedef struct ALCdevice_struct ALCdevice;

// The default microphone through OpenAL Soft's capture interface, with a capture buffer of
// kBufferFrames sample frames (over a second at 44100 Hz).
class OpenAlCaptureSource : public CaptureSource
{
public:
    static constexpr int kBufferFrames = 50000;

    OpenAlCaptureSource() = default;
    ~OpenAlCaptureSource() override;
    OpenAlCaptureSource(const OpenAlCaptureSource &) = delete;
    OpenAlCaptureSource &operator=(const OpenAlCaptureSource &) = delete;

    bool open(int sampleRate, int channels, int bitsPerSample) override;
    void start() override;
    int available() override;
    void read(void *buffer, int frames) override;
    void close() override;

private:
    ALCdevice *m_device = nullptr;
    bool m_started = false;
};
