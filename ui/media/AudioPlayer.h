#pragma once

#include "media/AudioFrame.h"
#include "media/AudioStreamer.h"

#include <QMutex>
#include <QThread>
#include <QVector>

#include <atomic>

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

// Plays one media file's sound through OpenAL: owns the decoding thread, queues its frames and
// feeds them from an output thread of its own into one source with three buffers, reporting
// position, audio clock and end of file (time reports and the end through the player's own
// thread). Where no output device opens, the file plays without sound at the sound's own pace,
// so that a video still moves and a player still ends, and a toast says so once per file.
// Each media controller holds one for its whole life and reuses it for every file; the object
// lives on the GUI thread.
class AudioPlayer : public QThread
{
    Q_OBJECT
public:
    static constexpr int kBufferCount = 3;
    // Frames asked of the decoder at a time, and the queue length at which they are asked.
    static constexpr int kGrantFrames = 500;

    explicit AudioPlayer(QObject *parent = nullptr);
    ~AudioPlayer() override;

    // Opens the default output and the file and starts both threads; false, with nothing left
    // open, when the file cannot be opened (no output device plays it without sound). A player
    // still playing is stopped first.
    bool setFilePath(QString path);
    // Whether the file plays without sound, for want of an output device.
    bool isSilent() const { return m_silent; }

    // The toast's translation key when no output device opens.
    static const char kNoDeviceToast[];

signals:
    // Grants the decoder more frames. Internal.
    void readAudioFrame(int num);
    // Asks the decoder to seek (a direct call on the caller's thread). Internal.
    void setStreamSeek(double pos);
    // Duration and position in seconds.
    void timeUpdate(double duration, double pos);
    void endOfFile();
    // The presentation time in seconds of the frame just handed to the output.
    void updateAudioClock(double);
    // The output thread's reports on their way to the player's thread, where stop drops those
    // of the file it ends. Internal.
    void outputTimeUpdate(double duration, double pos);
    void outputEndOfFile();

public slots:
    // Ends playback and releases the file and the output; harmless when nothing plays. What
    // the file's threads sent that has not arrived yet (batches, time reports, its end) is
    // dropped, so none of it reaches the next file. On the player's thread.
    void stop();
    // A batch from the decoder. Internal.
    void audioFrameRead(QList<AudioFrame> list);
    // The gain of the current source; every file starts at 1.0.
    void setVolume(float vol);
    void setSeek(double pos);
    void pause();
    void unPause();

protected:
    void run() override;

private:
    enum class FillResult { Waiting, Started, Failed };

    bool openOutput();
    void releaseOutput();
    // The output loop without a device: each frame takes its own length of time.
    void runSilently();
    // The next frame to play, its clock and time reported; false when none is there yet, or
    // the end came (reported, and the player paused).
    bool handOnFrame(AudioFrame &frame);
    FillResult firstFill();
    // A buffer ready to be filled: one never queued yet, or one the source has played.
    bool bufferAvailable() const;
    unsigned takeBuffer();
    // Takes the oldest frame and advances the position by its duration; asks the decoder for
    // more when the queue runs low. False when the queue is empty.
    bool takeFrame(AudioFrame &frame, double &position);
    void requestFrames();

    double m_duration = 0;
    AudioStreamer m_streamer;
    ALCdevice *m_device = nullptr;
    ALCcontext *m_context = nullptr;
    unsigned m_source = 0;
    unsigned m_buffers[kBufferCount] = {};
    // Buffers not queued on the source yet, and the length of the last frame queued; output
    // thread.
    QVector<unsigned> m_freeBuffers;
    unsigned long m_lastFrameMs = 0;

    QMutex m_queueLock;
    // Guarded by the queue lock.
    QList<AudioFrame> m_frameQueue;
    double m_position = 0;
    int m_staleUpTo = 0;

    int m_sampleRate = 0;
    // Set before the output thread starts, read by it.
    bool m_silent = false;
    std::atomic<bool> m_playing{false};
    bool m_started = false;
    std::atomic<bool> m_paused{false};
    // A grant is on its way to the decoder: no second one is sent before it arrives.
    std::atomic<bool> m_grantOutstanding{false};
};
