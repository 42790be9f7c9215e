// Decodes a 10-minute mp3 (made by the ffmpeg command) through the audio decoding thread with
// grants as fast as it can use them and prints its speed against real time; then plays 30
// seconds of it through OpenAL Soft's null back end and prints the share of one core the
// process used meanwhile.
#include "BenchSupport.h"
#include "media/AudioPlayer.h"
#include "media/AudioStreamer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kFileSeconds = 600;
constexpr int kPlaySeconds = 30;
constexpr double kAimRealTimeRatio = 100.0;
constexpr double kAimCoreShare = 0.03;

bool makeMp3(const QString &path)
{
    return makeWithFfmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(kFileSeconds),
                           "-b:a", "128k"},
                          path);
}

// Seconds of audio decoded per second of wall time.
double decodeRatio(const QString &path, QTextStream &out)
{
    AudioStreamer streamer;
    int sampleRate = 0;
    double duration = 0;
    if (!streamer.openFile(path, sampleRate, duration))
        return 0;
    QEventLoop loop;
    double decoded = 0;
    QObject::connect(&streamer, &AudioStreamer::audioFrameRead, &loop, [&](const QList<AudioFrame> &batch) {
        for (const AudioFrame &frame : batch) {
            decoded += frame.duration();
            if (frame.eof())
                loop.quit();
        }
        streamer.readAudioFrame(AudioStreamer::kMaxCredit);
    });
    QElapsedTimer clock;
    clock.start();
    streamer.start();
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    streamer.stopStream();
    streamer.wait();
    streamer.closeFile();
    out << "decode: " << decoded << " s of audio at " << sampleRate << " Hz in " << seconds << " s\n";
    return decoded / seconds;
}

// The share of one core the process uses while the file plays.
double playingShare(const QString &path)
{
    AudioPlayer player;
    if (!player.setFilePath(path))
        return -1;
    QEventLoop loop;
    // The first second fills the queue; the measure starts after it.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(kPlaySeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double share = (processCpuSeconds() - cpuBefore) / (clock.nsecsElapsed() / 1e9);
    player.stop();
    return share;
}

} // namespace

int main(int argc, char *argv[])
{
    // No sound card needed: OpenAL Soft mixes into nothing, in real time.
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ten-minutes.mp3"));
    if (!makeMp3(path)) {
        out << "cannot make the mp3 with ffmpeg\n";
        return 1;
    }
    const double ratio = decodeRatio(path, out);
    out << "decode speed: " << ratio << "x real time (aim: at least " << kAimRealTimeRatio << "x; "
        << "ratio " << (ratio > 0 ? kAimRealTimeRatio / ratio : 0) << ", above 1 is worse)\n";
    out.flush();
    const double share = playingShare(path);
    out << "playing " << kPlaySeconds << " s: " << share * 100 << " % of one core (aim: under "
        << kAimCoreShare * 100 << " %, ratio " << share / kAimCoreShare << ")\n";
    return ratio > 0 && share >= 0 ? 0 : 1;
}
