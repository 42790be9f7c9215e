#pragma once

// Where a voice recording's samples come from: the default microphone (OpenAlCaptureSource) or,
// in tests, a generated tone. Interleaved samples of the format given to open. Owned by
// VoiceCapture: opened on the GUI thread, then used only by the capture thread until closed.
class CaptureSource
{
public:
    virtual ~CaptureSource() = default;

    // Opens the device for `channels` (1 or 2) of `bitsPerSample` (8, 16 or 32, the last as
    // float) at `sampleRate`; false, with nothing left open, when it cannot.
    virtual bool open(int sampleRate, int channels, int bitsPerSample) = 0;
    virtual void start() = 0;
    // Sample frames waiting to be read; negative once the device reported an error.
    virtual int available() = 0;
    // Reads `frames` waiting frames into `buffer`.
    virtual void read(void *buffer, int frames) = 0;
    // Stops and closes the device; harmless when nothing is open.
    virtual void close() = 0;
};
