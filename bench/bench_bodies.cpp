// The file bodies under a media-heavy chat: ten 12-megapixel JPEGs arriving at picture
// bodies while a 1 ms timer on the GUI thread measures its longest stall (aim: none over
// 16 ms, the pictures are decoded and scaled on the pool); a scripted scroll past 50 silent
// videos, counting the decoders open and the process size after they have left the view
// (aim: only those on screen and those left under 2000 ms ago hold one, memory back near
// where it started); and 500 bodies following uploads while one upload reports its
// progress (aim: each report handled within 1 ms). Prints each figure, its aim and the ratio.
#include "BenchSupport.h"
#include "bubbles/OtherFileWidget.h"
#include "bubbles/PTTWidget.h"
#include "bubbles/Thumbnail.h"
#include "files/FileManager.h"
#include "files/UploadManager.h"
#include "media/GifPlayer.h"
#include "model/message/MessageEnums.h"
#include "platform/HeapReturn.h"
#include "support/MediaFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

constexpr int kPictures = 10;
constexpr double kStallAimMs = 16;
constexpr int kVideos = 50;
constexpr int kVisibleAtOnce = 3;
constexpr int kScrollStepMs = 80;
// What a repeated scroll may add to the process and still count as flat.
constexpr qint64 kFlatGrowthKb = 4096;
constexpr int kListeners = 500;
constexpr int kReports = 200;
constexpr double kReportAimMs = 1;

QByteArray photoJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x / 16 + noise) & 255, (y / 12 + noise) & 255, ((x + y) / 28) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Runs the event loop until done() or the time is up; the longest gap between two ticks of
// a 1 ms timer is the longest the interface could not answer.
template <typename Done>
double longestStallMs(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    ticker.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(longest) / 1e6;
}

FileMessage pictureMessage(int n)
{
    FileMessage message;
    message.setFileType(MessageFileType::Image);
    message.setFileSize(3000000);
    message.setImageWidth(4000);
    message.setImageHeight(3000);
    message.setFileId(QStringLiteral("bench-picture-%1.jpg").arg(n));
    return message;
}

void benchPictures(QTextStream &out)
{
    const QByteArray jpeg = photoJpeg();
    std::vector<std::unique_ptr<Thumbnail>> bodies;
    for (int i = 0; i < kPictures; ++i) {
        bodies.push_back(std::make_unique<Thumbnail>(nullptr, 0, UploadRequest()));
        bodies.back()->setFileMessage(pictureMessage(i));
    }
    int arrived = 0;
    // One file arrives every 20 ms, as a download queue hands them out.
    QTimer arrivals;
    arrivals.setInterval(20);
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        if (arrived < kPictures)
            bodies[std::size_t(arrived++)]->downloadFinishedFile(jpeg);
    });
    arrivals.start();
    QElapsedTimer elapsed;
    elapsed.start();
    const double stall = longestStallMs(
        [&] {
            if (arrived < kPictures)
                return false;
            for (const auto &body : bodies) {
                if (body->imageLabel()->pixmap(Qt::ReturnByValue).isNull())
                    return false;
            }
            return true;
        },
        60000);
    out << QStringLiteral("ten 12-megapixel JPEGs shown in %1 ms; longest GUI stall %2 ms (aim %3 ms, ratio %4)\n")
               .arg(elapsed.elapsed()).arg(stall, 0, 'f', 1).arg(kStallAimMs).arg(stall / kStallAimMs, 0, 'f', 2);
}

