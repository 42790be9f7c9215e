/*
 * Walks the chunks of a WAV file, keeps the sample rate and the left channel, and computes
 * measurements from those samples on each call. read() has to succeed before anything is measured,
 * since positions are turned into seconds by dividing by the rate it sets. Methods that take a
 * range in seconds convert it through sampleAt(), which keeps the indices inside the recording.
 */
#include "WaveRecording.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kPcmFormat = 1;
// The wave writer's header: the format tag then sits in the sub-format's first two bytes.
constexpr int kExtensibleFormat = 0xFFFE;
constexpr int kSubFormatOffset = 24;
constexpr int kLowestFrequency = 100;
constexpr int kHighestFrequency = 2000;
constexpr int kFrequencyStep = 5;

} // namespace

bool WaveRecording::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The size field at bytes 4 to 7 is not compared with the file's length.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    int channels = 0;
    int bits = 0;
    int offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        // A writer stopped early may leave the data chunk's size unset: take what is there.
        quint32 size = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        const int body = offset + 8;
        if (id == "data" && (size == 0 || body + qint64(size) > bytes.size()))
            size = quint32(bytes.size() - body);
        if (id == "fmt " && size >= 16) {
            int format = qFromLittleEndian<quint16>(bytes.constData() + body);
            // The tag's two bytes end at 26; a shorter extensible chunk keeps 0xFFFE as its format
            // and is refused below.
            if (format == kExtensibleFormat && size >= kSubFormatOffset + 2)
                format = qFromLittleEndian<quint16>(bytes.constData() + body + kSubFormatOffset);
            if (format != kPcmFormat)
                return false;
            channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            m_sampleRate = int(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
        } else if (id == "data") {
            // Also refuses a data chunk that comes before the format chunk, since bits is still 0
            // then.
            if (bits != 16 || channels <= 0 || m_sampleRate <= 0)
                return false;
            // A stereo frame takes 4 bytes, so 10 bytes give 2 frames and the incomplete rest is
            // dropped. The loop reads the first sample of each frame, the left one.
            const int frames = int(size) / (2 * channels);
            m_samples.resize(frames);
            for (int i = 0; i < frames; ++i)
                m_samples[i] = qFromLittleEndian<qint16>(bytes.constData() + body + 2 * channels * i);
            return true;
        }
        // Chunks are padded to an even length: a size of 5 moves the offset by 6.
        offset = body + int(size) + int(size & 1);
    }
    return false;
}

double WaveRecording::firstSound(int threshold) const
{
    // A sample equal to the threshold still counts as silence. std::abs works on an int here, so
    // -32768 does not overflow.
    for (int i = 0; i < m_samples.size(); ++i) {
        if (std::abs(m_samples.at(i)) > threshold)
            return double(i) / m_sampleRate;
    }
    return -1;
}

double WaveRecording::lastSound(int threshold) const
{
    for (int i = m_samples.size() - 1; i >= 0; --i) {
        if (std::abs(m_samples.at(i)) > threshold)
            return double(i) / m_sampleRate;
    }
    return -1;
}

WaveRecording::Gap WaveRecording::longestGap(int threshold) const
{
    int longest = 0;
    int start = 0;
    int last = -1;
    for (int i = 0; i < m_samples.size(); ++i) {
        if (std::abs(m_samples.at(i)) <= threshold)
            continue;
        // Measures the distance between neighbouring loud samples, so silence before the first or
        // after the last is left out. Loud samples at 10, 11 and 50 give a length of 39 starting
        // at 11; of equal gaps the earliest is kept.
        if (last >= 0 && i - last > longest) {
            longest = i - last;
            start = last;
        }
        last = i;
    }
    Gap gap;
    gap.start = double(start) / m_sampleRate;
    gap.length = double(longest) / m_sampleRate;
    return gap;
}

int WaveRecording::sampleAt(double seconds) const
{
    // The upper limit is the sample count itself, not the last index, because callers use the
    // result as an exclusive end.
    return std::clamp(int(seconds * m_sampleRate), 0, int(m_samples.size()));
}

double WaveRecording::rms(double from, double to) const
{
    const int begin = sampleAt(from);
    const int end = sampleAt(to);
    // An empty or reversed range has no level, and this also avoids dividing by zero below.
    if (end <= begin)
        return 0;
    double sum = 0;
    for (int i = begin; i < end; ++i)
        sum += double(m_samples.at(i)) * m_samples.at(i);
    return std::sqrt(sum / (end - begin));
}

int WaveRecording::dominantFrequency(double from, double to) const
{
    const int begin = sampleAt(from);
    const int end = sampleAt(to);
    int best = 0;
    double bestPower = 0;
    // Goertzel's filter at each candidate frequency.
    for (int frequency = kLowestFrequency; frequency <= kHighestFrequency; frequency += kFrequencyStep) {
        const double coefficient = 2 * std::cos(2 * M_PI * frequency / m_sampleRate);
        double previous = 0;
        double beforePrevious = 0;
        for (int i = begin; i < end; ++i) {
            const double current = m_samples.at(i) + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        // The squared magnitude comes from the last two filter states alone. It grows with the
        // length of the range, so it is compared only between frequencies over the same samples.
        const double power = previous * previous + beforePrevious * beforePrevious
            - coefficient * previous * beforePrevious;
        // The strict comparison keeps the lower frequency on a tie and leaves the result at 0 for
        // an empty or all-zero range.
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}
