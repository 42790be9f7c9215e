// The composer's media work: records 30 seconds from a tone-feeding capture source (the
// microphone's stand-in) and prints the share of one core the process used meanwhile and the
// time from the release to recordFinished; then probes a 60-second 1080p H.264 video (made by
// the ffmpeg command) and grabs its middle picture, as the GUI thread does when a video is
// attached.
#include "BenchSupport.h"
#include "ToneCaptureSource.h"
#include "composer/media/VoiceCapture.h"
#include "media/VideoProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRecordSeconds = 30;
constexpr int kShortRecordings = 5;
constexpr int kProbeRuns = 20;
constexpr int kGrabRuns = 5;
constexpr double kAimCoreShare = 0.05;
constexpr double kAimFinishMs = 300;
constexpr double kAimProbeMs = 30;
constexpr double kAimGrabMs = 150;

// 60 s of 1080p at 25 frames a second with a key frame every 48 pictures: the middle lies 30
// pictures after one, as in a phone's video with key frames about two seconds apart.
bool makeVideo(const QString &path)
{
    return makeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=duration=60:size=1920x1080:rate=25", "-c:v", "libx264",
                           "-preset", "veryfast", "-g", "48", "-pix_fmt", "yuv420p"},
                          path);
}

struct Recording
{
    double coreShare = -1;
    double finishMs = -1;
};

// Records for `seconds`; the core share is measured after the first second.
Recording record(VoiceCapture &capture, int seconds)
{
    Recording result;
    QEventLoop loop;
    QElapsedTimer sinceRelease;
    QObject::connect(&capture, &VoiceCapture::recordFinished, &loop, [&] {
        result.finishMs = sinceRelease.nsecsElapsed() / 1e6;
        loop.quit();
    });
    capture.startRecording(44100, 1, 16, 64000);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot((seconds - 1) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    result.coreShare = (processCpuSeconds() - cpuBefore) / (clock.nsecsElapsed() / 1e9);
    sinceRelease.start();
    capture.stopRecording();
    loop.exec();
    QObject::disconnect(&capture, &VoiceCapture::recordFinished, &loop, nullptr);
    return result;
}

// Mean milliseconds of `runs` calls.
template <typename Call>
double meanMs(int runs, Call call)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i)
        call();
    return clock.nsecsElapsed() / 1e6 / runs;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    // The recordings go to a data folder of their own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    VoiceCapture capture(std::make_unique<ToneCaptureSource>());
    const Recording longOne = record(capture, kRecordSeconds);
    out << "recording " << kRecordSeconds << " s: " << longOne.coreShare * 100 << " % of one core (aim: under "
        << kAimCoreShare * 100 << " %; " << longOne.coreShare / kAimCoreShare << " of the aim)\n";
    double worstFinish = longOne.finishMs;
    for (int i = 0; i < kShortRecordings; ++i)
        worstFinish = std::max(worstFinish, record(capture, 2).finishMs);
    out << "release to recordFinished: " << longOne.finishMs << " ms after " << kRecordSeconds
        << " s, worst of " << kShortRecordings + 1 << " recordings " << worstFinish << " ms (aim: under " << kAimFinishMs
        << " ms; " << worstFinish / kAimFinishMs << " of the aim)\n";
    out.flush();

    const QString video = folder.filePath(QStringLiteral("sixty-seconds.mp4"));
    if (!makeVideo(video)) {
        out << "cannot make the video with ffmpeg\n";
        return 1;
    }
    VideoFileInfo info;
    bool probed = true;
    const double probeMs = meanMs(kProbeRuns, [&] { probed = getVideoFileInfo(video, &info) && probed; });
    out << "probe of a 60 s 1080p H.264 file: " << probeMs << " ms (aim: under " << kAimProbeMs << " ms; "
        << probeMs / kAimProbeMs << " of the aim)\n";
    QImage picture;
    bool grabbed = true;
    const double cpuBefore = processCpuSeconds();
    const double grabMs = meanMs(kGrabRuns, [&] { grabbed = getVideoThumbnail(info, &picture) && grabbed; });
    const double grabCpuMs = (processCpuSeconds() - cpuBefore) * 1000 / kGrabRuns;
    out << "middle picture of it: " << grabMs << " ms, " << grabCpuMs << " ms of processor time on all threads (aim: under "
        << kAimGrabMs << " ms; " << grabMs / kAimGrabMs << " of the aim)\n";
    return probed && grabbed && longOne.finishMs >= 0 ? 0 : 1;
}