void benchSilentVideos(QTextStream &out, const MediaFixtures &media)
{
    const QString clip = media.make(QStringLiteral("silent.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=20:size=320x240:rate=25",
                                                                  "-c:v", "mpeg4"});
    if (clip.isEmpty()) {
        out << "silent videos: ffmpeg could not make the clip\n";
        return;
    }
    std::vector<std::unique_ptr<Thumbnail>> bodies;
    for (int i = 0; i < kVideos; ++i) {
        // Each message points at a file the file database already holds.
        const QString url = QStringLiteral("https://files.invalid/bench-video-%1.mp4").arg(i);
        const QString copy = media.folder() + QStringLiteral("/video-%1.mp4").arg(i);
        QFile::copy(clip, copy);
        QMetaObject::invokeMethod(FileManager::instance(), [url, copy] {
            FileManager::instance()->addUploadedFileToFileDB(url, copy);
        });
        FileMessage message;
        message.setFileType(MessageFileType::Video);
        message.setFileSize(QFileInfo(copy).size());
        message.setFileUrl(url);
        message.setFileId(QStringLiteral("bench-video-%1.mp4").arg(i));
        bodies.push_back(std::make_unique<Thumbnail>(nullptr, 0, UploadRequest()));
        bodies.back()->setFileMessage(message);
    }
    const auto ready = [&] {
        for (const auto &body : bodies) {
            if (!body->isVideoGif())
                return false;
        }
        return true;
    };
    longestStallMs(ready, 30000);
    if (!ready()) {
        out << "silent videos: the bodies did not find their files\n";
        return;
    }
    const auto openDecoders = [&] {
        int open = 0;
        for (const auto &body : bodies)
            open += body->gifPlayer()->state() != GifPlayer::Stopped ? 1 : 0;
        return open;
    };
    const qint64 before = residentKb();
    int mostOpen = 0;
    double longestStep = 0;
    qint64 during = 0;
    // The view moves one body per step; the chat view tells bodies entering and leaving.
    // Then it waits until the last ones have stopped.
    const auto scrollPast = [&] {
        for (int top = 0; top < kVideos; ++top) {
            QElapsedTimer step;
            step.start();
            if (top > 0)
                bodies[std::size_t(top - 1)]->pauseGif();
            const int bottom = top + kVisibleAtOnce - 1;
            for (int i = top; i <= bottom && i < kVideos; ++i)
                bodies[std::size_t(i)]->continueVideoGif();
            longestStep = qMax(longestStep, double(step.nsecsElapsed()) / 1e6);
            longestStallMs([] { return false; }, kScrollStepMs);
            mostOpen = qMax(mostOpen, openDecoders());
        }
        during = qMax(during, residentKb());
        for (int i = kVideos - kVisibleAtOnce; i < kVideos; ++i)
            bodies[std::size_t(i)]->pauseGif();
        longestStallMs([] { return false; }, Thumbnail::kGifStopMs + 500);
    };
    scrollPast();
    const int leftOpen = openDecoders();
    const qint64 after = residentKb();
    // The first pass leaves each body its poster frame and the allocator its free pages;
    // memory that stays flat is a second pass adding nothing to them.
    scrollPast();
    const qint64 afterSecond = residentKb();
    const int leftOpenSecond = openDecoders();
    // On screen, plus those left in the last 2000 ms at one body per step.
    const int allowed = kVisibleAtOnce + Thumbnail::kGifStopMs / kScrollStepMs + 1;
    out << QStringLiteral("scroll past %1 silent videos: at most %2 decoders open (aim %3 or fewer, ratio %4), "
                          "longest step %5 ms\n")
               .arg(kVideos).arg(mostOpen).arg(allowed).arg(double(mostOpen) / allowed, 0, 'f', 2)
               .arg(longestStep, 0, 'f', 1);
    out << QStringLiteral("  after they left the view: %1 decoders open (aim 0); process %2 KB before, %3 KB "
                          "scrolling, %4 KB after (first pass growth %5 KB)\n")
               .arg(leftOpen).arg(before).arg(during).arg(after).arg(after - before);
    const qint64 secondGrowth = afterSecond - after;
    out << QStringLiteral("  second pass: %1 decoders open after it (aim 0), growth %2 KB (aim %3 KB or less, "
                          "ratio %4)\n")
               .arg(leftOpenSecond).arg(secondGrowth).arg(kFlatGrowthKb)
               .arg(double(qMax<qint64>(secondGrowth, 0)) / kFlatGrowthKb, 0, 'f', 2);
}

void benchUploadListeners(QTextStream &out, const MediaFixtures &media)
{
    std::vector<std::unique_ptr<QWidget>> bodies;
    QString reported;
    for (int i = 0; i < kListeners; ++i) {
        const QString path = media.folder() + QStringLiteral("/upload-%1.bin").arg(i);
        FileMessage message;
        message.setFileType(i % 2 ? MessageFileType::Other : MessageFileType::PushToTalk);
        message.setFileSize(1000000);
        message.setFilePath(path);
        const UploadRequest request(path, UploadCategory::Private, UploadSessionType::Normal, message.getFileType(), 0);
        if (i % 2) {
            auto body = std::make_unique<OtherFileWidget>(nullptr, 1, request);
            body->setFileMessage(message, true);
            bodies.push_back(std::move(body));
        } else {
            auto body = std::make_unique<PTTWidget>(nullptr, request);
            body->setFileMessage(message, true, 1);
            bodies.push_back(std::move(body));
        }
        if (i == kListeners / 2)
            reported = path;
    }
    UploadManager *manager = UploadManager::instance();
    QElapsedTimer timer;
    timer.start();
    double longest = 0;
    for (int r = 1; r <= kReports; ++r) {
        QElapsedTimer one;
        one.start();
        emit manager->uploadProgress(reported, qlonglong(r) * 5000, 1000000);
        longest = qMax(longest, double(one.nsecsElapsed()) / 1e6);
    }
    const double each = double(timer.nsecsElapsed()) / 1e6 / kReports;
    out << QStringLiteral("%1 bodies following uploads, one reporting: %2 ms a report, longest %3 ms "
                          "(aim %4 ms, ratio %5)\n")
               .arg(kListeners).arg(each, 0, 'f', 3).arg(longest, 0, 'f', 3).arg(kReportAimMs)
               .arg(each / kReportAimMs, 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    // The allocator as the program sets it up: memory back near where it started is the
    // aim, and the decoders' frames are large blocks.
    HeapReturn::returnLargeBlocksWhenFreed();
    // No screen needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    MediaFixtures media;
    benchPictures(out);
    out.flush();
    benchSilentVideos(out, media);
    out.flush();
    benchUploadListeners(out, media);
    return 0;
}
