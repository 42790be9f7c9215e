/*
 * Moves decoded frames from the streamer through a locked queue into OpenAL buffers, or paces them
 * by a clock when no device opens. setFilePath opens output and file, resets the shared state and
 * starts both threads; run then primes the source with firstFill and refills it one buffer at a
 * time. takeFrame asks for more frames as the queue runs low, and batches come back through
 * audioFrameRead. Queue, position and stale mark are shared under m_queueLock, and the OpenAL
 * handles are released only while neither thread runs.
 */
#include "media/AudioPlayer.h"

#include "kit/ToastMessage.h"
#include "media/MediaLibraries.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// How long the output loop waits before it looks again for a frame, and while it is paused.
constexpr unsigned long kWaitMs = 1;
constexpr unsigned long kPausedWaitMs = 100;
// While the source has every buffer, it looks again after a quarter of a frame's sound, between
// these bounds: three frames queued leave ample time, and the thread does not wake every
// millisecond for nothing.
constexpr unsigned long kLongestBufferWaitMs = 5;

} // namespace

const char AudioPlayer::kNoDeviceToast[] = QT_TRANSLATE_NOOP("ToastMessage", "_noAudioDevice");

AudioPlayer::AudioPlayer(QObject *parent) : QThread(parent)
{
    // The seek reaches the decoder on the caller's thread, so the frames it makes stale are
    // known before the frame-queue lock is released.
    connect(this, &AudioPlayer::setStreamSeek, &m_streamer, &AudioStreamer::setStreamSeek, Qt::DirectConnection);
    connect(&m_streamer, &AudioStreamer::audioFrameRead, this, &AudioPlayer::audioFrameRead);
    connect(this, &AudioPlayer::readAudioFrame, &m_streamer, &AudioStreamer::readAudioFrame);
    // Sent from the output thread, a grant arrives on the player's thread, and the flag is cleared
    // there. Until then the output loop, which may poll an empty queue every millisecond, cannot
    // pile up further grants.
    connect(this, &AudioPlayer::readAudioFrame, this, [this] { m_grantOutstanding = false; });
    connect(this, &AudioPlayer::outputTimeUpdate, this, &AudioPlayer::timeUpdate, Qt::QueuedConnection);
    connect(this, &AudioPlayer::outputEndOfFile, this, &AudioPlayer::endOfFile, Qt::QueuedConnection);
}

AudioPlayer::~AudioPlayer()
{
    stop();
}

bool AudioPlayer::setFilePath(QString path)
{
    // The output thread may have ended by itself after an OpenAL error with m_playing still set,
    // so either thread or the flag is reason enough for a full stop.
    if (m_playing || isRunning() || m_streamer.isRunning())
        stop();
    m_silent = !openOutput();
    if (m_silent)
        KLOG(Logger::Warning, QStringLiteral("no audio output device: playing without sound"));
    m_duration = 0;
    int sampleRate = 0;
    double duration = 0;
    if (!m_streamer.openFile(path, sampleRate, duration)) {
        KLOG(Logger::Warning, QStringLiteral("Could not init audio stream in %1").arg(path));
        releaseOutput();
        return false;
    }
    m_sampleRate = sampleRate;
    m_duration = duration;
    {
        QMutexLocker lock(&m_queueLock);
        m_frameQueue.clear();
        m_position = 0;
        m_staleUpTo = 0;
    }
    m_started = false;
    // stop drops posted calls, and the one that clears this flag may be among them. Left set, it
    // would keep requestFrames silent for the whole new file.
    m_grantOutstanding = false;
    m_freeBuffers.clear();
    m_lastFrameMs = 0;
    for (unsigned buffer : m_buffers)
        m_freeBuffers.append(buffer);
    qRegisterMetaType<QList<AudioFrame>>("QList<AudioFrame>");
    m_streamer.start(QThread::HighestPriority);
    // Must be set before the output thread starts, since run returns as soon as it finds the flag
    // false.
    m_playing = true;
    start(QThread::HighestPriority);
    if (m_silent)
        ToastMessage::instance()->showToastMessage(kNoDeviceToast);
    return true;
}

bool AudioPlayer::openOutput()
{
    if (!MediaLibraries::loadOpenAl())
        return false;
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    m_device = al.alcOpenDevice(nullptr);
    if (!m_device)
        return false;
    m_context = al.alcCreateContext(m_device, nullptr);
    if (!m_context || !al.alcMakeContextCurrent(m_context)) {
        releaseOutput();
        return false;
    }
    // Clears any earlier error, so that the check below speaks only for the two calls that
    // generate the buffers and the source.
    al.alGetError();
    al.alGenBuffers(kBufferCount, m_buffers);
    al.alGenSources(1, &m_source);
    if (al.alGetError() != AL_NO_ERROR) {
        releaseOutput();
        return false;
    }
    return true;
}

