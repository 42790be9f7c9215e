/*
 * Synthesises a sine tone as interleaved samples, paced by a real clock: available() turns the
 * time since start() into frames due, and read() writes frames and advances the delivered count.
 * That count also sets the phase, so successive reads join without a jump.
 */
#include "ToneCaptureSource.h"

#include <QtMath>

#include <cstring>

bool ToneCaptureSource::open(int sampleRate, int channels, int bitsPerSample)
{
    if (m_refuseOpen)
        return false;
    m_rate = sampleRate;
    m_channels = channels;
    m_bits = bitsPerSample;
    m_delivered = 0;
    return true;
}

void ToneCaptureSource::start()
{
    m_clock.start();
}

int ToneCaptureSource::available()
{
    const qint64 elapsedMs = m_clock.elapsed();
    if (m_failAfterMs >= 0 && elapsedMs >= m_failAfterMs)
        return -1;
    // At 8000 Hz, 250 ms after start() with 1500 frames delivered, this gives 2000 - 1500 = 500.
    return int(m_clock.nsecsElapsed() * m_rate / 1000000000 - m_delivered);
}

void ToneCaptureSource::read(void *buffer, int frames)
{
    auto *out = static_cast<char *>(buffer);
    for (int i = 0; i < frames; ++i) {
        const double value = kAmplitude * qSin(2 * M_PI * m_frequency * double(m_delivered + i) / m_rate);
        for (int channel = 0; channel < m_channels; ++channel) {
            // Eight-bit samples are unsigned around 128, so the peak of 0.5 becomes 192.
            if (m_bits == 8) {
                *out++ = char(quint8(qRound(128 + value * 127)));
            } else if (m_bits == 16) {
                const qint16 sample = qint16(qRound(value * 32767));
                // Copying bytes avoids assuming that the buffer is aligned for the sample type.
                std::memcpy(out, &sample, sizeof sample);
                out += sizeof sample;
            } else {
                const float sample = float(value);
                std::memcpy(out, &sample, sizeof sample);
                out += sizeof sample;
            }
        }
    }
    m_delivered += frames;
}

void ToneCaptureSource::close()
{
}
