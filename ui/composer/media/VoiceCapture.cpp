#include "composer/media/VoiceCapture.h"

#include "composer/media/CaptureSource.h"
#include "composer/media/OpenAlCaptureSource.h"
#include "files/FileNamingPattern.h"
#include "media/AudioProbe.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "platform/Logger.h"

#include <QFile>

namespace {

constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 96000;
constexpr int kDefaultRate = 44100;
// The name a voice message is asked for: only its extension counts.
const QString kVoiceFileName = QStringLiteral("*.m4a");
// Fresh names a new recording may try before it gives up on a free one.
constexpr int kNameAttempts = 8;

QString newVoiceFilePath()
{
    FileMessage voice;
    voice.setFileType(MessageFileType::PushToTalk);
    voice.setFileName(kVoiceFileName);
    QString path;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = FileNamingPattern::generateDownloadedFileName(voice, FileNamingPattern::PushToTalk, 0);
        if (!QFile::exists(path))
            return path;
    }
    return QString();
}

} // namespace

VoiceCapture::VoiceCapture(QObject *parent) : VoiceCapture(std::make_unique<OpenAlCaptureSource>(), parent)
{
}

VoiceCapture::VoiceCapture(std::unique_ptr<CaptureSource> source, QObject *parent)
    : QThread(parent), m_source(std::move(source))
{
}

VoiceCapture::~VoiceCapture()
{
    // Nobody is left to send the recording: it goes like a cancelled one.
    m_cancelled = true;
    m_recording = false;
    wait();
}

void VoiceCapture::startRecording(int sampleRate, int channels, int bitsPerSample, int bitRate)
{
    // The capture thread owns the device, the encoder and the path until it ends.
    m_recording = false;
    wait();
    if (!openDevice(sampleRate, channels, bitsPerSample, bitRate)) {
        m_recording = false;
        m_cancelled = false;
        emit captureError();
        return;
    }
    m_recording = true;
    m_cancelled = false;
    start(QThread::InheritPriority);
}

void VoiceCapture::stopRecording()
{
    m_cancelled = false;
    m_recording = false;
}

void VoiceCapture::cancelRecording()
{
    m_cancelled = true;
    m_recording = false;
}

bool VoiceCapture::openDevice(int sampleRate, int channels, int bitsPerSample, int bitRate)
{
    m_sampleRate = sampleRate >= kLowestRate && sampleRate <= kHighestRate ? sampleRate : kDefaultRate;
    const bool knownChannels = channels == 1 || channels == 2;
    m_channels = knownChannels ? channels : 1;
    m_bitsPerSample = bitsPerSample;
    m_bitRate = bitRate;
    m_bytesPerFrame = qint64(m_channels) * bitsPerSample / 8;
    if (!knownChannels || !VoiceEncoder::takesSampleBits(bitsPerSample)) {
        KLOG(Logger::Warning, QStringLiteral("No capture format for %1 channels of %2 bits")
                                      .arg(channels).arg(bitsPerSample));
        return false;
    }
    if (!m_source->open(m_sampleRate, m_channels, m_bitsPerSample))
        return false;
    m_filePath = newVoiceFilePath();
    if (m_filePath.isEmpty() || !m_encoder.open(m_filePath, m_sampleRate, m_channels, m_bitsPerSample, m_bitRate)) {
        m_source->close();
        return false;
    }
    return true;
}

void VoiceCapture::run()
{
    m_source->start();
    int read = 0;
    while (m_recording && read >= 0) {
        read = drainDevice();
        if (read == 0)
            QThread::msleep(kIdleSleepMs);
    }
    // What the user said just before letting go is still in the device.
    if (read >= 0 && !m_cancelled)
        drainDevice();
    m_source->close();
    m_samples = QByteArray();
    finishRecording();
}

int VoiceCapture::drainDevice()
{
    // A device never holds more than its buffer; a count beyond it is not taken at its word.
    const int frames = qMin(m_source->available(), OpenAlCaptureSource::kBufferFrames);
    if (frames < 0) {
        KLOG(Logger::Warning, QStringLiteral("The capture device failed; the recording ends"));
        return -1;
    }
    if (frames == 0)
        return 0;
    const qint64 bytes = frames * m_bytesPerFrame;
    if (m_samples.size() < bytes)
        m_samples = QByteArray(int(bytes), '\0');
    m_source->read(m_samples.data(), frames);
    encodeChunk(m_samples.constData(), frames);
    return frames;
}

void VoiceCapture::encodeChunk(const char *data, int frames)
{
    // A chunk that fails is lost (the encoder says so on standard error); the recording goes on.
    m_encoder.encode(data, frames);
}

void VoiceCapture::finishRecording()
{
    if (m_cancelled) {
        m_encoder.close();
        // Nothing refers to a cancelled recording.
        QFile::remove(m_filePath);
        return;
    }
    m_encoder.finish();
    qint64 durationMs = 0;
    if (!getAudioFileDuration(m_filePath, durationMs))
        durationMs = 0;
    emit recordFinished(m_filePath, int(durationMs));
}