// Each handle is tested and zeroed, so this also clears a half-opened output and may be called
// twice. The source goes first because OpenAL refuses to delete buffers still queued on one, and
// the context must go before its device.
void AudioPlayer::releaseOutput()
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (m_source) {
        al.alSourceStop(m_source);
        al.alDeleteSources(1, &m_source);
        m_source = 0;
    }
    if (m_buffers[0]) {
        al.alDeleteBuffers(kBufferCount, m_buffers);
        for (unsigned &buffer : m_buffers)
            buffer = 0;
    }
    if (m_context) {
        al.alcMakeContextCurrent(nullptr);
        al.alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device) {
        al.alcCloseDevice(m_device);
        m_device = nullptr;
    }
}

void AudioPlayer::stop()
{
    m_playing = false;
    // A paused output loop looks at its flags only every 100 ms, and a paused decoder does not
    // end, so both are released before they are waited for.
    unPause();
    m_streamer.stopStream();
    wait();
    // The output thread pauses the decoder when the end of the file comes out, and it may have
    // done so after the pause was cleared above; a paused decoder never ends. Nothing pauses it
    // once the output thread is gone.
    unPause();
    m_streamer.wait();
    m_streamer.closeFile();
    // Both threads have ended, so nothing more can be posted behind this call.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_sampleRate = 0;
    m_started = false;
    {
        QMutexLocker lock(&m_queueLock);
        m_position = 0;
        m_frameQueue.clear();
        m_staleUpTo = 0;
    }
    releaseOutput();
    m_freeBuffers.clear();
    KLOG(Logger::Debug, QStringLiteral("stoped"));
}

void AudioPlayer::audioFrameRead(QList<AudioFrame> list)
{
    if (!m_playing)
        return;
    QMutexLocker lock(&m_queueLock);
    for (const AudioFrame &frame : qAsConst(list)) {
        // With a stale mark of 240, a late batch numbered 238 to 243 adds only 241 to 243. A mark
        // of 0 lets every frame in, as numbering starts at 1.
        if (frame.index() > m_staleUpTo)
            m_frameQueue.append(frame);
    }
}

void AudioPlayer::setVolume(float vol)
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (m_source)
        al.alSourcef(m_source, AL_GAIN, vol);
}

void AudioPlayer::setSeek(double pos)
{
    if (!m_playing)
        return;
    {
        // Held across the clearing, the seek and the new mark, so that no frame from before the
        // seek can slip into the emptied queue.
        QMutexLocker lock(&m_queueLock);
        m_frameQueue.clear();
        m_position = pos;
        emit setStreamSeek(pos);
        m_staleUpTo = m_streamer.lastIndexBeforeSeek();
    }
    emit timeUpdate(m_duration, pos);
}

// Only the feeding and the decoder are held; the source is not paused, so the frames already
// queued on it, three at most, play out.
void AudioPlayer::pause()
{
    m_paused = true;
    m_streamer.setPaused(true);
}

void AudioPlayer::unPause()
{
    m_paused = false;
    m_streamer.setPaused(false);
}

void AudioPlayer::run()
{
    if (m_silent) {
        runSilently();
        return;
    }
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    for (;;) {
        if (!m_playing) {
            KLOG(Logger::Debug, QStringLiteral("ended"));
            return;
        }
        while (m_paused && m_playing)
            msleep(kPausedWaitMs);
        if (!m_playing)
            continue;
        if (!m_started) {
            const FillResult fill = firstFill();
            if (fill == FillResult::Failed)
                return;
            if (fill == FillResult::Waiting)
                msleep(kWaitMs);
            continue;
        }
        if (!bufferAvailable()) {
            // A 12 ms frame gives a wait of 3 ms, a 40 ms frame is cut from 10 to 5, and a 2 ms
            // frame is raised from 0 to 1.
            msleep(std::clamp<unsigned long>(m_lastFrameMs / 4, kWaitMs, kLongestBufferWaitMs));
            continue;
        }
        AudioFrame frame;
        // The frame is fetched before the buffer: a buffer taken first would be lost to the
        // rotation whenever no frame is there.
        if (!handOnFrame(frame))
            continue;
        m_lastFrameMs = static_cast<unsigned long>(frame.duration() * 1000);
        const ALuint buffer = takeBuffer();
        al.alBufferData(buffer, AL_FORMAT_STEREO16, frame.data().constData(), frame.data().size(), m_sampleRate);
        if (al.alGetError() != AL_NO_ERROR) {
            KLOG(Logger::Warning, QStringLiteral("Error Buffer :("));
            return;
        }
        al.alSourceQueueBuffers(m_source, 1, &buffer);
        if (al.alGetError() != AL_NO_ERROR) {
            KLOG(Logger::Warning, QStringLiteral("Error buffering :("));
            return;
        }
        // The source stops when it runs dry (after a pause or a slow decoder).
        ALint state = 0;
        al.alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            al.alSourcePlay(m_source);
    }
}

