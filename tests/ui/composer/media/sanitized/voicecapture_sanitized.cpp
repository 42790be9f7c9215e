// The voice capture's thread hand-overs under ThreadSanitizer: a press while the last
// recording's thread is still finishing its file, and the capture destroyed during a hold. A
// data race ends the run (exit code 66); a wrong outcome fails it (exit code 1). A plain
// program rather than a QtTest one: the test library's own watchdog thread is not built for
// ThreadSanitizer.
#include "ToneCaptureSource.h"
#include "composer/media/VoiceCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr qint64 kTimeoutMs = 60000;

int fail(const char *why)
{
    std::fprintf(stderr, "FAIL: %s\n", why);
    return 1;
}

// The files reported, taken on the capture thread into standard containers: a queued
// hand-over, or Qt's shared containers, would go through code ThreadSanitizer cannot see.
class Reports
{
public:
    void add(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_files.push_back(path.toStdString());
    }
    std::vector<std::string> files() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_files;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_files;
};

// Runs the event loop until `done` holds or the time is up.
template <typename Condition>
bool waitFor(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Reports reports;
    auto source = std::make_unique<ToneCaptureSource>();
    ToneCaptureSource *tone = source.get();
    auto *capture = new VoiceCapture(std::move(source));
    QObject::connect(capture, &VoiceCapture::recordFinished, &application,
                     [&reports](const QString &path, int) { reports.add(path); }, Qt::DirectConnection);

    for (int recording = 0; recording < 3; ++recording) {
        capture->startRecording(44100, 1, 16, 64000);
        if (!waitFor([tone] { return tone->deliveredFrames() >= 4410; }))
            return fail("the recording took no samples");
        // The next press comes while this thread still finishes the file.
        capture->stopRecording();
    }
    if (!waitFor([&reports] { return reports.files().size() == 3; }))
        return fail("not every recording was reported");

    capture->startRecording(44100, 1, 16, 64000);
    if (!waitFor([tone] { return tone->deliveredFrames() >= 4410; }))
        return fail("the held recording took no samples");
    const QString held = capture->filePath();
    delete capture;
    QCoreApplication::processEvents();
    const std::vector<std::string> files = reports.files();
    if (files.size() != 3 || QFile::exists(held))
        return fail("the recording held at destruction was kept");
    for (const std::string &path : files) {
        if (!QFile::exists(QString::fromStdString(path)))
            return fail("a reported file is missing");
    }
    return 0;
}
