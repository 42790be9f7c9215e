#pragma once

#include "composer/media/VoiceEncoder.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class CaptureSource;

// Records one voice message at a time from the microphone into a new AAC file in the
// voice-message folder, and reports the file and its duration when a recording stops. Owned by
// the composer, on the GUI thread; the capture runs on the object's own thread, which touches
// nothing but the two flags while the GUI thread may.
class VoiceCapture : public QThread
{
    Q_OBJECT
public:
    // While no frames are waiting the capture thread sleeps this long: the device buffers over
    // a second, so nothing is lost and the thread does not keep a core busy.
    static constexpr unsigned long kIdleSleepMs = 5;

    explicit VoiceCapture(QObject *parent = nullptr);
    // Records from `source` instead of the default microphone.
    explicit VoiceCapture(std::unique_ptr<CaptureSource> source, QObject *parent = nullptr);
    // A recording still held is cancelled, and its thread waited for.
    ~VoiceCapture() override;

    // Opens the device, the encoder and a new file and starts capturing; emits captureError()
    // before returning when any of them cannot be opened. A rate outside 8000 to 96000 Hz
    // records at 44100 Hz. Waits for the thread of the previous recording first (a recording
    // still running is stopped, and reported, before the new one starts).
    void startRecording(int sampleRate, int channels, int bitsPerSample, int bitRate);

    // The file of the current or last recording.
    QString filePath() const { return m_filePath; }

signals:
    // A stopped recording's file and its duration in milliseconds (0 when it cannot be read);
    // emitted from the capture thread.
    void recordFinished(QString filePath, int pttDuration);
    void captureError();

public slots:
    // Ends the recording; the capture thread finishes the file and reports it.
    void stopRecording();
    // Ends the recording; the capture thread deletes the file and reports nothing.
    void cancelRecording();

protected:
    void run() override;

private:
    bool openDevice(int sampleRate, int channels, int bitsPerSample, int bitRate);
    // Reads and encodes what the device holds: the frames read, negative when the device
    // reported an error.
    int drainDevice();
    void encodeChunk(const char *data, int frames);
    // Finishes the file and reports it, or deletes it when the recording was cancelled.
    void finishRecording();

    int m_sampleRate = 44100;
    int m_channels = 1;
    int m_bitsPerSample = 16;
    int m_bitRate = 64000;
    qint64 m_bytesPerFrame = 2;
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<CaptureSource> m_source;
    VoiceEncoder m_encoder;
    QByteArray m_samples;
    QString m_filePath;
};
