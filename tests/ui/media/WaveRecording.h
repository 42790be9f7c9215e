#pragma once

#include <QString>
#include <QVector>

// A 16-bit PCM WAV file as the wave back end wrote it, read as one channel (the left) and
// measured: where sound is, its level and its dominant frequency. Test thread.
class WaveRecording
{
public:
    // False when the file is not a 16-bit PCM WAV.
    bool read(const QString &path);

    int sampleRate() const { return m_sampleRate; }
    double seconds() const { return m_sampleRate ? double(m_samples.size()) / m_sampleRate : 0; }
    // The first and the last moment (seconds) a sample passes `threshold`; -1 without sound.
    double firstSound(int threshold = kSoundThreshold) const;
    double lastSound(int threshold = kSoundThreshold) const;
    // The longest run of silence between the first and the last sound: where it starts and
    // how long it lasts, in seconds.
    struct Gap {
        double start = 0;
        double length = 0;
    };
    Gap longestGap(int threshold = kSoundThreshold) const;
    // Root mean square of [from, to) seconds.
    double rms(double from, double to) const;
    // The frequency (Hz, in 5 Hz steps from 100 to 2000) with the most energy in [from, to).
    int dominantFrequency(double from, double to) const;

    static constexpr int kSoundThreshold = 300;

private:
    int sampleAt(double seconds) const;

    int m_sampleRate = 0;
    QVector<qint16> m_samples;
};
