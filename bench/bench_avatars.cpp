// The avatars of long lists: 1,000 rows at each of three sizes ask for their default
// avatars (ids, types and colours all mixed), then 1,000 rows get a 160-px picture each,
// downloaded from the local test server (on a thread of its own), made circular and shown,
// and 1,000 new rows show the same pictures again from the avatar cache.
// Prints the default avatars drawn per size (aim: at most 30, one per colour and type),
// the time until every row shows its circle (aim: under 3 s) and the longest time the GUI
// thread did not get to a 1 ms timer (aim: no stall over 16 ms, one frame), each with its
// ratio to the aim. The server plays the service's file server: a download no one clicked
// for goes only to the service's own hosts.
#include "files/FileAnswerRouter.h"
#include "media/AvatarCreator.h"
#include "media/AvatarViewer.h"
#include "network/ServiceEndpoints.h"
#include "testserver/TestHttpServer.h"

#include "BenchServerThread.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kPictureSide = 160;
const int kSizes[] = {40, 50, 60};
constexpr int kDrawAim = 30;
constexpr qint64 kCircleAimMs = 3000;
constexpr qint64 kStallAimMs = 16;
constexpr int kTimeoutMs = 120000;

// The longest gap between two ticks of a 1 ms timer on the GUI thread.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return qMax(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Rows ask in batches, one per turn of the event loop, as a list takes in its entries.
constexpr int kBatch = 20;

