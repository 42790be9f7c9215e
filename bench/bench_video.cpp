// Decodes and converts a 1080p30 H.264 clip (made by the ffmpeg command) through the video
// decoding thread as fast as it goes and prints its speed against real time; then plays it
// paced against the audio clock of the sound played through OpenAL Soft's null back end and
// prints the share of late pictures and the largest offset between picture and sound. Run it
// as `taskset -c 0,1 build-release/bench/bench_video` for the figures on two cores.
#include "media/AudioPlayer.h"
#include "media/VideoStreamer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

constexpr int kFileSeconds = 20;
constexpr int kFps = 30;
constexpr int kPlaySeconds = 15;
// The first half second is start-up: the sound's first buffers and the decoder's first frames.
constexpr double kWarmUpSeconds = 0.5;
constexpr double kAimRealTimeRatio = 2.0;
constexpr double kAimLateShare = 0.01;
constexpr double kAimOffsetSeconds = 0.040;
// A picture shown more than one frame interval after its time is late.
constexpr double kLateSeconds = 1.0 / kFps;
// How far back the reference for where the sound was looks for its best clock report.
constexpr qint64 kReferenceWindowNanos = 1000LL * 1000 * 1000;

bool makeClip(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc=size=1920x1080:rate=%1:duration=%2").arg(kFps).arg(kFileSeconds), "-f",
                  "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(kFileSeconds), "-c:v",
                  "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

// Seconds of video decoded and converted per second of wall time.
double decodeRatio(const QString &path, QTextStream &out)
{
    VideoStreamer streamer;
    double fps = 0;
    if (!streamer.openFile(path, &fps))
        return 0;
    const int expected = kFileSeconds * kFps;
    std::atomic<int> frames{0};
    QEventLoop loop;
    QObject::connect(
        &streamer, &VideoStreamer::newFrame, &loop,
        [&](const QPixmap &) {
            if (++frames == expected)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // The sound is far ahead: no picture waits.
    streamer.updateAudioClock(1e9);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    streamer.start(QThread::HighestPriority);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    streamer.stop();
    streamer.wait();
    out << "decode: " << frames << " pictures of 1920x1080 at " << fps << " fps in " << seconds << " s ("
        << frames / seconds << " pictures a second)\n";
    return frames / double(fps) / seconds;
}

struct Pacing {
    int pictures = 0;
    int late = 0;
    double largestOffset = 0;
};

// When something happened, on the run's own monotonic clock.
struct Stamped {
    double value = 0;
    qint64 atNanos = 0;
};

// Where the sound truly was at `atNanos`. The device plays at the wall clock's rate, and each
// report of its clock comes when it finished a buffer, late by a varying amount: of the
// reports of the second before and the second after, the one that came least late places the
// sound best (the loop itself can only look back; a second each way, so that a stall of the
// sound moves the reference within a second).
double heardAt(const std::vector<Stamped> &reports, qint64 atNanos)
{
    double heard = -1;
    for (const Stamped &report : reports) {
        const qint64 since = atNanos - report.atNanos;
        if (std::abs(since) <= kReferenceWindowNanos)
            heard = std::max(heard, report.value + double(since) / 1e9);
    }
    return heard;
}

// Plays the clip for kPlaySeconds as the video player does, noting when each picture is
// handed on and when each audio clock comes; afterwards compares each picture's time with
// where the sound was at that moment.
Pacing pacedPlayback(const QString &path)
{
    AudioPlayer sound;
    VideoStreamer streamer;
    QElapsedTimer wall;
    wall.start();
    QMutex lock;
    std::vector<Stamped> reports;
    std::vector<Stamped> pictures;
    reports.reserve(4096);
    pictures.reserve(1024);
    QObject::connect(&sound, &AudioPlayer::updateAudioClock, &streamer, &VideoStreamer::updateAudioClock,
                     Qt::DirectConnection);
    QObject::connect(
        &sound, &AudioPlayer::updateAudioClock, &streamer,
        [&](double clock) {
            QMutexLocker locker(&lock);
            reports.push_back({clock, wall.nsecsElapsed()});
        },
        Qt::DirectConnection);
    QObject::connect(
        &streamer, &VideoStreamer::newFrame, &streamer,
        [&](const QPixmap &) {
            QMutexLocker locker(&lock);
            pictures.push_back({double(pictures.size()) / kFps, wall.nsecsElapsed()});
        },
        Qt::DirectConnection);
    Pacing pacing;
    double fps = 0;
    if (!streamer.openFile(path, &fps) || !sound.setFilePath(path))
        return pacing;
    streamer.start(QThread::HighestPriority);
    QEventLoop loop;
    QTimer::singleShot(kPlaySeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    streamer.stop();
    streamer.wait();
    sound.stop();
    for (const Stamped &picture : pictures) {
        const double heard = heardAt(reports, picture.atNanos);
        if (picture.value < kWarmUpSeconds || heard < 0)
            continue;
        const double offset = picture.value - heard;
        ++pacing.pictures;
        if (offset < -kLateSeconds)
            ++pacing.late;
        pacing.largestOffset = std::max(pacing.largestOffset, std::fabs(offset));
    }
    return pacing;
}

} // namespace

int main(int argc, char *argv[])
{
    // No sound card and no screen needed.
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip-1080p30.mp4"));
    if (!makeClip(path)) {
        out << "cannot make the clip with ffmpeg\n";
        return 1;
    }
    out << "pictures made on the decoding thread: " << (VideoStreamer::pixmapsOffGuiThread() ? "yes" : "no") << "\n";
    const double ratio = decodeRatio(path, out);
    out << "decode and convert: " << ratio << "x real time (aim: at least " << kAimRealTimeRatio << "x; "
        << "ratio " << (ratio > 0 ? kAimRealTimeRatio / ratio : 0) << ", above 1 is worse)\n";
    out.flush();
    const Pacing pacing = pacedPlayback(path);
    const double lateShare = pacing.pictures ? double(pacing.late) / pacing.pictures : 1.0;
    out << "paced playback of " << kPlaySeconds << " s: " << pacing.pictures << " pictures, " << lateShare * 100
        << " % late (aim: under " << kAimLateShare * 100 << " %), largest offset " << pacing.largestOffset * 1000
        << " ms (aim: within " << kAimOffsetSeconds * 1000 << " ms; " << pacing.largestOffset / kAimOffsetSeconds
        << " of the aim)\n";
    return ratio > 0 && pacing.pictures > 0 ? 0 : 1;
}
