/*
 * Records through OpenAL's capture calls, reached through the function table from MediaLibraries.
 * One device handle and a started flag carry the state: open sets the handle, start needs it,
 * available and read serve the running device, and close returns both to their first values, so
 * the object can be opened again.
 */
#include "composer/media/OpenAlCaptureSource.h"

#include "platform/Logger.h"

#include "media/MediaLibraries.h"

namespace {

struct CaptureFormat
{
    int channels;
    int bitsPerSample;
    ALenum format;
};

const CaptureFormat kFormats[] = {
    {1, 8, AL_FORMAT_MONO8},
    {1, 16, AL_FORMAT_MONO16},
    {1, 32, AL_FORMAT_MONO_FLOAT32},
    {2, 8, AL_FORMAT_STEREO8},
    {2, 16, AL_FORMAT_STEREO16},
    {2, 32, AL_FORMAT_STEREO_FLOAT32},
};

// Two channels of 16 bits give AL_FORMAT_STEREO16; a pair without a row, such as one channel of 24
// bits, gives AL_NONE, which open refuses.
ALenum captureFormat(int channels, int bitsPerSample)
{
    for (const CaptureFormat &row : kFormats) {
        if (row.channels == channels && row.bitsPerSample == bitsPerSample)
            return row.format;
    }
    return AL_NONE;
}

} // namespace

OpenAlCaptureSource::~OpenAlCaptureSource()
{
    close();
}

bool OpenAlCaptureSource::open(int sampleRate, int channels, int bitsPerSample)
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    // A second open would otherwise overwrite the handle and leave the former device open for
    // good.
    close();
    const ALenum format = captureFormat(channels, bitsPerSample);
    if (format == AL_NONE || !MediaLibraries::loadOpenAl())
        return false;
    m_device = al.alcCaptureOpenDevice(nullptr, ALCuint(sampleRate), format, kBufferFrames);
    if (!m_device) {
        KLOG(Logger::Warning, QStringLiteral("No capture device for %1 Hz, %2 channels, %3 bits")
                                      .arg(sampleRate).arg(channels).arg(bitsPerSample));
        return false;
    }
    return true;
}

void OpenAlCaptureSource::start()
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (!m_device)
        return;
    al.alcCaptureStart(m_device);
    m_started = true;
}

int OpenAlCaptureSource::available()
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    // alcGetError reports trouble left by an earlier call, and having no device at all also counts
    // as an error here.
    if (!m_device || al.alcGetError(m_device) != ALC_NO_ERROR)
        return -1;
    ALCint frames = 0;
    al.alcGetIntegerv(m_device, ALC_CAPTURE_SAMPLES, 1, &frames);
    return frames;
}

void OpenAlCaptureSource::read(void *buffer, int frames)
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (m_device && frames > 0)
        al.alcCaptureSamples(m_device, buffer, frames);
}

void OpenAlCaptureSource::close()
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (!m_device)
        return;
    if (m_started)
        al.alcCaptureStop(m_device);
    al.alcCaptureCloseDevice(m_device);
    m_device = nullptr;
    m_started = false;
}