// Runs the event loop until `done` holds, giving `ask` the next batch of row indexes at
// each turn; false on time-out.
bool feedAndWait(const std::function<void(int)> &ask, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    while (next < kRows || !done()) {
        if (clock.elapsed() > kTimeoutMs)
            return false;
        for (const int end = qMin(kRows, next + kBatch); next < end; ++next)
            ask(next);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QByteArray picturePng(int i)
{
    QImage image(kPictureSide, kPictureSide, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 180, 90 + i % 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

double ratio(double value, double aim)
{
    return value / aim;
}

} // namespace

int main(int argc, char *argv[])
{
    // Downloads and the file database go to folders of the benchmark's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AvatarCreator *creator = AvatarCreator::instance();
    StallWatch stalls;
    bool allMet = true;

    std::printf("Default avatars of %d rows per size (ids, all four types)\n", kRows);
    for (int side : kSizes) {
        std::vector<std::unique_ptr<AvatarViewer>> rows;
        for (int i = 0; i < kRows; ++i) {
            rows.push_back(std::make_unique<AvatarViewer>());
            rows.back()->setAvatarSize(QSize(side, side));
        }
        const int drawsBefore = creator->defaultAvatarDrawCount();
        QElapsedTimer clock;
        stalls.start();
        clock.start();
        const auto ask = [&rows, side](int i) {
            AvatarViewer *row = rows.at(size_t(i)).get();
            row->setUserId(QStringLiteral("user-%1-%2").arg(side).arg(i));
            row->setConversationType(ConversationType::Type(1 + i % 4));
        };
        const bool shown = feedAndWait(ask, [&rows] {
            for (const auto &row : rows)
                if (row->avatarPixmap().isNull())
                    return false;
            return true;
        });
        const qint64 elapsed = clock.elapsed();
        const qint64 stall = stalls.stop();
        const int draws = creator->defaultAvatarDrawCount() - drawsBefore;
        const bool met = shown && draws <= kDrawAim && stall <= kStallAimMs;
        allMet = allMet && met;
        std::printf("  %dx%d: %d drawn (aim <= %d, ratio %.2f), all shown in %lld ms, longest stall %lld ms "
                    "(aim <= %lld, ratio %.2f) %s\n",
                    side, side, draws, kDrawAim, ratio(draws, kDrawAim), static_cast<long long>(elapsed),
                    static_cast<long long>(stall), static_cast<long long>(kStallAimMs), ratio(stall, kStallAimMs),
                    shown ? verdict(met) : "TIMED OUT");
    }

    BenchServerThread serverThread([](TestHttpServer *server) {
        for (int i = 0; i < kRows; ++i)
            server->setRoute(QStringLiteral("/avatars/a%1.png").arg(i).toUtf8(),
                             ScriptedReply::file(picturePng(i), "a.png"));
    });
    const QString base = serverThread.baseUrl();
    if (base.isEmpty()) {
        std::fprintf(stderr, "the test server could not listen\n");
        return 1;
    }
    qputenv(ServiceEndpoints::kFileServerUrlVariable, base.toUtf8());

    // Three rounds: new rows whose pictures are downloaded; new rows whose pictures are read
    // from the avatar cache; and the same rows handed their pictures decoded, as the file
    // handle delivers them, which measures the circles and their fan-out alone.
    int circles = 0;
    QObject::connect(creator, &AvatarCreator::avatarReady, [&circles] { ++circles; });
    QVector<QImage> pictures;
    for (int i = 0; i < kRows; ++i)
        pictures.append(QImage::fromData(picturePng(i), "PNG"));
    enum Round { Downloaded, FromCache, Delivered };
    std::vector<std::unique_ptr<AvatarViewer>> rows;
    const char *const roundNames[] = {"downloaded", "read from the cache", "delivered decoded"};
    for (Round round : {Downloaded, FromCache, Delivered}) {
        const char *roundName = roundNames[round];
        std::printf("Circles: %d rows, each a %d-px picture %s, clipped and shown\n", kRows, kPictureSide,
                    roundName);
        if (round != Delivered) {
            rows.clear();
            for (int i = 0; i < kRows; ++i) {
                rows.push_back(std::make_unique<AvatarViewer>());
                rows.back()->setAvatarSize(QSize(kSizes[0], kSizes[0]));
            }
        }
        circles = 0;
        FileAnswerRouter *router = FileAnswerRouter::instance();
        const quint64 downloadAnswers = router->deliveries(FileAnswerRouter::Download);
        const quint64 readAnswers = router->deliveries(FileAnswerRouter::Read);
        QElapsedTimer clock;
        stalls.start();
        clock.start();
        const auto ask = [&rows, &base, &pictures, round](int i) {
            AvatarViewer *row = rows.at(size_t(i)).get();
            if (round == Delivered)
                row->imageReady(pictures.at(i));
            else
                row->setAvatar(QStringLiteral("user-%1").arg(i), base + QStringLiteral("avatars/a%1.png").arg(i));
        };
        const bool shown = feedAndWait(ask, [&circles] { return circles >= kRows; });
        const qint64 elapsed = clock.elapsed();
        const qint64 stall = stalls.stop();
        // The aims are the circles': the other rounds add the file road before them.
        const bool met = shown && (round != Delivered || (elapsed < kCircleAimMs && stall <= kStallAimMs));
        allMet = allMet && met;
        if (round != Delivered) {
            std::printf("  all %d shown in %lld ms, longest stall %lld ms (with the file road; no aim) %s\n", circles,
                        static_cast<long long>(elapsed), static_cast<long long>(stall), shown ? "" : "TIMED OUT");
            // Each outcome goes to the rows that asked for it, not to every row.
            std::printf("  download outcomes handed to rows: %llu, file reads handed to rows: %llu\n",
                        static_cast<unsigned long long>(router->deliveries(FileAnswerRouter::Download) - downloadAnswers),
                        static_cast<unsigned long long>(router->deliveries(FileAnswerRouter::Read) - readAnswers));
            continue;
        }
        std::printf("  all %d shown in %lld ms (aim < %lld, ratio %.2f), longest stall %lld ms (aim <= %lld, "
                    "ratio %.2f) %s\n",
                    circles, static_cast<long long>(elapsed), static_cast<long long>(kCircleAimMs),
                    ratio(elapsed, kCircleAimMs), static_cast<long long>(stall), static_cast<long long>(kStallAimMs),
                    ratio(stall, kStallAimMs), shown ? verdict(met) : "TIMED OUT");
    }
    std::printf("all aims %s\n", verdict(allMet));
    return 0;
}