void AudioPlayer::runSilently()
{
    // The sound handed on since `clock` started, in seconds: the next frame waits until
    // the clock has caught up with it, as a device would play it.
    QElapsedTimer clock;
    clock.start();
    double handed = 0;
    for (;;) {
        if (!m_playing)
            return;
        if (m_paused) {
            while (m_paused && m_playing)
                msleep(kPausedWaitMs);
            // Time spent paused must not count as played, or the frames after it would be handed
            // on in a rush.
            clock.restart();
            handed = 0;
            continue;
        }
        AudioFrame frame;
        if (!handOnFrame(frame))
            continue;
        handed += frame.duration();
        // Measured against the running total, so late wake-ups do not add up: with 60 ms handed on
        // and 45 ms elapsed it sleeps 15 ms. After a decoder delay the result is negative and
        // frames follow without a wait until the total has caught up.
        const qint64 due = qint64(handed * 1000) - clock.elapsed();
        if (due > 0)
            msleep(static_cast<unsigned long>(due));
    }
}

bool AudioPlayer::handOnFrame(AudioFrame &frame)
{
    double position = 0;
    if (!takeFrame(frame, position)) {
        msleep(kWaitMs);
        return false;
    }
    if (frame.eof()) {
        KLOG(Logger::Debug, QStringLiteral("EOF"));
        emit outputEndOfFile();
        // The loop idles instead of ending, so a seek followed by unPause can play the same file
        // again.
        pause();
        return false;
    }
    emit updateAudioClock(frame.pts());
    emit outputTimeUpdate(m_duration, position);
    return true;
}

// Starts the source once three frames are queued or the end marker is. A file of two frames and a
// marker fills two buffers, leaves the third free and reports its end at once.
AudioPlayer::FillResult AudioPlayer::firstFill()
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    {
        // A short file starts with what it has once its end is known.
        QMutexLocker lock(&m_queueLock);
        bool ready = m_frameQueue.size() >= kBufferCount;
        for (int i = 0; !ready && i < m_frameQueue.size(); ++i)
            ready = m_frameQueue.at(i).eof();
        if (!ready)
            return FillResult::Waiting;
    }
    int filled = 0;
    bool ended = false;
    while (filled < kBufferCount) {
        AudioFrame frame;
        double position = 0;
        // A seek may have emptied the queue since it was counted. Playback still counts as started
        // then, and run fills the free buffers one by one.
        if (!takeFrame(frame, position))
            break;
        if (frame.eof()) {
            ended = true;
            break;
        }
        emit updateAudioClock(frame.pts());
        m_lastFrameMs = static_cast<unsigned long>(frame.duration() * 1000);
        al.alBufferData(m_freeBuffers.at(filled), AL_FORMAT_STEREO16, frame.data().constData(), frame.data().size(),
                     m_sampleRate);
        if (al.alGetError() != AL_NO_ERROR)
            KLOG(Logger::Warning, QStringLiteral("Error Buffer :("));
        ++filled;
    }
    if (filled > 0) {
        al.alSourceQueueBuffers(m_source, filled, m_freeBuffers.constData());
        al.alSourcePlay(m_source);
        if (al.alGetError() != AL_NO_ERROR) {
            KLOG(Logger::Warning, QStringLiteral("Error starting."));
            return FillResult::Failed;
        }
        m_freeBuffers.erase(m_freeBuffers.begin(), m_freeBuffers.begin() + filled);
    }
    KLOG(Logger::Debug, QStringLiteral("Playing.."));
    m_started = true;
    if (ended) {
        KLOG(Logger::Debug, QStringLiteral("EOF"));
        emit outputEndOfFile();
        pause();
    }
    return FillResult::Started;
}

bool AudioPlayer::bufferAvailable() const
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (!m_freeBuffers.isEmpty())
        return true;
    ALint processed = 0;
    al.alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    return processed > 0;
}

// Call only after bufferAvailable returned true; otherwise there may be no played buffer to
// unqueue, and the result stays 0.
unsigned AudioPlayer::takeBuffer()
{
    const MediaLibraries::OpenAlApi &al = MediaLibraries::openAl();
    if (!m_freeBuffers.isEmpty())
        return m_freeBuffers.takeFirst();
    ALuint buffer = 0;
    al.alSourceUnqueueBuffers(m_source, 1, &buffer);
    return buffer;
}

bool AudioPlayer::takeFrame(AudioFrame &frame, double &position)
{
    // Stays -1 when the queue is empty, which both triggers a request and makes the result false;
    // 0 means that the last frame was taken.
    int remaining = -1;
    {
        QMutexLocker lock(&m_queueLock);
        if (!m_frameQueue.isEmpty()) {
            frame = m_frameQueue.takeFirst();
            m_position += frame.duration();
            position = m_position;
            remaining = m_frameQueue.size();
        }
    }
    if (remaining <= kGrantFrames)
        requestFrames();
    return remaining >= 0;
}

void AudioPlayer::requestFrames()
{
    // Testing and setting in one step lets a single grant travel at a time. The flag covers its
    // delivery, not the decoding, so another may follow while the queue is still short.
    if (!m_grantOutstanding.exchange(true))
        emit readAudioFrame(kGrantFrames);
}
